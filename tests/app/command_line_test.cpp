/*
 * Checks how command-line arguments become shell commands and how the application carries them
 * out. It also covers the recent-file list that is kept in the profile and shown in the File menu.
 * The AppTest-based tests work in the fixture's temporary directory and answer dialogs through
 * queued replies.
 */
#include "tests/app/app_fixture.h"

#include "platform/scintilla/scintilla_view.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

// An empty list makes a new file and a bare path opens that file. /p prints the file, -pt prints
// it to the named printer, and -dde takes no file.
TEST(CommandLine, ArgumentsBecomeShellCommands) {
    const struct {
        QStringList args;
        CommandLine::Action action;
        const char* file;
        const char* printer;
    } cases[] = {
        {{}, CommandLine::FileNew, "", ""},
        {{"/home/u/tree.qvrb"}, CommandLine::FileOpen, "/home/u/tree.qvrb", ""},
        {{"/p", "a.qvrb"}, CommandLine::FilePrint, "a.qvrb", ""},
        {{"-pt", "a.qvrb", "Laser"}, CommandLine::FilePrintTo, "a.qvrb", "Laser"},
        {{"-dde"}, CommandLine::FileDDE, "", ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.fileName, c.file);
        EXPECT_EQ(line.printerName, c.printer);
    }
}

using ShellCommandTest = AppTest;

TEST_F(ShellCommandTest, OpenFailsForAFileThatCannotBeOpenedAndNewNumbersTheDocument) {
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(app->ProcessShellCommand(CommandLine::Parse({dir.filePath("missing.qvrb")})));
    EXPECT_TRUE(app->ProcessShellCommand(CommandLine::Parse({})));
    // The failed open took no number, so after the start-up Fractal1 the new document is Fractal2.
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fractal2") << "the start-up document took number 1";
}

TEST_F(ShellCommandTest, PrintRequestOnTheCommandLinePrintsWithoutAskingAndEnds) {
    const QString script = WriteFile("a.qvrb", "build A;\n");
    const QString pdf = dir.filePath("a.pdf");
    // PDF output into the temporary directory lets printing run with no real printer. The handler
    // counts any print dialog shown, and none may appear.
    app->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    app->GetPrinter()->setOutputFileName(pdf);
    int asked = 0;
    SetPrintDialogHandler([&](QPrinter&, bool) {
        ++asked;
        return true;
    });
    const size_t before = Documents().size();
    // For a print request ProcessShellCommand returns false, meaning the program ends afterwards.
    EXPECT_FALSE(app->ProcessShellCommand(CommandLine::Parse({"/p", script}))) << "the program ends after printing";
    SetPrintDialogHandler(nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Documents().size(), before) << "the printed document is closed again";
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

namespace {

// Gives the cleaned path of fN.qvrb in the test directory, the form the comparisons below use.
QString File(const QTemporaryDir& dir, int n) {
    return QDir::cleanPath(dir.filePath(QString("f%1.qvrb").arg(n)));
}

} // namespace

using RecentFilesTest = AppTest;

TEST_F(RecentFilesTest, KeepEightNewestFirstWithoutDuplicatesAcrossARestart) {
    // Nine files overflow the eight places. Adding f5 again moves it to the front, giving 5, 9, 8,
    // 7, 6, 4, 3, 2 with f1 dropped.
    for (int n = 1; n <= 9; ++n)
        app->AddToRecentFileList(File(dir, n));
    app->AddToRecentFileList(File(dir, 5));
    ASSERT_EQ(app->RecentFiles().size(), 8);
    EXPECT_EQ(app->RecentFiles()[0], File(dir, 5));
    EXPECT_EQ(app->RecentFiles()[1], File(dir, 9));
    EXPECT_EQ(app->RecentFiles()[7], File(dir, 2));
    StopApp();
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(app->RecentFiles().size(), 8);
    EXPECT_EQ(app->RecentFiles()[0], File(dir, 5));
    EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), File(dir, 5));
}

TEST_F(RecentFilesTest, FileMenuShowsTheListOrADisabledPlaceholder) {
    QMenu* popup = OpenPopup("&File");
    ASSERT_NE(popup, nullptr);
    const auto visibleTexts = [popup] {
        QStringList texts;
        for (QAction* a : popup->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text() + (a->isEnabled() ? "" : " (off)");
        return texts;
    };
    // With an empty list the menu shows one disabled Recent File item.
    EXPECT_TRUE(visibleTexts().contains("Recent File (off)"));

    for (int n : {1, 2})
        WriteFile(QString("f%1.qvrb").arg(n), "build A;\n");
    app->AddToRecentFileList(File(dir, 1));
    app->AddToRecentFileList(File(dir, 2));
    OpenPopup("&File");
    QStringList texts = visibleTexts();
    EXPECT_FALSE(texts.contains("Recent File (off)"));
    // Newest comes first, so f2 is labelled &1 and f1 is labelled &2.
    EXPECT_TRUE(texts.contains("&1 " + File(dir, 2)));
    ASSERT_TRUE(texts.contains("&2 " + File(dir, 1)));
    const qsizetype count = popup->actions().size();
    OpenPopup("&File");
    EXPECT_EQ(popup->actions().size(), count) << "reopening does not add items";

    for (QAction* a : popup->actions())
        if (a->text() == "&2 " + File(dir, 1))
            a->trigger();
    EXPECT_EQ(ActiveDoc()->GetPathName(), File(dir, 1));
}

// The failed open is answered with Ok and removes that entry, so only f1 is left.
TEST_F(RecentFilesTest, AFileThatCannotBeOpenedLeavesTheList) {
    WriteFile("f1.qvrb", "build A;\n");
    app->AddToRecentFileList(dir.filePath("missing.qvrb"));
    app->AddToRecentFileList(File(dir, 1));
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    app->OpenRecentFile(1);
    ASSERT_EQ(app->RecentFiles().size(), 1);
    EXPECT_EQ(app->RecentFiles()[0], File(dir, 1));
}
