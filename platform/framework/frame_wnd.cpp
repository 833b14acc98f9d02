#include "platform/framework/frame_wnd.h"

#include "platform/framework/document.h"
#include "platform/framework/view.h"

CDocument* CFrameWnd::GetActiveDocument() const {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible) {
    if (CView* view = GetActiveView())
        view->OnInitialUpdate();
    // A second window on the document numbers the first one too.
    if (document)
        document->UpdateFrameCounts();
    else
        OnUpdateFrameTitle();
    if (makeVisible)
        ActivateFrame();
}
