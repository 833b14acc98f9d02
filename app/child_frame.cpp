#include "app/child_frame.h"

#include "platform/framework/document.h"

void CChildFrame::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && m_bCloseDocument) {
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}
