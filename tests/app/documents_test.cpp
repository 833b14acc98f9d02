/*
 * Runs the document commands end to end through the shared app fixture: each test queues its
 * file-dialog and message-box answers on `dialogs` before the command that asks for them, runs the
 * command through the main frame, and then checks the files on disk and the requests the program
 * made. The tests cover opening and saving with line-end conversion, Save As from the sample, the
 * recent-file list across a restart, and error messages that carry the path and the system's
 * reason. They also use small mounted file systems for full and read-only disks, and they check
 * the close prompts for one window and for the whole program.
 */
#include "tests/app/app_fixture.h"

#include "tests/small_file_system.h"

#include "app/fractal_script_view.h"
#include "engine/build_context.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <sys/stat.h>

using DocumentsTest = AppTest;

namespace {

// Replaces the editor's text as typing would, so the document becomes modified.
void Type(CFractalDoc* doc, const char* text) {
    // The text goes into the build context first and the script view is reloaded from it; the
    // modified flag is then set explicitly, so the save and close paths that follow treat the
    // document as changed.
    doc->context->text.AssignText(text);
    LoadScriptText(doc->GetScriptView());
    doc->SetModifiedFlag();
}

} // namespace

TEST_F(DocumentsTest, OpenEditSaveWritesLfLineEnds) {
    // Both extensions of the Open filter go through the same open, edit and save round.
    for (const char* name : {"crlf.qvrb", "older.ifs"}) {
        // The file has CR LF line ends and no final line end; once loaded, the text holds CR LF
        // throughout and gains a trailing CR LF.
        const QString path = WriteFile(name, "camera position(0, 0, -5)\r\n vertical(0, 1, 0);\r\nbuild A;");
        dialogs.AnswerFileDialog(path);
        frame->Run(CommandId::FileOpen);
        CFractalDoc* doc = ActiveDoc();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetTitle(), name);
        EXPECT_STREQ(doc->GetScriptText().Text(),
                     "camera position(0, 0, -5)\r\n vertical(0, 1, 0);\r\nbuild A;\r\n")
            << "in memory lines end with CR LF";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(doc->fromSample);

        // The typed text uses CR LF, so the LF-only bytes expected after the save show that saving
        // converts every line end.
        Type(doc, "set A = scale(0.5) A;\r\nbuild A;\r\n");
        frame->Run(CommandId::FileSave);
        EXPECT_EQ(ReadFile(path), "set A = scale(0.5) A;\nbuild A;\n");
        EXPECT_FALSE(doc->IsModified());
    }
    // Only the first request is checked: the Open dialog of the first round, whose filter pairs
    // each label with its pattern, separated by "|" and closed by "||".
    const auto& asked = dialogs.FileDialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].title, "Open");
    EXPECT_EQ(asked[0].defaultExtension, "qvrb");
    EXPECT_EQ(asked[0].filter, "Fractal Document (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*||");
    EXPECT_TRUE(asked[0].mustExist);
}

TEST_F(DocumentsTest, SaveAsRenamesTheSampleAndAddsItToTheRecentFiles) {
    // The fixture starts with a sample document titled "First", which carries the fromSample mark.
    CFractalDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc->fromSample);
    const QString target = dir.filePath("mine.qvrb");
    dialogs.AnswerFileDialog(target);
    frame->Run(CommandId::FileSaveAs);
    // The sample's text is written with its tabs removed and with LF line ends.
    EXPECT_EQ(ReadFile(target), "echo \"first\";\nbuild A;\n") << "the sample's tabs are cut and LF written";
    EXPECT_EQ(doc->GetTitle(), "mine.qvrb");
    EXPECT_EQ(doc->GetPathName(), QDir::cleanPath(target));
    EXPECT_FALSE(doc->fromSample);
    // The saved path is cleaned before it is stored, so it heads the recent list in the same form
    // as the document's path name.
    EXPECT_EQ(app->RecentFiles().value(0), QDir::cleanPath(target));

    // The recent file reopens after a restart.
    doc->OnCloseDocument();
    // The recent list outlives a restart; the new start opens a sample again, which is closed so
    // that reopening entry 0 makes the saved file the active document.
    StopApp();
    ASSERT_TRUE(StartApp());
    ActiveDoc()->OnCloseDocument();
    app->OpenRecentFile(0);
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetPathName(), QDir::cleanPath(target));
}

TEST_F(DocumentsTest, SaveFailureNamesThePathAndTheReasonAndKeepsTheDocumentModified) {
    CFractalDoc* doc = ActiveDoc();
    Type(doc, "build A;");
    // The folder does not exist, so the save fails inside the system call, and the message ends
    // with the system's text for that error.
    const QString path = dir.filePath("missing-folder/x.qvrb");
    dialogs.AnswerFileDialog(path);
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::FileSaveAs);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not save the document to \"" + path + "\":\nNo such file or directory");
    EXPECT_EQ(dialogs.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->fromSample) << "a failed save keeps the sample's mark";
    // A failed Save As leaves the title, the modified flag and the sample mark as they were.
    EXPECT_EQ(doc->GetTitle(), "First");
}

TEST_F(DocumentsTest, FullDiskKeepsTheOldScriptWhole) {
    // A 64 KiB file system is mounted for the test, and the test is skipped where mounting fails.
    SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const QString path = QString::fromStdString((disk.Path() / "sponge.qvrb").string());
    const QByteArray old = "set A = scale(0.5) A;\nbuild A;\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    dialogs.AnswerFileDialog(path);
    frame->Run(CommandId::FileOpen);
    CFractalDoc* doc = ActiveDoc();
    ASSERT_EQ(doc->GetTitle(), "sponge.qvrb");
    // The disk is filled after the document is open, so the old file is already in place and the
    // new, larger text cannot fit.
    ASSERT_TRUE(disk.Fill("filler", 4096));

    // About 20000 bytes of comment, more than the filled disk can take.
    Type(doc, ("// " + std::string(20000, 'x') + "\nbuild A;\n").c_str());
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::FileSave);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not save the document to \"" + path + "\":\nNo space left on device");
    // The file on disk keeps its old bytes whole, neither truncated nor partly written.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(doc->IsModified());
    // Only the filler and the original file remain, so the failed save leaves no half-written file
    // on the disk.
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "sponge.qvrb"}));
}

// Another program that has the script open goes on reading what it opened, while the name, here
// reached through a link, holds the new text; the link and the file's mode stay.
TEST_F(DocumentsTest, SaveReplacesTheFileBehindALinkAndKeepsItsMode) {
    std::vector<mode_t> modes = {0640};
    // Root can replace a file with mode 0444, so that case runs only as root; everyone else tests
    // 0640 alone.
    if (geteuid() == 0)
        modes.push_back(0444); // only root may write over a read-only file, and keeps it read-only
    for (const mode_t mode : modes) {
        SCOPED_TRACE(mode);
        const QString target = WriteFile(QStringLiteral("real.qvrb"), "old text\n");
        // The mode is set after writing, so the file holds exactly the mode under test.
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), mode), 0);
        const QString link = dir.filePath(QStringLiteral("link.qvrb"));
        // The link from the previous round is removed first, because creating a link fails when
        // the name already exists.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        // The reader opens the file before the save; after the save it still reads the old text,
        // so the new text went into a new file that replaced the name, not over the opened one.
        QFile reader(target);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

        CFractalDoc* doc = ActiveDoc();
        Type(doc, "new text\n");
        dialogs.AnswerFileDialog(link);
        frame->Run(CommandId::FileSaveAs);
        EXPECT_TRUE(dialogs.MessageBoxes().empty());
        EXPECT_EQ(reader.readAll(), "old text\n");
        EXPECT_EQ(ReadFile(target), "new text\n");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
        // Masking with 07777 keeps only the permission, set-id and sticky bits, dropping the
        // file-type bits before the comparison with the mode.
        EXPECT_EQ(status.st_mode & 07777, mode);
        QFile::remove(target);
    }
}

TEST_F(DocumentsTest, SaveOnAReadOnlyFileSystemNamesTheSystemsReason) {
    SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const QString path = QString::fromStdString((disk.Path() / "kept.qvrb").string());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old text\n");
    }
    // The mount is made read-only after the old file is written, so the save is refused by the
    // file system itself, not by the file's permissions.
    ASSERT_TRUE(disk.MakeReadOnly());
    Type(ActiveDoc(), "new text\n");
    dialogs.AnswerFileDialog(path);
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::FileSaveAs);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not save the document to \"" + path + "\":\nRead-only file system");
    EXPECT_EQ(ReadFile(path), "old text\n");
}

TEST_F(DocumentsTest, FileThatCannotBeOpenedIsReportedWithItsReason) {
    const QString path = dir.filePath("absent.qvrb");
    dialogs.AnswerFileDialog(path);
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::FileOpen);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not open the document \"" + path + "\":\nNo such file or directory");
    // The fixture's sample is the one document left, so the failed open created no window.
    EXPECT_EQ(Documents().size(), 1u) << "no window is left for the failed file";

    dialogs.Clear();
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    // Opening a folder is refused, and the message carries the system's reason for it.
    EXPECT_EQ(app->OpenDocumentFile(dir.path()), nullptr) << "a folder is no script";
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not open the document \"" + dir.path() + "\":\nIs a directory");
}

TEST_F(DocumentsTest, CommandLineOpensItsFileOrReportsItAndKeepsRunning) {
    const QString path = WriteFile("given.qvrb", "build A;\n");
    StopApp();
    // Started with a file on the command line, the program opens only that file and no sample.
    ASSERT_TRUE(StartApp({path}));
    ASSERT_EQ(Documents().size(), 1u) << "the named file and no sample";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "given.qvrb");

    StopApp();
    const QString missing = dir.filePath("gone.qvrb");
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    // A missing file on the command line is reported in a message box, and startup still succeeds,
    // with no document open and the frame shown.
    ASSERT_TRUE(StartApp({missing})) << "the program stays up";
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not open the document \"" + missing + "\":\nNo such file or directory");
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(DocumentsTest, ClosingTheScriptWindowAsksToSaveAndCancelKeepsIt) {
    CFractalDoc* doc = ActiveDoc();
    Type(doc, "build A;");
    // Cancel at the save prompt keeps the window and its document; the prompt names the document
    // by its title.
    dialogs.AnswerMessageBox(QMessageBox::Cancel);
    frame->ActiveChild()->OnClose();
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Save changes to First?");
    EXPECT_EQ(Documents().size(), 1u);

    dialogs.AnswerMessageBox(QMessageBox::No);
    // No closes without saving, and processing events lets the close finish.
    frame->ActiveChild()->OnClose();
    ProcessEvents();
    EXPECT_TRUE(Documents().empty());
    // With no document left, the menu bar falls back to these four popups.
    EXPECT_EQ(MenuBarTitles(), QStringList({"&File", "&View", "&Samples", "&Help"}));
}

TEST_F(DocumentsTest, CancelledProgramCloseKeepsEveryDocumentModified) {
    CFractalDoc* first = ActiveDoc();
    Type(first, "build A;");
    frame->Run(CommandId::FileNew);
    CFractalDoc* second = ActiveDoc();
    Type(second, "build B;");
    // Answers are consumed in the order the prompts come: the first document's prompt, then the
    // second's.
    dialogs.AnswerMessageBox(QMessageBox::No);     // first: do not save
    dialogs.AnswerMessageBox(QMessageBox::Cancel); // second: cancel the close
    frame->close();
    EXPECT_EQ(dialogs.MessageBoxes().size(), 2u);
    ASSERT_EQ(Documents().size(), 2u);
    // The No given for the first document is dropped once the second prompt cancels the close, so
    // a later close asks about it again.
    EXPECT_TRUE(first->IsModified()) << "the answer No must not stand once the close is cancelled";
    EXPECT_TRUE(second->IsModified());

    // Closed for real, nothing is asked twice.
    dialogs.AnswerMessageBox(QMessageBox::No);
    dialogs.AnswerMessageBox(QMessageBox::No);
    frame->close();
    ProcessEvents();
    // Two prompts from the cancelled close and two from the real one: each document is asked once
    // per close.
    EXPECT_EQ(dialogs.MessageBoxes().size(), 4u);
    // After the real close the application holds no main window.
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}
