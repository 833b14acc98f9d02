#include "platform/framework/frame_wnd.h"

#include "platform/framework/document.h"
#include "platform/framework/view.h"

CDocument* CFrameWnd::GetActiveDocument() const {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, bool makeVisible) {
    if (CView* view = GetActiveView())
        view->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (makeVisible)
        ActivateFrame();
}
