#ifndef QV_APP_CHILD_FRAME_H
#define QV_APP_CHILD_FRAME_H

#include "platform/framework/mdi_child_wnd.h"

// The frame of every document window, script and image windows alike.
class CChildFrame : public CMDIChildWnd {
    Q_OBJECT
public:
    CChildFrame() = default;

    // Closing the last script window closes the whole document (its image
    // window too); an image window closes alone.
    void OnClose() override;

    // Set by the document when this frame holds its last script view and the
    // document agreed to close.
    bool m_bCloseDocument = false;
};

#endif
