/*
 * Tests the video codec page of the Options sheet against the installed encoder table and the
 * recorder. Each test opens the sheet with F4 through RunCodecPage, which queues a callback that
 * works the page's controls and returns the dialog result. The accepted choice lands in the global
 * g_videoCodec, and StopApp with StartApp carries it through the profile file. RecordedCode writes
 * a short AVI and reads the compressor back from its stream header.
 */
#include "tests/app/app_fixture.h"

#include "app/options_sheet.h"
#include "platform/vfw/codec_table.h"
#include "video/codec_choice.h"
#include "video/options/video_codec_options_page.h"
#include "video/video_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// These are the three encoders the tests pick by code; SetUp skips the test if any of them is
// missing.
constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');
constexpr FOURCC kFfv1 = MakeFourCC('F', 'F', 'V', '1');
constexpr FOURCC kMjpg = MakeFourCC('M', 'J', 'P', 'G');

using Page = CVideoCodecOptionsPage;

class CodecOptionsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        for (FOURCC code : {kPng, kFfv1, kMjpg})
            if (!FindInstalledCodec(code))
                GTEST_SKIP() << "libavcodec lacks an encoder this test chooses";
    }
    void TearDown() override {
        // An empty list passed to HideCodecs makes codecs hidden by a test visible again for the
        // next one.
        HideCodecs({});
        AppTest::TearDown();
    }

    // Opens the Options with F4 on the codec page; answer sees the page as the user would.
    void RunCodecPage(std::function<int(COptionsDialog&, Page&)> answer) {
        // Setting 1 makes the sheet open on tab index 1, the codec page, as the first test checks.
        g_nOptionsTab = 1;
        // The answer is queued before the key press, so it is ready when the dialog opens during
        // PressShortcut.
        dialogs.AnswerDialog([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<COptionsDialog&>(dialog);
            return answer(sheet, *sheet.CodecPage());
        });
        PressShortcut(Qt::Key_F4);
    }

    static void Choose(Page& page, FOURCC code) {
        QComboBox* list = page.CompressorList();
        // Each item carries its FOURCC as data, with 0 for Uncompressed. An absent code gives -1,
        // and the assertion then leaves the helper.
        const int index = list->findData(uint(code));
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
    }
    // As the user clicks it.
    static void SetChecked(QCheckBox* box, bool on) {
        // The box is clicked rather than set directly so that the page's own handlers run as they
        // would for a user.
        if (box->isChecked() != on)
            box->click();
    }

    QSettings Profile() const {
        return QSettings(dir.filePath("config/Quorvane/Quorvane v1.7.6.conf"), QSettings::IniFormat);
    }
    // The compressor a recording started now uses, read from its file's stream header.
    FOURCC RecordedCode() {
        const QString path = dir.filePath("probe.avi");
        VideoRecorder recorder;
        EXPECT_TRUE(recorder.Open(QFile::encodeName(path).constData(), 320, 240, g_videoCodec))
            << recorder.lastError;
        recorder.SetSoftwareName();
        EXPECT_TRUE(recorder.AddFrame(std::vector<uint8_t>(230400, 0x40).data())) << recorder.lastError;
        recorder.Close();
        // The stream header names the compressor the file was written with.
        const QByteArray file = ReadFile(path);
        // In an AVI stream header the type vids is followed directly by the four-byte handler
        // code, which is copied out. The first vids in the file is the one used.
        const qsizetype at = file.indexOf("vids");
        EXPECT_GE(at, 0);
        FOURCC code = 0;
        std::memcpy(&code, file.constData() + at + 4, 4);
        return code;
    }
};

} // namespace

// The list must show InstalledCodecs in their order, then end with Uncompressed, whose item data
// is 0.
TEST_F(CodecOptionsTest, ListsEveryUsableCompressorOnceThenUncompressed) {
    QStringList expected;
    for (const CodecDescriptor* codec : InstalledCodecs())
        expected << QString::fromWCharArray(codec->description);
    expected << "Uncompressed";
    RunCodecPage([&](COptionsDialog& sheet, Page& page) {
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
        QComboBox* list = page.CompressorList();
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list->itemData(list->count() - 1).toUInt(), 0u);
        EXPECT_EQ(list->currentData().toUInt(), kPng) << "the start-up choice is selected";
        EXPECT_NE(page.ChosenCodec(), nullptr);
        EXPECT_TRUE(page.ConfigureButton()->isEnabled()) << "the program draws the codecs' boxes";
        EXPECT_TRUE(page.AboutButton()->isEnabled());
        return int(QDialog::Rejected);
    });
}

// The slider at 40, times 100, gives a quality of 4000. The data rate was left alone, so it stays
// 0.
TEST_F(CodecOptionsTest, OkStoresTheChoiceForTheNextRecordingAndTheSavedSettings) {
    RunCodecPage([&](COptionsDialog&, Page& page) {
        Choose(page, kMjpg);
        SetChecked(page.KeyFrameCheck(), true);
        page.KeyFrameEdit()->setText("12");
        page.QualityBar()->setSliderPosition(40);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(g_videoCodec.code, kMjpg);
    EXPECT_EQ(g_videoCodec.keyRate, 12);
    EXPECT_EQ(g_videoCodec.quality, 4000);
    EXPECT_EQ(g_videoCodec.dataRate, 0);
    EXPECT_EQ(RecordedCode(), kMjpg);
    EXPECT_EQ(RecordedCode(), kMjpg) << "a recording leaves the choice as it is";

    const CodecChoice chosen = g_videoCodec;
    // StopApp writes the choice to the profile, which is read here between the stop and the
    // restart.
    StopApp();
    EXPECT_EQ(FOURCC(Profile().value("VideoCodec/FOURCC").toUInt()), kMjpg);
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(g_videoCodec, chosen);
    EXPECT_EQ(RecordedCode(), kMjpg);
}

// Choosing the item with data 0 disables every codec control and leaves ChosenCodec null.
TEST_F(CodecOptionsTest, UncompressedSwitchesTheCodecControlsOffAndIsKeptAcrossARestart) {
    RunCodecPage([&](COptionsDialog&, Page& page) {
        Choose(page, 0);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 page.QualityBar(), page.KeyFrameCheck(), page.DataRateCheck(), page.KeyFrameEdit(),
                 page.DataRateEdit(), page.ConfigureButton(), page.AboutButton()})
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        EXPECT_EQ(page.ChosenCodec(), nullptr);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(g_videoCodec.IsCompressed());
    EXPECT_EQ(RecordedCode(), kUncompressedCode);
    StopApp();
    EXPECT_EQ(FOURCC(Profile().value("VideoCodec/FOURCC").toUInt()), kUncompressedCode);
    ASSERT_TRUE(StartApp());
    EXPECT_FALSE(g_videoCodec.IsCompressed()) << "not the preferred codec of a first start";
}

// Hiding MJPG inside the callback leaves its list entry in place but makes it impossible to open.
// Ok, clicked from tab 0, then reports the failure and brings the codec tab back to the front.
TEST_F(CodecOptionsTest, ACompressorThatFailsToOpenIsReportedAndThePageStaysOpen) {
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    RunCodecPage([&](COptionsDialog& sheet, Page& page) {
        HideCodecs({kMjpg}); // uninstalled while the list shows it
        Choose(page, kMjpg);
        EXPECT_EQ(page.ChosenCodec(), nullptr);
        sheet.Tabs()->setCurrentIndex(0);
        sheet.OkButton()->click();
        // The result stays Rejected because the refused accept never closed the dialog.
        EXPECT_EQ(sheet.result(), QDialog::Rejected) << "still open";
        EXPECT_EQ(g_videoCodec.code, kPng) << "the refused OK changed nothing";
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 1) << "the page that refused comes to the front";
        Choose(page, kFfv1);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "The compressor \"Motion JPEG\" could not be opened, so it cannot record video. "
              "Choose another compressor or \"Uncompressed\".");
    EXPECT_EQ(g_videoCodec.code, kFfv1) << "the second OK went through";
}

// Saved values show when the page opens, so quality 7500 appears as 75 on the bar. With keyRate 0
// and quality -1, the chosen codec's own defaults fill in: FFV1's interval of 25, and MJPG's
// default quality, shown on the bar divided by 100.
TEST_F(CodecOptionsTest, SavedKeyRateAndQualityShowAndDefaultsFillWhatWasNotAskedFor) {
    g_videoCodec.keyRate = 20;
    g_videoCodec.quality = 7500;
    RunCodecPage([&](COptionsDialog&, Page& page) {
        EXPECT_EQ(page.QualityBar()->value(), 75);
        EXPECT_EQ(page.QualityValue()->text(), "75");
        Choose(page, kFfv1);
        EXPECT_EQ(page.KeyFrameEdit()->text(), "20") << "the saved key rate stays";
        EXPECT_EQ(page.QualityBar()->value(), 75);
        return int(QDialog::Rejected);
    });
    g_videoCodec.keyRate = 0;
    g_videoCodec.quality = -1;
    RunCodecPage([&](COptionsDialog&, Page& page) {
        Choose(page, kFfv1);
        EXPECT_EQ(page.KeyFrameEdit()->text(), "25") << "the codec's own interval";
        Choose(page, kMjpg);
        EXPECT_EQ(page.Quality(), FindInstalledCodec(kMjpg)->defaultQuality);
        EXPECT_EQ(page.QualityBar()->value(), FindInstalledCodec(kMjpg)->defaultQuality / 100);
        SetChecked(page.KeyFrameCheck(), false);
        EXPECT_FALSE(page.KeyFrameEdit()->isEnabled());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(g_videoCodec.keyRate, 0) << "unchecked stores no interval whatever the edit shows";
}

// Page steps move the bar by 10 and single steps by 1, limited to 0 through 100. So 95 plus a page
// gives 100, 5 minus a page gives 0, and 50 plus a page gives 60. Quality is always the bar value
// times 100.
TEST_F(CodecOptionsTest, QualityBarMovesWithinItsRangeAndSetsTheQuality) {
    using Slider = QAbstractSlider;
    struct Case {
        int start;
        Slider::SliderAction action;
        int expected;
    };
    const Case cases[] = {
        {95, Slider::SliderPageStepAdd, 100},  {5, Slider::SliderPageStepSub, 0},
        {50, Slider::SliderPageStepAdd, 60},   {50, Slider::SliderSingleStepSub, 49},
        {50, Slider::SliderSingleStepAdd, 51}, {100, Slider::SliderSingleStepAdd, 100},
        {50, Slider::SliderToMinimum, 0},      {50, Slider::SliderToMaximum, 100},
    };
    RunCodecPage([&](COptionsDialog&, Page& page) {
        QScrollBar* bar = page.QualityBar();
        for (const Case& c : cases) {
            bar->setValue(c.start);
            bar->triggerAction(c.action);
            EXPECT_EQ(bar->value(), c.expected) << c.start << " action " << c.action;
            EXPECT_EQ(page.Quality(), c.expected * 100);
            EXPECT_EQ(page.QualityValue()->text(), QString::number(c.expected));
        }
        bar->setSliderPosition(40); // the thumb dragged
        EXPECT_EQ(page.Quality(), 4000);
        EXPECT_EQ(page.QualityValue()->text(), "40");
        return int(QDialog::Rejected);
    });
}

// An empty data-rate edit fails validation on accept, which keeps the sheet open and shows one
// message. The value 450 with its box checked then goes through.
TEST_F(CodecOptionsTest, ANumberThatIsNotValidKeepsTheSheetOpen) {
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    RunCodecPage([&](COptionsDialog& sheet, Page& page) {
        page.DataRateEdit()->setText("");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Rejected) << "still open";
        page.DataRateEdit()->setText("450");
        SetChecked(page.DataRateCheck(), true);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Please enter a whole number from 0 to 4294967295.");
    EXPECT_EQ(g_videoCodec.dataRate, 450);
}

// A nested answer handles the codec's own configuration box opened by OnConfigure, setting its
// level spin box to 1. The page then records the settings {4, 1}.
TEST_F(CodecOptionsTest, ConfigurationMadeOnThePageIsRecordedShownAgainAndSaved) {
    RunCodecPage([&](COptionsDialog&, Page& page) {
        Choose(page, kPng);
        dialogs.AnswerDialog([](QDialog& box) {
            box.findChild<QSpinBox*>("level")->setValue(1);
            return int(QDialog::Accepted);
        });
        page.OnConfigure();
        EXPECT_EQ(page.CodecSettings(), (std::vector<int32_t>{4, 1}));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(g_videoCodec.settings, (std::vector<int32_t>{4, 1}));
    RunCodecPage([&](COptionsDialog&, Page& page) {
        EXPECT_EQ(page.CodecSettings(), (std::vector<int32_t>{4, 1})) << "the earlier configuration shows";
        Choose(page, kFfv1);
        // Choosing another codec shows that codec's default values, not the settings made for the
        // previous one.
        EXPECT_EQ(page.CodecSettings(), FindInstalledCodec(kFfv1)->DefaultValues());
        return int(QDialog::Rejected);
    });
    StopApp();
    // The profile stores the configuration as key=value lines that start with the codec.
    EXPECT_EQ(Profile().value("VideoCodec/CodecData").toByteArray(), "codec=PNG1\npred=paeth\nlevel=1\n");
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(g_videoCodec.settings, (std::vector<int32_t>{4, 1}));
}

// Writes a profile in the older form by hand, naming HFYU with a quality, key rate, data rate and
// codec text. Each value must load, and after a restart each must be written back unchanged.
TEST_F(CodecOptionsTest, SettingsWrittenByEarlierVersionsStillLoad) {
    StopApp();
    const FOURCC huffyuv = MakeFourCC('H', 'F', 'Y', 'U');
    {
        QSettings profile = Profile();
        profile.setValue("VideoCodec/FOURCC", int(huffyuv));
        profile.setValue("VideoCodec/Quality", 7500);
        profile.setValue("VideoCodec/KeyRate", 20);
        profile.setValue("VideoCodec/DataRate", 300);
        profile.setValue("VideoCodec/CodecData", QByteArray("codec=HFYU\npred=plane\n"));
    }
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(FourCCText(g_videoCodec.code), "HFYU");
    EXPECT_EQ(g_videoCodec.quality, 7500);
    EXPECT_EQ(g_videoCodec.keyRate, 20);
    EXPECT_EQ(g_videoCodec.dataRate, 300);
    EXPECT_EQ(g_videoCodec.settings, std::vector<int32_t>{1});
    EXPECT_EQ(RecordedCode(), huffyuv);
    StopApp();
    QSettings profile = Profile();
    EXPECT_EQ(profile.value("VideoCodec/FOURCC").toInt(), int(huffyuv));
    EXPECT_EQ(profile.value("VideoCodec/Quality").toInt(), 7500);
    EXPECT_EQ(profile.value("VideoCodec/KeyRate").toInt(), 20);
    EXPECT_EQ(profile.value("VideoCodec/DataRate").toInt(), 300);
    EXPECT_EQ(profile.value("VideoCodec/CodecData").toByteArray(), "codec=HFYU\npred=plane\n");
}
