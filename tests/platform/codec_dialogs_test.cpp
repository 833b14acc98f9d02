#include "platform/vfw/dialogs/codec_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/vfw/compression_manager.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');

class CodecDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallCodecDialogs();
        hic_ = ICOpen(ICTYPE_VIDEO, kPng, ICMODE_COMPRESS);
        ASSERT_NE(hic_, nullptr);
    }
    void TearDown() override {
        ICClose(hic_);
        ICSetDialogProvider(nullptr);
    }

    // Runs action on the modal box that the next call opens.
    template <typename Action> static void OnNextDialog(Action action) {
        QTimer::singleShot(0, [action] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    HIC hic_ = nullptr;
};

TEST_F(CodecDialogsTest, Configure_ShowsSettingsAndAppliesThemOnOk) {
    ASSERT_EQ(ICQueryConfigure(hic_), ICERR_OK);
    OnNextDialog([](QDialog* dialog) {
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
    EXPECT_EQ(ICConfigure(hic_, nullptr), ICERR_OK);
    EXPECT_EQ(ICGetSetting(hic_, 0), 5);
    EXPECT_EQ(ICGetSetting(hic_, 1), 2);
}

TEST_F(CodecDialogsTest, Configure_CancelLeavesSettings) {
    OnNextDialog([](QDialog* dialog) {
        dialog->findChild<QSpinBox*>("level")->setValue(1);
        dialog->reject();
    });
    EXPECT_EQ(ICConfigure(hic_, nullptr), ICERR_CANCEL);
    EXPECT_EQ(ICGetSetting(hic_, 1), 6);
}

TEST_F(CodecDialogsTest, About_NamesCodeAndEncoder) {
    ASSERT_EQ(ICQueryAbout(hic_), ICERR_OK);
    EXPECT_TRUE(CodecAboutText(hic_).startsWith(
        "PNG (lossless)\n\nFour-character code: PNG1\nEncoder: libavcodec \"png\""))
        << CodecAboutText(hic_).toStdString();
    OnNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "About PNG (lossless)");
        dialog->accept();
    });
    EXPECT_EQ(ICAbout(hic_, nullptr), ICERR_OK);
}

} // namespace
