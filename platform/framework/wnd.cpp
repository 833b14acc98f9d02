/*
 * Gives each CWnd a numeric handle in a process-wide table guarded by one mutex. Other threads can
 * then test, post to, send to and set timers on a window by handle instead of holding a pointer.
 * The constructor registers the window and the destructor removes it, so a lookup finds nothing
 * once the window is gone. Messages reach WindowProc either directly on the widget's thread or
 * through queued Qt calls. Posted messages, commands and timer ticks end by requesting an idle
 * pass with AfxScheduleIdle.
 */
#include "platform/framework/wnd.h"

#include "platform/framework/controls.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Handles count up from 1 and the counter only grows, so 0 never names a window and a stale handle
// does not match a later window.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<HWND, CWnd*> windows;
    HWND next = 1;
};

HandleTable& handles() {
    // A function-local static, so it is built on first use, and C++ makes that construction
    // thread-safe.
    static HandleTable table;
    return table;
}

} // namespace

CWnd::CWnd(QWidget* self) : m_pSelf(self) {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    m_hWnd = table.next++;
    table.windows.emplace(m_hWnd, this);
}

// Once the entry is erased, every handle function returns false or 0 for this window.
CWnd::~CWnd() {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    table.windows.erase(m_hWnd);
}

bool AfxIsWindow(HWND window) {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    return table.windows.count(window) != 0;
}

namespace {

// Runs fn on the window under the table's lock, so that the window cannot go
// meanwhile; from another thread fn only queues work for the window's thread.
template <class Fn> bool withWindow(HWND window, Fn fn) {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    auto it = table.windows.find(window);
    if (it == table.windows.end())
        return false;
    fn(*it->second);
    return true;
}

} // namespace

bool AfxPostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return withWindow(window, [&](CWnd& w) { w.PostMessage(msg, wParam, lParam); });
}

bool AfxSetTimer(HWND window, UINT id, int milliseconds) {
    return withWindow(window, [&](CWnd& w) { w.SetTimer(id, milliseconds); });
}

bool AfxKillTimer(HWND window, UINT id) {
    return withWindow(window, [&](CWnd& w) { w.KillTimer(id); });
}

// On the window's own thread, the lock is released before WindowProc runs, so the handler can use
// the handle functions without deadlocking on the non-recursive mutex. From another thread, the
// call is queued to the widget and the sender blocks on the semaphore.
LRESULT AfxSendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    struct Reply {
        QSemaphore done;
        LRESULT result = 0;
    };
    // Releases the sender when the call has run, or when it is dropped with its window.
    struct Release {
        std::shared_ptr<Reply> reply;
        ~Release() { reply->done.release(); }
    };
    auto reply = std::make_shared<Reply>();
    {
        HandleTable& table = handles();
        std::unique_lock lock(table.mutex);
        auto it = table.windows.find(window);
        if (it == table.windows.end())
            return 0;
        CWnd* target = it->second;
        if (QThread::currentThread() == target->GetSafeHwnd()->thread()) {
            lock.unlock();
            return target->WindowProc(msg, wParam, lParam);
        }
        // The local copy ends with this block, so the queued lambda holds the last reference. Its
        // Release runs when the lambda is destroyed, whether after running or when Qt discards it
        // with the widget, so the sender is always woken.
        auto release = std::make_shared<Release>();
        release->reply = reply;
        QMetaObject::invokeMethod(
            target->GetSafeHwnd(),
            [release, window, msg, wParam, lParam] {
                // The window is looked up again because it may be gone by the time the call runs;
                // the result then stays 0.
                CWnd* w = nullptr;
                {
                    HandleTable& t = handles();
                    std::lock_guard inner(t.mutex);
                    auto found = t.windows.find(window);
                    w = found == t.windows.end() ? nullptr : found->second;
                }
                if (w)
                    release->reply->result = w->WindowProc(msg, wParam, lParam);
            },
            Qt::QueuedConnection);
    }
    reply->done.acquire();
    return reply->result;
}

// Works because framework windows derive from both QWidget and CWnd; any other widget gives null.
CWnd* CWnd::FromHandle(const QWidget* widget) {
    return dynamic_cast<CWnd*>(const_cast<QWidget*>(widget));
}

UINT CWnd::GetDlgCtrlID() const {
    return ControlIdOf(m_pSelf);
}
void CWnd::SetDlgCtrlID(UINT id) {
    SetControlId(m_pSelf, id);
}
QWidget* CWnd::GetDlgItem(UINT id) const {
    return FindControl(m_pSelf, id);
}
QString CWnd::GetWindowText() const {
    return WindowText(m_pSelf);
}
void CWnd::SetWindowText(const QString& text) {
    ::SetWindowText(m_pSelf, text);
}
QString CWnd::GetDlgItemText(UINT id) const {
    return WindowText(GetDlgItem(id));
}
void CWnd::SetDlgItemText(UINT id, const QString& text) {
    ::SetWindowText(GetDlgItem(id), text);
}

int CWnd::MessageBox(const QString& text, const QString& caption, UINT type) {
    return AfxShowMessageBox(m_pSelf, text, caption, type);
}

// The widget is the call's context, so Qt discards the queued call if the widget is destroyed
// first, and the captured this is not used.
void CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    QMetaObject::invokeMethod(
        m_pSelf,
        [this, msg, wParam, lParam] {
            WindowProc(msg, wParam, lParam);
            AfxScheduleIdle();
        },
        Qt::QueuedConnection);
}

// The blocking queued call waits for the widget's thread, which keeps the captured references
// valid. It deadlocks if that thread is itself waiting on this one.
LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (QThread::currentThread() == m_pSelf->thread())
        return WindowProc(msg, wParam, lParam);
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        m_pSelf, [&] { result = WindowProc(msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        // Only the low 16 bits carry the command id: a wParam of 0x0001E100 gives 0xE100.
        return OnCommand(UINT(wParam & 0xFFFF)) ? 1 : 0;
    case WM_TIMER:
        OnTimer(UINT(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        break;
    }
    auto it = m_messages.find(msg);
    if (it == m_messages.end())
        return 0;
    // The handler is copied before the call, so a handler that remaps its own message does not
    // destroy the function that is running.
    auto handler = it->second;
    return handler(wParam, lParam);
}

void CWnd::MapMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    m_messages[msg] = std::move(handler);
}

// Off the widget's thread, the call re-queues itself onto that thread, where the timer lives. Each
// id gets one timer parented to the widget, and setting an id again restarts that timer with the
// new interval.
void CWnd::SetTimer(UINT id, int milliseconds) {
    if (QThread::currentThread() != m_pSelf->thread()) {
        QMetaObject::invokeMethod(
            m_pSelf, [this, id, milliseconds] { SetTimer(id, milliseconds); }, Qt::QueuedConnection);
        return;
    }
    QPointer<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(m_pSelf);
        QObject::connect(timer, &QTimer::timeout, m_pSelf, [this, id] {
            OnTimer(id);
            AfxScheduleIdle();
        });
    }
    timer->start(milliseconds);
}

void CWnd::KillTimer(UINT id) {
    if (QThread::currentThread() != m_pSelf->thread()) {
        QMetaObject::invokeMethod(
            m_pSelf, [this, id] { KillTimer(id); }, Qt::QueuedConnection);
        return;
    }
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // The QPointer is null if the timer has already gone with its widget; deleting null does
    // nothing.
    delete it->second.data();
    m_timers.erase(it);
}

bool CWnd::HasTimer(UINT id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second && it->second->isActive();
}

void CWnd::OnTimer(UINT) {}
void CWnd::OnClose() {}

// The callback's context is the application, so the QPointer check keeps OnClose from running on a
// widget destroyed before the timer fires.
void CWnd::PostClose() {
    QPointer<QWidget> self(m_pSelf);
    QTimer::singleShot(0, QCoreApplication::instance(), [self, this] {
        if (self)
            OnClose();
    });
}

// The update pass comes first, using a CTestCmdUI; the result then comes from the execute pass.
bool CWnd::OnCommand(UINT id) {
    CTestCmdUI state(id);
    OnCmdMsg(id, CmdCode::Update, &state);
    if (!state.m_bEnabled)
        return true; // a disabled command is swallowed, never run
    const bool handled = OnCmdMsg(id, CmdCode::Execute, nullptr);
    AfxScheduleIdle();
    return handled;
}

// The search starts at the parent, so a frame never finds itself, and it returns the nearest
// CFrameWnd ancestor.
CFrameWnd* CWnd::GetParentFrame() const {
    for (QWidget* w = m_pSelf->parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}
