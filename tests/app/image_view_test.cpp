/*
 * Tests the image window and the Image Size commands on top of BuildTest's document `doc`.
 * ShowImage runs a build to completion so that the document has its image window, and ScriptWindow
 * finds the document's other MDI window. The tests cover fixed and custom sizes and their menu
 * checks, cascading and dragging the image window, printing to PDF, which View items are enabled
 * for each kind of window, and the window titles.
 */
#include "tests/app/build_support.h"

#include "app/fractal_bitmap_view.h"
#include "app/size_dialog.h"
#include "engine/build_context.h"
#include "app/child_frame.h"
#include "platform/scintilla/scintilla_view.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrinter>
#include <cstdlib>

// The image window (it takes the document's print support, which the script editor's would hide
// in the same file) and the Image Size commands.
class ImageViewTest : public BuildTest {
protected:
    // A finished build and its image window.
    void ShowImage() {
        // Setting FakeRun::released lets the started build finish; WaitForBuilds must report it
        // done before the image window exists.
        StartFakeBuild();
        FakeRun::released = true;
        ASSERT_TRUE(WaitForBuilds());
        ASSERT_NE(doc->bitmapView, nullptr);
    }
    // The document's other window.
    CChildFrame* ScriptWindow() const {
        // The first subwindow other than the image window's frame is returned, which relies on the
        // document's two windows being the only ones open.
        for (QMdiSubWindow* w : frame->GetMDIClient()->subWindowList())
            if (w != doc->bitmapView->GetParentChildFrame())
                return dynamic_cast<CChildFrame*>(w);
        return nullptr;
    }
};

namespace {

TEST_F(ImageViewTest, ImageSize_FixedSizesCheckTheItemAndFitTheImageWindow) {
    ShowImage();
    CFractalBitmapView* view = doc->bitmapView;
    ASSERT_NE(view, nullptr);
    view->GetParentChildFrame()->ActivateFrame();
    ProcessEvents();

    // A fixed size sets the requested size, marks the size as fixed, checks its item alone, and
    // resizes the image window's client area to match.
    frame->Run(CommandId::Size1920x1080);
    EXPECT_EQ(doc->context->requestedWidth, 1920);
    EXPECT_EQ(doc->context->requestedHeight, 1080);
    EXPECT_TRUE(doc->fixedSize);
    EXPECT_TRUE(ActionOf(CommandId::Size1920x1080)->isChecked());
    EXPECT_FALSE(ActionOf(CommandId::SizeUseWindow)->isChecked());
    int width = 0;
    int height = 0;
    view->GetClientSize(width, height);
    EXPECT_EQ(QSize(width, height), QSize(1920, 1080));

    frame->Run(CommandId::SizeUseWindow);
    EXPECT_TRUE(ActionOf(CommandId::SizeUseWindow)->isChecked());
    // Switching back to the window's size leaves the requested size unchanged until the next
    // build.
    EXPECT_EQ(doc->context->requestedWidth, 1920) << "the window's size counts at the next build";
    EXPECT_FALSE(doc->fixedSize);
}

TEST_F(ImageViewTest, Cascade_LeavesTheImageWindowRoomForItsImage) {
    StartFakeBuild();
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    CFractalBitmapView* view = doc->bitmapView;
    ASSERT_NE(view, nullptr);
    frame->Run(CommandId::WindowCascade);
    ProcessEvents();
    // After cascading, the image window stays as tall as the image it shows.
    EXPECT_EQ(view->height(), doc->displayHeight) << "not a bare title bar";
    EXPECT_GE(view->width(), doc->displayWidth);
}

TEST_F(ImageViewTest, Drag_MovesTheImageWindowWithCtrlOrWhereNoSelectionIsPossible) {
    StartFakeBuild();
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    CFractalBitmapView* view = doc->bitmapView;
    ASSERT_NE(view, nullptr);
    CChildFrame* child = view->GetParentChildFrame();
    // The build leaves no depth buffer, so selection is not possible and a plain drag moves the
    // window as a Ctrl-drag does.
    ASSERT_FALSE(doc->context->selectionAllowed) << "the steered run leaves no depth buffer";
    for (int flags : {MK_LBUTTON, MK_LBUTTON | MK_CONTROL}) {
        const QPoint before = child->pos();
        view->OnLButtonDown(flags, QPoint(4, 4));
        view->OnMouseMove(flags, QPoint(14, 9));
        view->OnLButtonUp(0, QPoint(14, 9));
        // The window moves by the mouse's travel from (4, 4) to (14, 9), which is (10, 5).
        EXPECT_EQ(child->pos() - before, QPoint(10, 5)) << flags;
        EXPECT_FALSE(doc->context->selectionVisible);
    }
}

TEST_F(ImageViewTest, CustomSize_RefusesBadNumbersWithTheirMessagesAndCancelChangesNothing) {
    struct Case {
        const char* width;
        const char* height;
        const char* message; // null: accepted
    };
    // Sizes from 1 to 32768 are accepted; 0 and 32769 give the range message, and text that is not
    // a number or is negative gives the positive-integer message.
    const Case cases[] = {
        {"0", "10", "Enter an integer between 1 and 32768."},
        {"10", "32769", "Enter an integer between 1 and 32768."},
        {"abc", "10", "Enter a positive integer."},
        {"-5", "10", "Enter a positive integer."},
        {"32768", "32768", nullptr},
        {"640", "480", nullptr},
    };
    for (const Case& c : cases) {
        dialogs.Clear();
        // The size is reset before each case, so the dialog must open showing 320 and a refused
        // entry must leave 320 in place.
        doc->context->SetRequestedSize(320, 240);
        QString shownWidth;
        dialogs.AnswerDialog([&](QDialog& d) {
            auto& size = dynamic_cast<CSizeDialog&>(d);
            shownWidth = size.WidthField()->text();
            size.WidthField()->setText(QString::fromLatin1(c.width));
            size.HeightField()->setText(QString::fromLatin1(c.height));
            return int(QDialog::Accepted);
        });
        // A message-box answer is queued only where a refusal is expected.
        if (c.message)
            dialogs.AnswerMessageBox(QMessageBox::Ok);
        doc->OnImageSize(CommandId::SizeCustom);
        EXPECT_EQ(shownWidth, "320") << "the dialog opens with the current size";
        if (c.message) {
            ASSERT_EQ(dialogs.MessageBoxes().size(), 1u) << c.width;
            EXPECT_EQ(dialogs.MessageBoxes()[0].text, c.message);
            EXPECT_EQ(doc->context->requestedWidth, 320);
        } else {
            EXPECT_EQ(doc->context->requestedWidth, atoi(c.width));
            EXPECT_EQ(doc->context->requestedHeight, atoi(c.height));
            EXPECT_EQ(doc->sizeCommand, CommandId::SizeCustom);
        }
    }
    // Cancelling the custom dialog keeps the size and the checked command set just before it.
    doc->OnImageSize(CommandId::Size100x100);
    dialogs.AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    doc->OnImageSize(CommandId::SizeCustom);
    EXPECT_EQ(doc->sizeCommand, CommandId::Size100x100);
    EXPECT_EQ(doc->context->requestedWidth, 100);
}

TEST_F(ImageViewTest, Print_WritesTheImageToAPdfFile) {
    StartFakeBuild();
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    ASSERT_NE(doc->bitmapView, nullptr);
    for (bool preview : {false, true}) {
        const QString path =
            dir.filePath(preview ? QStringLiteral("preview.pdf") : QStringLiteral("print.pdf"));
        // The handler sends the printer's output to a PDF file and returns true, so printing goes
        // ahead without a real printer.
        SetPrintDialogHandler([&](QPrinter& printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        if (preview)
            doc->bitmapView->OnFilePrintPreview();
        else
            doc->bitmapView->OnFilePrint();
        EXPECT_TRUE(ReadFile(path).startsWith("%PDF")) << path.toStdString();
    }
    // The handler is cleared so later tests get the default print dialog.
    SetPrintDialogHandler({});
}

TEST_F(ImageViewTest, ViewMarginItems_AreEnabledInAScriptWindowAfterTheMenuOpenedOverAnImageWindow) {
    ShowImage();
    CChildFrame* imageWindow = doc->bitmapView->GetParentChildFrame();
    CChildFrame* scriptWindow = ScriptWindow();
    const CommandId items[] = {CommandId::ViewLineNumbers, CommandId::ViewSelectionMargin,
                               CommandId::ViewFoldMargin};

    frame->MDIActivate(imageWindow);
    // The items' enabled state is checked after the View popup opens over each window; they are
    // disabled over the image window and must be enabled again over the script window.
    QMenu* view = OpenPopup(QStringLiteral("&View"));
    for (CommandId id : items) {
        ASSERT_TRUE(view->actions().contains(frame->Action(id)));
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << CommandOf(id).name << ": an image window has no margins";
    }
    frame->MDIActivate(scriptWindow);
    OpenPopup(QStringLiteral("&View"));
    for (CommandId id : items)
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << CommandOf(id).name;
}

TEST_F(ImageViewTest, WindowTitles_NumberEveryWindowOfADocumentAndShowAMaximisedOneOnce) {
    ShowImage();
    CChildFrame* imageWindow = doc->bitmapView->GetParentChildFrame();
    // Each window of a document gets its title with ":" and the window's number.
    EXPECT_EQ(ScriptWindow()->windowTitle(), "First:1");
    EXPECT_EQ(imageWindow->windowTitle(), "First:2");

    frame->MDIActivate(imageWindow);
    imageWindow->showMaximized();
    ProcessEvents();
    // The frame title shows a maximised child's title in brackets, and the plain title once the
    // child is restored.
    EXPECT_EQ(frame->windowTitle(), "Quorvane - [First:2]");
    imageWindow->showNormal();
    ProcessEvents();
    EXPECT_EQ(frame->windowTitle(), "Quorvane - First:2");
}

} // namespace
