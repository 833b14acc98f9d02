/*
 * Checks the application's profile store and what survives StopApp and StartApp. That covers
 * numbers, strings and binary values, bar visibility, the frame's placement, and the recent file
 * list with its menu. The config file lives in the test's temporary folder, so each restart reads
 * back what the test wrote.
 */
#include "tests/platform/framework_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>

using SettingsTest = FrameworkTest;

TEST_F(SettingsTest, ValuesSurviveARestartInTheUsersConfigFolder) {
    app->WriteProfileInt("Settings", "AutoBuild", 0);
    app->WriteProfileString("WindowPlacement", "Main Window", "0,1,10,20,650,500");
    app->WriteProfileBinary("VideoCodec", "CodecData", QByteArray("\x00\x01\xff", 3));
    // An empty binary value is stored too. It reads back as present but empty, unlike Absent,
    // which reads as false.
    app->WriteProfileBinary("VideoCodec", "Empty", QByteArray());
    StopApp();
    EXPECT_TRUE(QFile::exists(dir.filePath("config/Quorvane/Quorvane v1.7.6.conf")));
    StartApp();
    EXPECT_EQ(app->GetProfileInt("Settings", "AutoBuild", 1), 0);
    // A key that was never written returns the given default.
    EXPECT_EQ(app->GetProfileInt("Options", "LangID", 7), 7);
    EXPECT_EQ(app->GetProfileString("WindowPlacement", "Main Window"), "0,1,10,20,650,500");
    QByteArray data;
    ASSERT_TRUE(app->GetProfileBinary("VideoCodec", "CodecData", data));
    EXPECT_EQ(data, QByteArray("\x00\x01\xff", 3));
    ASSERT_TRUE(app->GetProfileBinary("VideoCodec", "Empty", data));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(app->GetProfileBinary("VideoCodec", "Absent", data));
}

TEST_F(SettingsTest, NonNumericIntegerReadsAsDefault) {
    app->WriteProfileString("Options", "TabIndex", "two");
    // Text that does not parse as a number reads as the default, not 0.
    EXPECT_EQ(app->GetProfileInt("Options", "TabIndex", 3), 3);
}

TEST_F(SettingsTest, BarStateRestoresVisibility) {
    frame->toolBar.hide();
    frame->statusBar.hide();
    frame->SaveBarState("BarState");
    StopApp();
    StartApp();
    // After a restart the bars are visible until LoadBarState applies the saved state.
    EXPECT_TRUE(frame->toolBar.isVisible());
    frame->LoadBarState("BarState");
    EXPECT_FALSE(frame->toolBar.isVisible());
    EXPECT_FALSE(frame->statusBar.isVisible());
}

TEST_F(SettingsTest, WindowPlacementRoundTrip) {
    WINDOWPLACEMENT wp;
    wp.left = 40;
    wp.top = 30;
    wp.right = 700;
    wp.bottom = 530;
    ASSERT_TRUE(frame->SetWindowPlacement(wp));
    WINDOWPLACEMENT read;
    ASSERT_TRUE(frame->GetWindowPlacement(read));
    EXPECT_EQ(read.showCmd, SW_SHOWNORMAL);
    // 700 - 40 = 660 wide and 530 - 30 = 500 high: the size comes back unchanged.
    EXPECT_EQ(read.right - read.left, 660);
    EXPECT_EQ(read.bottom - read.top, 500);
}

namespace {
// Cleaned paths, so the same file always gives the same string in the comparisons.
QString file(const QTemporaryDir& dir, int n) {
    return QDir::cleanPath(dir.filePath(QString("f%1.qvrb").arg(n)));
}
} // namespace

TEST_F(SettingsTest, RecentFilesKeepEightNewestFirstWithoutDuplicates) {
    CRecentFileList& list = *app->GetRecentFileList();
    for (int n = 1; n <= 9; ++n)
        list.Add(file(dir, n));
    // Nine adds leave 9 down to 2 and drop 1. Adding 5 again moves it to the front without a
    // second copy, giving 5, 9, 8, 7, 6, 4, 3, 2.
    list.Add(file(dir, 5));
    ASSERT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list[0], file(dir, 5));
    EXPECT_EQ(list[1], file(dir, 9));
    EXPECT_EQ(list[7], file(dir, 2));
    StopApp();
    StartApp();
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 8);
    EXPECT_EQ((*app->GetRecentFileList())[0], file(dir, 5));
    // The list is saved under Recent File List, with File1 holding the newest entry.
    EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), file(dir, 5));
}

TEST_F(SettingsTest, RecentFileMenuShowsListOrDisabledPlaceholder) {
    CMenu popup = frame->GetMenu().GetSubMenu(0);
    // The menu entries are rebuilt when the menu is about to show, so the test emits that signal
    // by hand.
    emit popup.GetSafeHmenu()->aboutToShow();
    QAction* placeholder = popup.FindCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(placeholder->text(), "Recent File");
    EXPECT_FALSE(placeholder->isEnabled());

    app->AddToRecentFileList(file(dir, 1));
    app->AddToRecentFileList(file(dir, 2));
    emit popup.GetSafeHmenu()->aboutToShow();
    // Entries are numbered from 1 with an accelerator, newest first.
    EXPECT_EQ(popup.FindCommand(ID_FILE_MRU_FILE1)->text(), "&1 " + file(dir, 2));
    EXPECT_EQ(popup.FindCommand(ID_FILE_MRU_FILE1 + 1)->text(), "&2 " + file(dir, 1));
    EXPECT_TRUE(popup.FindCommand(ID_FILE_MRU_FILE1 + 1)->isEnabled());
    const int count = popup.GetMenuItemCount();
    emit popup.GetSafeHmenu()->aboutToShow();
    EXPECT_EQ(popup.GetMenuItemCount(), count) << "reopening does not add items";

    popup.FindCommand(ID_FILE_MRU_FILE1 + 1)->trigger();
    EXPECT_EQ(frame->GetActiveDocument()->GetPathName(), file(dir, 1));
}

TEST_F(SettingsTest, RecentFileThatCannotBeOpenedLeavesTheList) {
    app->AddToRecentFileList(dir.filePath("missing.qvrb"));
    app->AddToRecentFileList(file(dir, 1));
    // Entry two is the missing file, the older of the two. Failing to open it removes it from the
    // list.
    frame->OnCommand(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*app->GetRecentFileList())[0], file(dir, 1));
}
