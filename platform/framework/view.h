#ifndef QV_PLATFORM_FRAMEWORK_VIEW_H
#define QV_PLATFORM_FRAMEWORK_VIEW_H

#include "platform/framework/wnd.h"

#include <QWidget>

class CDocument;
class CMDIChildWnd;
class QPainter;
class QPrinter;
struct CPrintInfo;

// A view of a document inside a child frame. Commands reach the view first,
// then its document.
class CView : public QWidget, public CWnd {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentChildFrame() const;

    // Runs once when the frame is first shown; by default OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed; by default repaints.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
    virtual void OnDraw(QPainter& painter);
    // The view's frame became, or stopped being, the active document window.
    virtual void OnActivateView(bool activate, CView* activateView, CView* deactivateView);

    bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

    // Printing (Print, Print Direct and Print Preview reach the view): the
    // job is prepared (page range; by default the print dialog), begun, each
    // page prepared and printed (by default with OnDraw), and ended. Without a
    // maximum page, OnPrepareDC ends the job after page 1 unless overridden.
    virtual bool OnPreparePrinting(CPrintInfo* info);
    // Shows the print dialog unless the job is direct or a preview; false when cancelled.
    bool DoPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(QPainter& painter, CPrintInfo* info);
    virtual void OnPrepareDC(QPainter& painter, CPrintInfo* info);
    virtual void OnPrint(QPainter& painter, CPrintInfo* info);
    virtual void OnEndPrinting(QPainter& painter, CPrintInfo* info);
    // True while the painter draws on a printer or a preview.
    static bool IsPrinting(const QPainter& painter);

    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Print(bool direct, bool preview);
    void PrintPages(QPrinter& printer, CPrintInfo& info);

    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

#endif
