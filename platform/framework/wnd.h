#ifndef QV_PLATFORM_FRAMEWORK_WND_H
#define QV_PLATFORM_FRAMEWORK_WND_H

#include "platform/framework/cmd_target.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class CFrameWnd;

// A window's handle: a number that other threads may keep, test and post to;
// it never names another window once its own is gone. 0 is no window.
using HWND = std::uintptr_t;
class QTimer;
class QWidget;

// What every window of the framework adds to its Qt widget: a control id,
// numeric messages (posted or sent, from any thread), timers by id, and
// command dispatch. A class derives from a Qt widget first and CWnd second,
// and passes itself: class CMyBar : public QWidget, public CWnd {...}
class CWnd : public CCmdTarget {
public:
    explicit CWnd(QWidget* self);
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    QWidget* GetSafeHwnd() const { return m_pSelf; }
    HWND GetSafeHandle() const { return m_hWnd; }
    static CWnd* FromHandle(const QWidget* widget);

    UINT GetDlgCtrlID() const;
    void SetDlgCtrlID(UINT id);
    QWidget* GetDlgItem(UINT id) const;
    QString GetWindowText() const;
    void SetWindowText(const QString& text);
    QString GetDlgItemText(UINT id) const;
    void SetDlgItemText(UINT id, const QString& text);

    // An empty caption is the application's name.
    int MessageBox(const QString& text, const QString& caption = QString(), UINT type = MB_OK);

    // Queued to the window's thread; dropped if the window is gone by then.
    // Another thread that may outlive the window posts by handle instead.
    void PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handled before it returns; from another thread it waits for the window's thread.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // WM_COMMAND runs OnCommand, WM_TIMER OnTimer, WM_CLOSE OnClose; other
    // messages go to the handlers given with MapMessage (0 without one).
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Timers fire OnTimer on the window's thread; they may be set and killed from any thread.
    void SetTimer(UINT id, int milliseconds);
    void KillTimer(UINT id);
    bool HasTimer(UINT id) const;
    virtual void OnTimer(UINT id);

    virtual void OnClose();
    // Runs OnClose after the current event, so that it may delete the window.
    void PostClose();

    // A command from a menu, key, button or posted WM_COMMAND: skipped when an
    // update handler disables it, else routed with OnCmdMsg. True when handled.
    virtual bool OnCommand(UINT id);

    CFrameWnd* GetParentFrame() const;

protected:
    void MapMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler);

private:
    QWidget* m_pSelf;
    HWND m_hWnd;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messages;
    std::map<UINT, QPointer<QTimer>> m_timers;
};

// Thread-safe messaging by handle: false (or 0) when the window is gone. A
// message sent from another thread waits for the window's thread; it returns
// 0 without waiting further if the window goes before handling it.
bool AfxPostMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT AfxSendMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool AfxIsWindow(HWND window);
// Starts or stops a window's timer from any thread; false when the window is gone.
bool AfxSetTimer(HWND window, UINT id, int milliseconds);
bool AfxKillTimer(HWND window, UINT id);

#endif
