#ifndef QV_PLATFORM_FRAMEWORK_VIEW_H
#define QV_PLATFORM_FRAMEWORK_VIEW_H

#include "platform/framework/wnd.h"

#include <QWidget>

class CDocument;
class CMDIChildWnd;
class QPainter;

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

#endif
