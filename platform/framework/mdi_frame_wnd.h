#ifndef QV_PLATFORM_FRAMEWORK_MDI_FRAME_WND_H
#define QV_PLATFORM_FRAMEWORK_MDI_FRAME_WND_H

#include "platform/framework/frame_wnd.h"
#include "platform/framework/menu.h"

#include <QMainWindow>
#include <QPointer>
#include <map>

class CMDIChildWnd;
class CStatusBar;
class QDockWidget;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;

constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT WPF_RESTORETOMAXIMIZED = 2;

struct WINDOWPLACEMENT {
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    // The restored rectangle; right and bottom lie just outside it.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The main window: document windows in an MDI area, the menu bar, the
// accelerator table, toolbars, status bar and docking bars.
//
// Commands from menus, keys and toolbar buttons go to OnCommand and are routed
// active document window (view, document, child frame) -> main frame ->
// application. The menu bar is the frame's own menu while no document window
// is active and the active window's template menu otherwise. Update handlers
// run for a popup when it opens (OnInitMenuPopup), for toolbar buttons and
// status panes on idle, and at once with UpdateCommandUI.
class CMDIFrameWnd : public QMainWindow, public CFrameWnd {
    Q_OBJECT
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Title (string), menu, accelerators and icon of the resource id, then
    // OnCreate; false when OnCreate fails. Becomes the application's main
    // window when it has none.
    bool LoadFrame(UINT resourceId);
    // Builds bars and restores state; -1 fails the creation.
    virtual int OnCreate();

    QMdiArea* GetMDIClient() const { return m_pMDIClient; }
    CMDIChildWnd* MDIGetActive() const { return m_pActiveChild; }
    void MDIActivate(CMDIChildWnd* child);
    void MDINext();
    // Window > Cascade: the windows overlapped from the top left, each cut to
    // fit the workspace.
    void MDICascade();
    // Window > Arrange Icons: the minimised windows along the bottom of the workspace.
    void MDIIconArrange();
    void OnChildDestroyed(CMDIChildWnd* child);

    CView* GetActiveView() const override;
    void ActivateFrame() override;
    void OnUpdateFrameTitle() override;
    const QString& GetTitle() const { return m_strTitle; }
    bool IsIconic() const { return isMinimized(); }

    // The menu bar shown now, and the frame's own one.
    CMenu GetMenu() const { return m_hMenuShown; }
    CMenu GetDefaultMenu() const { return m_hMenuDefault; }
    // A popup is about to open (index: its place in the menu bar, -1 for a
    // nested one). By default runs the update handlers of its items and fills
    // the window list.
    virtual void OnInitMenuPopup(CMenu popup, int index, bool sysMenu);

    // Idle processing: toolbar buttons and status panes.
    void OnIdleUpdateCmdUI();
    // The same, at once (after a command changed what is enabled).
    void UpdateCommandUI() { OnIdleUpdateCmdUI(); }

    // Control bars by id: toolbar 59392, status bar 59393, docking bars.
    void RegisterControlBar(QWidget* bar, UINT id);
    QWidget* GetControlBar(UINT id) const;
    void ShowControlBar(QWidget* bar, bool show, bool delay = false);
    CStatusBar* GetStatusBar() const;
    void DockControlBar(QDockWidget* bar, Qt::DockWidgetArea area);
    // Visibility, docking and floating places of the bars, in the profile.
    void SaveBarState(const QString& profileName) const;
    void LoadBarState(const QString& profileName);

    void SetMessageText(const QString& text);
    QString GetMessageText() const;

    bool GetWindowPlacement(WINDOWPLACEMENT& placement) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT& placement);

    // Files dropped on the window open as documents.
    void DragAcceptFiles(bool accept = true);

    // Closes every document when all agree to close, then the window.
    void OnClose() override;
    // Closes the documents and deletes the window (after this event).
    bool DestroyWindow() override;

    bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

    // The key table in force; a key in it sends its command instead of
    // reaching the focused control.
    bool TranslateAccelerator(const QKeyCombination& key);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QString m_strTitle;

private:
    void SetActiveChild(CMDIChildWnd* child);
    void ShowMenu(CMenu menu);
    void FillWindowList(CMenu popup);
    void OnBarCheck(UINT id);

    QMdiArea* m_pMDIClient = nullptr;
    CMDIChildWnd* m_pActiveChild = nullptr;
    CMenu m_hMenuDefault;
    CMenu m_hMenuShown;
    UINT m_nIDResource = 0;
    std::map<UINT, QPointer<QWidget>> m_controlBars;
    QObject* m_pKeyFilter = nullptr;
    bool m_bDestroying = false;
};

// The key of an event as the accelerator table names it: Ctrl+Break, which
// X reports as an unnamed key, reads as Ctrl+Pause.
QKeyCombination AcceleratorKey(const QKeyEvent& event);

#endif
