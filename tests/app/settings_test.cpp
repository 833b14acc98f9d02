/*
 * Tests the settings kept in an INI profile: defaults on the first start, values written at stop
 * and read again at the next start, a maximised window reopening at its normal rectangle, and a
 * placement that does not parse being ignored. Profile opens the file the program writes under the
 * test's config folder.
 */
#include "tests/app/app_fixture.h"

#include "app/log_bar.h"
#include "video/codec_choice.h"

#include <QSettings>

using SettingsTest = AppTest;

namespace {

QSettings Profile(const QString& configDir) {
    // The file name is fixed per program version, so values are looked up under this exact path.
    return QSettings(configDir + "/Quorvane/Quorvane v1.7.6.conf", QSettings::IniFormat);
}

} // namespace

TEST_F(SettingsTest, FirstStartUsesTheDefaults) {
    EXPECT_TRUE(g_bAutoBuild);
    EXPECT_EQ(g_nLangID, 0u);
    EXPECT_EQ(g_nOptionsTab, 0);
    EXPECT_TRUE(frame->GetLogBar()->isVisible());
    EXPECT_EQ(frame->dockWidgetArea(frame->GetLogBar()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(g_videoCodec, DefaultCodecChoice()) << "the default codec is chosen";
}

TEST_F(SettingsTest, SettingsSurviveARestart) {
    frame->setGeometry(40, 50, 700, 500);
    // Each command flips its default: auto build off, log bar hidden, toolbar hidden.
    frame->Run(CommandId::BuildAutobuild);
    frame->Run(CommandId::ViewOutputLog);
    frame->Run(CommandId::ViewToolbar);
    g_nLangID = 1049;
    g_nOptionsTab = 1;
    // Stopping the program writes the profile read below.
    StopApp();

    QSettings profile = Profile(dir.filePath("config"));
    // Qt's own records of the window's place and of the bars' (and the log's) layout and sizes.
    EXPECT_FALSE(profile.value("WindowPlacement/Main Window").toByteArray().isEmpty());
    EXPECT_FALSE(profile.value("BarState-Summary/Layout").toByteArray().isEmpty());
    EXPECT_EQ(profile.value("Settings/AutoBuild").toInt(), 0);
    EXPECT_EQ(profile.value("Options/LangID").toInt(), 1049);
    EXPECT_EQ(profile.value("Options/TabIndex").toInt(), 1);
    EXPECT_TRUE(profile.contains("VideoCodec/FOURCC"));
    EXPECT_TRUE(profile.contains("VideoCodec/CodecData"));

    CopyLanguageFiles(); // without its file a saved language gives way to English
    ASSERT_TRUE(StartApp());
    // The saved placement restores the exact rectangle set before the restart.
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 700, 500));
    EXPECT_FALSE(g_bAutoBuild);
    EXPECT_EQ(g_nLangID, 1049u);
    EXPECT_EQ(g_nOptionsTab, 1);
    EXPECT_FALSE(frame->GetLogBar()->isVisible());
    EXPECT_FALSE(frame->GetToolBar()->isVisible());
}

TEST_F(SettingsTest, MaximisedWindowReopensAtItsNormalRectangle) {
    frame->setGeometry(30, 30, 640, 480);
    // The window is maximised before stopping, yet the next start restores the normal rectangle
    // set before it.
    frame->showMaximized();
    ProcessEvents();
    StopApp();
    ASSERT_TRUE(StartApp());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), QRect(30, 30, 640, 480));
}

TEST_F(SettingsTest, PlacementThatDoesNotParseIsIgnored) {
    StopApp();
    {
        QSettings profile = Profile(dir.filePath("config"));
        // Five numbers in place of Qt's placement record, so the placement is not applied.
        profile.setValue("WindowPlacement/Main Window", "0,1,10,20,300");
        // Only the low 16 bits are kept: 0x10419 becomes 0x0419.
        profile.setValue("Options/LangID", 0x10419);
    }
    CopyLanguageFiles();
    ASSERT_TRUE(StartApp());
    EXPECT_NE(frame->geometry().topLeft(), QPoint(10, 20)) << "the window stays where Qt put it";
    EXPECT_EQ(g_nLangID, 0x0419u) << "only the low 16 bits of the language count";
}
