/*
 * Checks the life cycle of documents and their windows through FrameworkTest: numbering untitled
 * documents, opening and reopening files, the save prompt on close, saving an untitled document,
 * closing one of several windows, deferred closing, and view updates. Message boxes and file
 * dialogs are answered in advance through the fixture's ScriptedDialogs. Saves are seen through
 * TestDoc's saved list and the command log.
 */
#include "tests/platform/framework_fixture.h"

#include <QDir>
#include <QMdiArea>

using DocumentsTest = FrameworkTest;

// Titles come from the name in the template's strings (resource 129) plus a counter starting at 1.
TEST_F(DocumentsTest, NewDocumentsAreNumberedFromTemplateName) {
    EXPECT_EQ(NewDocument()->GetTitle(), "Fractal1");
    EXPECT_EQ(NewDocument()->GetTitle(), "Fractal2");
    EXPECT_EQ(frame->MDIGetActive()->windowTitle(), "Fractal2");
    EXPECT_EQ(docTemplate->GetDocString(CDocTemplate::filterExt), ".qvrb");
    EXPECT_EQ(docTemplate->GetDocString(CDocTemplate::regFileTypeId), "Quorvane.Document");
}

TEST_F(DocumentsTest, FileThatCannotBeOpenedLeavesNoDocumentOrWindow) {
    // With no document window left, the frame must show its default menu again.
    EXPECT_EQ(app->OpenDocumentFile(dir.filePath("missing.qvrb")), nullptr);
    EXPECT_TRUE(docTemplate->GetDocuments().empty());
    EXPECT_TRUE(frame->GetMDIClient()->subWindowList().isEmpty());
    EXPECT_EQ(frame->GetMenu(), frame->GetDefaultMenu());
}

TEST_F(DocumentsTest, OpeningAnOpenFileActivatesItsWindow) {
    const QString path = dir.filePath("a.qvrb");
    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "a.qvrb");
    NewDocument();
    // Opening a path that is already open returns the same document and activates its window, so
    // there are still two documents: the file and the new one.
    EXPECT_EQ(app->OpenDocumentFile(path), doc);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(docTemplate->GetDocuments().size(), 2u);
}

// IDYES saves and closes, IDNO closes without saving, and IDCANCEL neither saves nor closes.
TEST_F(DocumentsTest, SavePromptAnswers) {
    const struct {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    // The prompt shows the cleaned path, so the expected text is built from it.
    const QString path = QDir::cleanPath(dir.filePath("s.qvrb"));
    for (const auto& c : cases) {
        // The scripted dialogs and the log are cleared for each case, so counts and entries belong
        // to that case only.
        dialogs.Clear();
        CommandLog().clear();
        CDocument* doc = app->OpenDocumentFile(path);
        doc->SetModifiedFlag();
        dialogs.AnswerMessageBox(c.answer);
        frame->OnCommand(ID_FILE_CLOSE);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Save changes to " + path + "?");
        EXPECT_EQ(dialogs.MessageBoxes()[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Quorvane v1.7.6");
        EXPECT_EQ(docTemplate->GetDocuments().empty(), c.closed) << c.answer;
        EXPECT_EQ(CommandLog() == std::vector<std::string>{"save"}, c.saved) << c.answer;
        // The cancelled case leaves the document open. It is closed directly, or the next case
        // would get this open document back instead of opening it fresh.
        if (!c.closed)
            doc->OnCloseDocument();
    }
}

// Trace: the dialog answers "out", saving adds the default extension to give "out.qvrb", the title
// becomes that file name, the modified flag clears, and the cleaned path becomes the first recent
// file.
TEST_F(DocumentsTest, SavingUntitledDocumentAsksForPathAndRenames) {
    auto* doc = static_cast<TestDoc*>(NewDocument());
    doc->SetModifiedFlag();
    const QString target = dir.filePath("out");
    dialogs.AnswerFileDialog(target);
    frame->OnCommand(ID_FILE_SAVE);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    const FileDialogRequest& asked = dialogs.FileDialogs()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.fileName, "Fractal1.qvrb");
    EXPECT_EQ(asked.defaultExtension, "qvrb");
    EXPECT_EQ(asked.filter, "Fractal Document (*.qvrb)|*.qvrb|All Files (*.*)|*.*||");
    ASSERT_EQ(doc->saved.size(), 1u);
    EXPECT_EQ(doc->saved[0], target + ".qvrb") << "the default extension is added";
    EXPECT_EQ(doc->GetTitle(), "out.qvrb");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ((*app->GetRecentFileList())[0], QDir::cleanPath(target + ".qvrb"));
}

// failSave makes OnSaveDocument return false, so the close started by IDYES stops and the document
// stays modified.
TEST_F(DocumentsTest, FailedSaveKeepsDocumentModifiedAndOpen) {
    auto* doc = static_cast<TestDoc*>(app->OpenDocumentFile(dir.filePath("f.qvrb")));
    doc->SetModifiedFlag();
    doc->failSave = true;
    dialogs.AnswerMessageBox(IDYES);
    frame->OnCommand(ID_FILE_CLOSE);
    EXPECT_EQ(docTemplate->GetDocuments().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

// The second window's title gets the suffix ":2". Closing it while others remain shows no prompt;
// closing the last window prompts exactly once.
TEST_F(DocumentsTest, ClosingOneOfTwoWindowsOfADocumentClosesOnlyThatWindow) {
    CDocument* doc = NewDocument();
    CMDIChildWnd* second = docTemplate->CreateNewFrame(doc);
    docTemplate->InitialUpdateFrame(second, doc);
    EXPECT_EQ(second->windowTitle(), "Fractal1:2");
    doc->SetModifiedFlag();
    second->OnClose();
    EXPECT_EQ(doc->GetViews().size(), 1u) << "no save prompt for a window that is not the last";
    EXPECT_EQ(frame->MDIGetActive()->windowTitle(), "Fractal1");

    dialogs.AnswerMessageBox(IDNO);
    frame->MDIGetActive()->OnClose();
    EXPECT_TRUE(docTemplate->GetDocuments().empty());
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
}

// close() on the child window only takes effect once events are processed.
TEST_F(DocumentsTest, CloseBoxClosesAfterTheEvent) {
    NewDocument();
    frame->MDIGetActive()->close();
    EXPECT_EQ(docTemplate->GetDocuments().size(), 1u);
    ProcessEvents();
    EXPECT_TRUE(docTemplate->GetDocuments().empty());
}

// Cancel keeps the main window and the document. After IDNO the main window is gone at once, but
// the frame is deleted only after events run, so frame is cleared to keep StopApp from deleting it
// again.
TEST_F(DocumentsTest, MainFrameCloseStopsAtCancelledPrompt) {
    CDocument* doc = NewDocument();
    doc->SetModifiedFlag();
    dialogs.AnswerMessageBox(IDCANCEL);
    frame->OnClose();
    ProcessEvents();
    ASSERT_NE(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(docTemplate->GetDocuments().size(), 1u);

    dialogs.AnswerMessageBox(IDNO);
    frame->OnClose();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(docTemplate->GetDocuments().empty());
    ProcessEvents();
    frame = nullptr; // deleted after the event
}

// Each view adds the hint to its count. The sender a stays at 0 and b gets 5. The document's first
// view, from NewDocument, is a plain TestView and counts nothing.
TEST_F(DocumentsTest, UpdateAllViewsSkipsTheSender) {
    struct CountingView : TestView {
        void OnUpdate(CView*, LPARAM hint, void*) override { updates += int(hint); }
        int updates = 0;
    };
    CDocument* doc = NewDocument();
    auto* a = new CountingView;
    auto* b = new CountingView;
    docTemplate->InitialUpdateFrame(docTemplate->CreateNewFrame(doc, a), doc);
    docTemplate->InitialUpdateFrame(docTemplate->CreateNewFrame(doc, b), doc);
    doc->UpdateAllViews(a, 5);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(b->updates, 5);
}
