/*
 * Checks the settings and about dialogs for the installed PNG codec. SetUp finds the codec
 * descriptor by its four-character code and copies its default values. Before each call that opens
 * a modal dialog, a test queues an action with OnNextDialog; the action inspects the dialog's
 * controls, changes them, and accepts or rejects the dialog.
 */
#include "platform/vfw/dialogs/codec_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');

class CodecDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = FindInstalledCodec(kPng);
        ASSERT_NE(png_, nullptr);
        values_ = png_->DefaultValues();
    }

    // Runs action on the modal box that the next call opens.
    template <typename Action> static void OnNextDialog(Action action) {
        // The calls that open these dialogs block until the dialog closes, so the action is queued
        // with a zero timer. It then runs inside the dialog's own event loop, where the dialog is
        // the active modal widget.
        QTimer::singleShot(0, [action] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    const CodecDescriptor* png_ = nullptr;
    std::vector<int32_t> values_;
};

TEST_F(CodecDialogsTest, Configure_ShowsSettingsAndGivesThemBackOnOk) {
    OnNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "PNG (lossless) Settings");
        auto* pred = dialog->findChild<QComboBox*>("pred");
        auto* level = dialog->findChild<QSpinBox*>("level");
        ASSERT_NE(pred, nullptr);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(pred->currentText(), "paeth");
        EXPECT_EQ(level->value(), 6);
        EXPECT_EQ(level->maximum(), 9);
        pred->setCurrentText("mixed");
        level->setValue(2);
        dialog->accept();
    });
    // Accepting returns true and writes the controls back in order: the choice "mixed" comes back
    // as 5 and the level as 2.
    EXPECT_TRUE(ConfigureCodec(*png_, values_, nullptr));
    EXPECT_EQ(values_, (std::vector<int32_t>{5, 2}));
}

TEST_F(CodecDialogsTest, Configure_CancelLeavesSettings) {
    OnNextDialog([](QDialog* dialog) {
        dialog->findChild<QSpinBox*>("level")->setValue(1);
        dialog->reject();
    });
    // Rejecting returns false, and the values stay at their defaults even though the level was
    // changed in the dialog.
    EXPECT_FALSE(ConfigureCodec(*png_, values_, nullptr));
    EXPECT_EQ(values_, png_->DefaultValues());
}

TEST_F(CodecDialogsTest, About_NamesCodeAndEncoder) {
    // The about text starts with the codec name, a blank line, the four-character code and the
    // encoder name. On failure the whole text is printed.
    EXPECT_TRUE(CodecAboutText(*png_).startsWith(
        "PNG (lossless)\n\nFour-character code: PNG1\nEncoder: libavcodec \"png\""))
        << CodecAboutText(*png_).toStdString();
    OnNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "About PNG (lossless)");
        dialog->accept();
    });
    ShowCodecAbout(*png_, nullptr);
}

} // namespace
