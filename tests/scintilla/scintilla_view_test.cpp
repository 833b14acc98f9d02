/*
 * Tests the editor view's find, replace and print commands through the fixture's editors. The find
 * and replace dialog is one static object: a view's command opens it, it searches the view that
 * owns it, and activating another view hands it over to that view. Each dialog test closes it at
 * the end. The print tests write to a PDF file in the fixture's temporary directory.
 */
#include "tests/scintilla/scintilla_fixture.h"

#include "platform/scintilla/find_replace_dlg.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPrinter>

using Ctrl = CScintillaCtrl;

TEST_F(ScintillaTest, FindDialog_StartsWithTheSelectionAndFindNextRepeatsTheSearch) {
    CScintillaView* view = NewEditor();
    CScintillaCtrl& edit = view->GetCtrl();
    edit.SetText("one two one two one");
    edit.SetSel(4, 7);
    view->OnEditFind();
    CScintillaFindReplaceDlg* dialog = CScintillaView::GetFindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsFindOnly());
    EXPECT_EQ(dialog->GetOwner(), view);
    // The dialog starts out with the text selected from 4 to 7.
    EXPECT_EQ(dialog->GetFindString(), QStringLiteral("two"));

    dialog->SetFindString(QStringLiteral("one"));
    // "one" sits at 0, 8 and 16. Searching from the selection finds 8, each repeat finds the next
    // one, and at 16 nothing is left further down.
    dialog->FindNext();
    EXPECT_EQ(edit.GetSelectionStart(), 8);
    view->OnEditRepeat();
    EXPECT_EQ(edit.GetSelectionStart(), 16);
    // Nothing further down: the selection stays.
    view->OnEditRepeat();
    EXPECT_EQ(edit.GetSelectionStart(), 16);

    dialog->SetOptions(false, false, false, false);
    dialog->FindNext();
    // With every option off, the search runs back up, from 16 to 8.
    EXPECT_EQ(edit.GetSelectionStart(), 8);
    dialog->close();
}

TEST_F(ScintillaTest, ReplaceDialog_ReplacesTheMatchThenSelectsTheNextOne) {
    CScintillaView* view = NewEditor();
    CScintillaCtrl& edit = view->GetCtrl();
    edit.SetText("a-b-a-b");
    view->OnEditReplace();
    CScintillaFindReplaceDlg* dialog = CScintillaView::GetFindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsFindOnly());
    dialog->SetFindString(QStringLiteral("b"));
    dialog->SetReplaceString(QStringLiteral("XY"));
    dialog->Replace(); // first press only finds
    EXPECT_EQ(edit.GetText(), "a-b-a-b");
    EXPECT_EQ(edit.GetSelectionStart(), 2);
    dialog->Replace();
    EXPECT_EQ(edit.GetText(), "a-XY-a-b");
    // "b" sits at 2 and 6. Replacing the first with XY, one byte longer, moves the second to 7,
    // which is selected next.
    EXPECT_EQ(edit.GetSelectionStart(), 7);
    dialog->ReplaceAll();
    EXPECT_EQ(edit.GetText(), "a-XY-a-XY");
    dialog->close();
}

TEST_F(ScintillaTest, FindDialog_FollowsTheActivatedView) {
    CScintillaView* first = NewEditor();
    first->OnEditFind();
    CScintillaView* second = NewEditor();
    ASSERT_NE(CScintillaView::GetFindReplaceDialog(), nullptr);
    // NewEditor activates the second view, which takes the dialog over from the first.
    EXPECT_EQ(CScintillaView::GetFindReplaceDialog()->GetOwner(), second);
    first->OnActivated();
    EXPECT_EQ(CScintillaView::GetFindReplaceDialog()->GetOwner(), first);
    CScintillaView::GetFindReplaceDialog()->close();
}

class ScintillaPrintTest : public ScintillaTest {
protected:
    void SetUp() override {
        ScintillaTest::SetUp();
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }
    void UsePdf(QPrinter& printer) const {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    static QByteArray Lines(int count) {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        return text;
    }
    QString pdf;
};

TEST_F(ScintillaPrintTest, PrintTo_PaginatesAndHonoursThePageRange) {
    CScintillaView* view = NewEditor();
    view->GetCtrl().SetText(Lines(400));
    QPrinter printer;
    UsePdf(printer);
    const int pages = view->PrintTo(printer);
    EXPECT_GT(pages, 2);
    EXPECT_TRUE(QFile(pdf).size() > 0);

    printer.setFromTo(2, 2);
    // A range of 2 to 2 prints only that one page.
    EXPECT_EQ(view->PrintTo(printer), 1);

    view->GetCtrl().SetText("");
    printer.setFromTo(0, 0);
    // An empty text still gives one page. Setting 0 to 0 clears the range set above.
    EXPECT_EQ(view->PrintTo(printer), 1);
}

TEST_F(ScintillaPrintTest, HeaderAndFooter_CarryTitleDateAndPage) {
    CScintillaView* view = NewEditor();
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The title comes from TestEditor's DocumentTitle and the date is in the locale's short
    // format.
    EXPECT_EQ(view->GetPrintHeader(), QStringLiteral("Notes - Printed on ") + date);
    EXPECT_EQ(view->GetPrintFooter(3), QStringLiteral("Page 3"));
}

TEST_F(ScintillaPrintTest, PrintCommands_UseTheProgramsPrinter) {
    CScintillaView* view = NewEditor();
    view->GetCtrl().SetText(Lines(3));
    // The fixture's printer is the one each TestEditor holds, so the print commands write to this
    // PDF.
    UsePdf(printer);
    int asked = 0;
    SetPrintDialogHandler([&](QPrinter&, bool) {
        ++asked;
        return false;
    });
    view->OnFilePrint();
    EXPECT_EQ(asked, 1);
    // The handler returns false, which cancels the print, so no file is written.
    EXPECT_FALSE(QFile::exists(pdf)); // cancelled

    view->OnFilePrintDirect();
    // The direct command prints without asking, so the count stays at 1.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(pdf));
    // Clears the handler, whose lambda refers to this test's local count.
    SetPrintDialogHandler(nullptr);
}
