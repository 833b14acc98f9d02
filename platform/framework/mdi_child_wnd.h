#ifndef QV_PLATFORM_FRAMEWORK_MDI_CHILD_WND_H
#define QV_PLATFORM_FRAMEWORK_MDI_CHILD_WND_H

#include "platform/framework/frame_wnd.h"
#include "platform/framework/menu.h"

#include <QMdiSubWindow>

class CDocTemplate;
class CMDIFrameWnd;

// A document window inside the main frame's MDI area, holding one view.
// Commands reach its view (and so the document) first, then the frame.
class CMDIChildWnd : public QMdiSubWindow, public CFrameWnd {
    Q_OBJECT
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Puts the frame into the main frame's MDI area with the view inside.
    virtual bool Create(CMDIFrameWnd* parent, CView* view, CDocTemplate* docTemplate);

    CView* GetActiveView() const override;
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    CDocTemplate* GetDocTemplate() const { return m_pTemplate; }
    // The menu bar to show while this window is active.
    CMenu GetSharedMenu() const;

    void ActivateFrame() override;
    void MDIActivate();
    void OnUpdateFrameTitle() override;
    // Deletes the frame and its view now.
    bool DestroyWindow() override;
    // The close box: asks the document (CanCloseFrame); its last frame closes
    // the whole document, another frame closes alone.
    void OnClose() override;

    bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    CDocTemplate* m_pTemplate = nullptr;
    bool m_bDestroying = false;
};

#endif
