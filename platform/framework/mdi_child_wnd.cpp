/*
 * Implements a document window as a Qt MDI subwindow holding one view. Create places it in the
 * main frame's MDI area. Closing goes through OnClose, which asks the document and closes either
 * the frame alone or the whole document. DestroyWindow deletes the frame, and the destructor
 * deletes the view and reports to the main frame.
 */
#include "platform/framework/mdi_child_wnd.h"

#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/view.h"

#include <QCloseEvent>
#include <QMdiArea>

CMDIChildWnd::CMDIChildWnd() : CFrameWnd(this) {}

CMDIChildWnd::~CMDIChildWnd() {
    // While this is set, GetActiveView returns null, so code called during teardown sees no view.
    m_bDestroying = true;
    // The view goes first, while the frame it asks about is still whole.
    delete widget();
    if (m_pMDIFrame) {
        if (QMdiArea* area = m_pMDIFrame->GetMDIClient())
            area->removeSubWindow(this);
        // The main frame picks the next active window, or clears its pointer if this one was
        // active.
        m_pMDIFrame->OnChildDestroyed(this);
    }
}

bool CMDIChildWnd::Create(CMDIFrameWnd* parent, CView* view, CDocTemplate* docTemplate) {
    m_pMDIFrame = parent;
    m_pTemplate = docTemplate;
    // Qt never deletes the window itself. Deletion happens only through DestroyWindow or the
    // destructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (view)
        setWidget(view);
    if (docTemplate && !docTemplate->GetIcon().isNull())
        setWindowIcon(docTemplate->GetIcon());
    parent->GetMDIClient()->addSubWindow(this);
    // Maximising or restoring changes how the main window shows this window's title.
    connect(this, &QMdiSubWindow::windowStateChanged, parent, [parent] { parent->OnUpdateFrameTitle(); });
    return true;
}

CView* CMDIChildWnd::GetActiveView() const {
    // A widget that is not a CView counts as no view.
    return m_bDestroying ? nullptr : dynamic_cast<CView*>(widget());
}

CMenu CMDIChildWnd::GetSharedMenu() const {
    return m_pTemplate ? m_pTemplate->GetSharedMenu() : CMenu();
}

void CMDIChildWnd::ActivateFrame() {
    if (!isVisible())
        show();
    MDIActivate();
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::OnUpdateFrameTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    QString title = doc->GetTitle();
    // Several windows on one document are told apart by a number.
    int index = 0, count = 0;
    for (CView* v : doc->GetViews()) {
        if (v->GetParentFrame() == this)
            index = count;
        ++count;
    }
    // For example, a document with two views whose second is in this frame gets the title "Doc:2".
    // With a single view the title is just "Doc".
    if (count > 1)
        title += QLatin1Char(':') + QString::number(index + 1);
    setWindowTitle(title);
}

bool CMDIChildWnd::DestroyWindow() {
    // The frame is gone after this call, so the caller must not use it.
    delete this;
    return true;
}

void CMDIChildWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        for (CView* v : doc->GetViews())
            otherFrame = otherFrame || v->GetParentFrame() != this;
        if (!otherFrame) {
            // The document's close destroys this frame as well, so nothing runs after it.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

bool CMDIChildWnd::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(id, code, ui))
            return true;
    return DispatchOwn(id, code, ui);
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    // Qt's own close is refused, so that every close goes through PostClose.
    event->ignore();
    PostClose();
}
