/*
 * Base view. It maps the three print commands to its own handlers, routes commands to itself first
 * and then to its document, and paints through OnDraw. On destruction it unregisters from its
 * document.
 */
#include "platform/framework/view.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"

#include <QPainter>

CView::CView(QWidget* parent) : QWidget(parent), CWnd(this) {
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CView::~CView() {
    // The document drops its pointer to this view, so it keeps no dangling view after this one is
    // gone.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentChildFrame() const {
    return dynamic_cast<CMDIChildWnd*>(GetParentFrame());
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}
void CView::OnUpdate(CView*, LPARAM, void*) {
    update();
}
void CView::OnDraw(QPainter&) {}
void CView::OnActivateView(bool, CView*, CView*) {}

bool CView::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (DispatchOwn(id, code, ui))
        return true;
    // A view without a document reports the command as not handled.
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui);
}

void CView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnDraw(painter);
}
