#ifndef QV_PLATFORM_FRAMEWORK_FRAME_WND_H
#define QV_PLATFORM_FRAMEWORK_FRAME_WND_H

#include "platform/framework/wnd.h"

class CDocument;
class CView;

// What the main frame and the document windows share.
class CFrameWnd : public CWnd {
public:
    using CWnd::CWnd;

    virtual CView* GetActiveView() const { return nullptr; }
    CDocument* GetActiveDocument() const;

    // Shows the frame and makes it the active one.
    virtual void ActivateFrame() = 0;
    // Recomputes the caption from the active document.
    virtual void OnUpdateFrameTitle() = 0;
    // Destroys the window now; its views go with it.
    virtual bool DestroyWindow() = 0;

    // Gives the views of a new frame their initial update, then shows it when asked.
    void InitialUpdateFrame(CDocument* document, bool makeVisible);
};

#endif
