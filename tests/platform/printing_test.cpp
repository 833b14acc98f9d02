/*
 * Runs the print commands against a three-page view whose printer writes a PDF into the test
 * folder. The print dialog is replaced by a handler that logs whether it was asked for a preview
 * and returns the scripted answer. Each test checks which pages OnPrint saw and whether the file
 * appeared.
 */
#include "tests/platform/framework_fixture.h"

#include "platform/framework/print_info.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace {

class PagedView : public TestView {
public:
    // Setting the maximum page before DoPreparePrinting makes a print run cover pages 1 to 3.
    bool OnPreparePrinting(CPrintInfo* info) override {
        info->SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    void OnPrint(QPainter& painter, CPrintInfo* info) override {
        pages.push_back(info->m_nCurPage);
        printing = IsPrinting(painter);
        area = info->m_rectDraw;
    }
    std::vector<UINT> pages;
    bool printing = false;
    QRect area;
};

} // namespace

class PrintingTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        pdf = dir.filePath("out.pdf");
        app->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
        app->GetPrinter()->setOutputFileName(pdf);
        doc = NewDocument();
        view = new PagedView;
        docTemplate->InitialUpdateFrame(docTemplate->CreateNewFrame(doc, view), doc);
        // The handler captures this, so TearDown clears it before the fixture is destroyed.
        AfxSetPrintDialogHandler([this](QPrinter&, bool preview) {
            asked.push_back(preview);
            return answer;
        });
    }
    void TearDown() override {
        AfxSetPrintDialogHandler({});
        FrameworkTest::TearDown();
    }

    QString pdf;
    CDocument* doc = nullptr;
    PagedView* view = nullptr;
    std::vector<bool> asked;
    bool answer = true;
};

TEST_F(PrintingTest, PrintAsksThenPrintsEveryPage) {
    frame->OnCommand(ID_FILE_PRINT);
    EXPECT_EQ(asked, std::vector<bool>{false});
    EXPECT_EQ(view->pages, (std::vector<UINT>{1, 2, 3}));
    EXPECT_TRUE(view->printing);
    EXPECT_GT(view->area.width(), 0);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// A false answer stops before any page is drawn and before the PDF is created.
TEST_F(PrintingTest, CancelledDialogPrintsNothing) {
    answer = false;
    frame->OnCommand(ID_FILE_PRINT);
    EXPECT_TRUE(view->pages.empty());
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintingTest, DirectPrintAndPreviewSkipTheDialog) {
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(view->pages.size(), 3u);
    // Preview asks with true and renders the three pages again, bringing the total to six.
    frame->OnCommand(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(view->pages.size(), 6u);
}

// The /p switch prints the named file without asking and closes its document. It then returns
// false, so the program ends.
TEST_F(PrintingTest, PrintRequestOnCommandLinePrintsAndEnds) {
    doc->OnCloseDocument();
    CCommandLineInfo info;
    app->ParseCommandLine(info, {"/p", dir.filePath("a.qvrb")});
    EXPECT_FALSE(app->ProcessShellCommand(info)) << "the program ends after printing";
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(docTemplate->GetDocuments().empty());
    EXPECT_TRUE(QFileInfo::exists(pdf));
}
