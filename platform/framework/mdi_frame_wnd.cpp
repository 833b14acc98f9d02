/*
 * Implements the main window that holds the MDI area of document windows. It tracks the active
 * child, and each change of child swaps the menu bar to that child's shared menu, updates the
 * caption, and tells the old and new views about activation. Commands go to the active child
 * first, then to the frame itself, then to the application. An application-wide event filter turns
 * keys into accelerator commands and schedules idle updates after input. The frame also maintains
 * the Window menu's list, the registered control bars and their saved layout, the status message
 * pane, window placement, and opening of dropped files. m_bDestroying stops activation and title
 * work during teardown.
 */
#include "platform/framework/mdi_frame_wnd.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/control_bars.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/resources.h"
#include "platform/framework/string_table.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/system/lock_keys.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTimer>

namespace {

// This is the number of window-list command ids, so the Window menu lists at most 100 windows.
constexpr UINT kWindowListSize = 100;
// Items added by FillWindowList are tagged with this property so the next fill can remove them.
const char* const kWindowListProperty = "qv_window_list";

// Keys of the accelerator table and the events after which idle updates run.
class FrameKeyFilter : public QObject {
public:
    explicit FrameKeyFilter(CMDIFrameWnd* frame) : QObject(frame), m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Returning true consumes the key, so a key that matches an accelerator never reaches
            // the focused widget.
            if (widget && belongsToFrame(widget))
                return m_frame->TranslateAccelerator(AcceleratorKey(*static_cast<QKeyEvent*>(event)));
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            // Toolbar and status panes are refreshed after input that may have changed their
            // state.
            AfxScheduleIdle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Keys typed in the frame or in one of its floating bars, not in menus or dialogs.
    bool belongsToFrame(QWidget* widget) const {
        QWidget* window = widget->window();
        if (window == m_frame)
            return true;
        auto* dock = qobject_cast<QDockWidget*>(window);
        // A floating dock widget is its own window, so its parent is checked instead. A docked bar
        // already has the frame as its window.
        return dock && dock->parentWidget() == m_frame;
    }

    CMDIFrameWnd* m_frame;
};

} // namespace

QKeyCombination AcceleratorKey(const QKeyEvent& event) {
    // X turns Pause with Ctrl into the Break keysym, which Qt passes on as no key at all.
    constexpr quint32 kXBreakKeysym = 0xff6b;
    if ((event.key() == 0 || event.key() == Qt::Key_unknown) && event.nativeVirtualKey() == kXBreakKeysym)
        return QKeyCombination(event.modifiers(), Qt::Key_Pause);
    // All other keys are passed through unchanged.
    return event.keyCombination();
}

CMDIFrameWnd::CMDIFrameWnd() : CFrameWnd(this) {
    m_pMDIClient = new QMdiArea(this);
    m_pMDIClient->setObjectName(QStringLiteral("MDIClient"));
    // A window larger than the workspace, or moved partly out of it, stays in reach.
    m_pMDIClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMDIClient->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMDIClient);
    // A null or foreign subwindow fails the cast, and the current active child is kept.
    connect(m_pMDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // Qt reports no active window while another top-level window has the
        // focus; the document window stays the active one then.
        if (auto* child = dynamic_cast<CMDIChildWnd*>(w))
            SetActiveChild(child);
    });

    MapCommand(ID_VIEW_TOOLBAR, [this] { OnBarCheck(ID_VIEW_TOOLBAR); });
    MapCommand(ID_VIEW_STATUS_BAR, [this] { OnBarCheck(ID_VIEW_STATUS_BAR); });
    MapUpdateRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) {
        // Bars that were never registered show as disabled. A checked bar is one that is visible
        // now.
        QWidget* bar = GetControlBar(ui->m_nID);
        ui->Enable(bar != nullptr);
        ui->SetCheck(bar && bar->isVisible());
    });
    MapCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { m_pMDIClient->tileSubWindows(); });
    MapCommand(ID_WINDOW_ARRANGE, [this] { MDIIconArrange(); });
    MapUpdateRange(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_HORZ,
                   [this](CCmdUI* ui) { ui->Enable(m_pActiveChild); });
    MapCommandRange(ID_WINDOW_LIST_FIRST, ID_WINDOW_LIST_FIRST + kWindowListSize - 1, [this](UINT id) {
        const auto windows = m_pMDIClient->subWindowList();
        // Ids past the current number of windows do nothing.
        if (id - ID_WINDOW_LIST_FIRST < UINT(windows.size()))
            MDIActivate(dynamic_cast<CMDIChildWnd*>(windows.at(id - ID_WINDOW_LIST_FIRST)));
    });
    MapUpdateRange(ID_WINDOW_LIST_FIRST, ID_WINDOW_LIST_FIRST + kWindowListSize - 1, [this](CCmdUI* ui) {
        const auto windows = m_pMDIClient->subWindowList();
        const UINT n = ui->m_nID - ID_WINDOW_LIST_FIRST;
        ui->SetCheck(n < UINT(windows.size()) && windows.at(n) == m_pActiveChild);
    });
    // The lock-key panes show their text while the key is on.
    MapUpdateRange(ID_INDICATOR_CAPS, ID_INDICATOR_NUM, [](CCmdUI* ui) {
        // When the lock-key state cannot be read, both panes stay disabled.
        const std::optional<LockKeyState> locks = QueryLockKeys();
        const bool on = locks && (ui->m_nID == ID_INDICATOR_CAPS ? locks->capsLock : locks->numLock);
        ui->Enable(on);
        if (on)
            ui->SetText(AfxLoadString(ui->m_nID));
    });
}

CMDIFrameWnd::~CMDIFrameWnd() {
    // Setting this first keeps SetActiveChild and title updates from running while the children
    // are torn down.
    m_bDestroying = true;
    CWinApp* app = AfxGetApp();
    // A main frame deleted without DestroyWindow still closes the documents and detaches from the
    // application here.
    if (app && app->m_pMainWnd == this) {
        app->CloseAllDocuments();
        app->m_pMainWnd = nullptr;
        AfxSetMenuSink({});
    }
    // Document windows go while the frame they report to is whole.
    const auto windows = m_pMDIClient->subWindowList();
    // Each child's destructor calls OnChildDestroyed, which only clears the active pointer now.
    for (QMdiSubWindow* w : windows)
        delete w;
    // The bar is cleared before the default menu is destroyed, because both hold the same actions.
    menuBar()->clear();
    m_hMenuDefault.DestroyMenu();
}

bool CMDIFrameWnd::LoadFrame(UINT resourceId) {
    m_nIDResource = resourceId;
    m_strTitle = AfxLoadString(resourceId);
    setWindowTitle(m_strTitle);
    const QIcon icon = AfxFindIcon(resourceId);
    if (!icon.isNull())
        setWindowIcon(icon);
    if (!AfxFindMenu(resourceId).empty())
        m_hMenuDefault = CMenu::CreateFromTable(AfxFindMenu(resourceId));

    CWinApp* app = AfxGetApp();
    // The first frame loaded becomes the application's main window. Only the main window receives
    // menu commands and popup notifications.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = this;
    if (app && app->m_pMainWnd == this) {
        AfxSetMenuSink({[this](UINT id) { OnCommand(id); },
                        [this](QMenu* popup) {
                            CMenu menu(popup);
                            OnInitMenuPopup(menu, m_hMenuShown.FindPopup(menu), false);
                        },
                        [this](QMenu*) { SetMessageText(GetMessageText()); }});
    }
    m_pKeyFilter = new FrameKeyFilter(this);
    // The filter is installed on the whole application so it sees keys for every widget.
    // belongsToFrame then narrows them to this frame's own windows.
    if (QCoreApplication* qapp = QCoreApplication::instance())
        qapp->installEventFilter(m_pKeyFilter);

    ShowMenu(m_hMenuDefault);
    // Returning -1 from OnCreate makes the load fail, before the idle message is set.
    if (OnCreate() == -1)
        return false;
    SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
    return true;
}

int CMDIFrameWnd::OnCreate() {
    return 0;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child) {
    if (!child)
        return;
    m_pMDIClient->setActiveSubWindow(child);
    // SetActiveChild returns at once for a child that is already active, so this call and the
    // subWindowActivated signal do the work only once.
    SetActiveChild(child);
}

void CMDIFrameWnd::MDINext() {
    const auto windows = m_pMDIClient->subWindowList();
    if (windows.isEmpty())
        return;
    const qsizetype current = windows.indexOf(m_pActiveChild);
    // For example, with three windows and the third active, (2+1)%3 selects the first. With none
    // active, indexOf gives -1, so the first window is chosen.
    MDIActivate(dynamic_cast<CMDIChildWnd*>(windows.at((current + 1) % windows.size())));
}

void CMDIFrameWnd::MDICascade() {
    m_pMDIClient->cascadeSubWindows();
    // Qt gives each window the size it asks for; cut to the workspace, every
    // cascaded window shows its title bar and its lower right corner.
    const QSize area = m_pMDIClient->viewport()->size();
    for (QMdiSubWindow* w : m_pMDIClient->subWindowList()) {
        if (w->isMinimized() || w->isMaximized() || !w->isVisible())
            continue;
        const QSize room(area.width() - w->x(), area.height() - w->y());
        // For example, in an 800x600 workspace a 900x500 window at (40,60) has room of 760x540 and
        // becomes 760x500. It is never made smaller than its minimum size hint.
        w->resize(w->size().boundedTo(room).expandedTo(w->minimumSizeHint()));
    }
}

void CMDIFrameWnd::MDIIconArrange() {
    // Minimised windows in rows along the bottom of the workspace, left to
    // right, in the order the windows were made; further rows go upwards.
    const QSize area = m_pMDIClient->viewport()->size();
    int x = 0;
    int bottom = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow* w : m_pMDIClient->subWindowList()) {
        if (!w->isMinimized() || !w->isVisible())
            continue;
        const QSize size = w->size();
        // The x > 0 check puts at least one window in each row, even one wider than the area. For
        // example, 160-pixel windows in a 300-wide area go one per row, with their tops at 570,
        // 540 and so on for 30-pixel-high windows in a 600-high area.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void CMDIFrameWnd::OnChildDestroyed(CMDIChildWnd* child) {
    // Losing a window that is not active changes nothing.
    if (m_pActiveChild != child)
        return;
    if (m_bDestroying) {
        m_pActiveChild = nullptr;
        return;
    }
    CMDIChildWnd* next = nullptr;
    // History order puts the most recently activated window last, so the reverse walk finds the
    // one used before this child.
    const auto history = m_pMDIClient->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend() && !next; ++it)
        if (*it != child)
            next = dynamic_cast<CMDIChildWnd*>(*it);
    // The dying child stays the active one until the next takes over, so that
    // the change (menus, titles, view activation) happens once.
    if (next)
        MDIActivate(next);
    else
        SetActiveChild(nullptr);
}

void CMDIFrameWnd::SetActiveChild(CMDIChildWnd* child) {
    if (child == m_pActiveChild || m_bDestroying)
        return;
    // The old view is read before the pointer changes. The old view is told first, then the new
    // one, and each learns about the other.
    CView* oldView = m_pActiveChild ? m_pActiveChild->GetActiveView() : nullptr;
    m_pActiveChild = child;
    CView* newView = child ? child->GetActiveView() : nullptr;
    if (oldView)
        oldView->OnActivateView(false, newView, oldView);
    if (newView)
        newView->OnActivateView(true, newView, oldView);
    CMenu shared = m_pActiveChild ? m_pActiveChild->GetSharedMenu() : CMenu();
    // A child with no shared menu gets the frame's default menu.
    ShowMenu(shared.IsNull() ? m_hMenuDefault : shared);
    OnUpdateFrameTitle();
    AfxScheduleIdle();
}

void CMDIFrameWnd::ShowMenu(CMenu menu) {
    // A repeat of the same menu is skipped unless the bar is empty, for example after the
    // destructor cleared it.
    if (menu == m_hMenuShown && !menuBar()->actions().isEmpty())
        return;
    m_hMenuShown = menu;
    menuBar()->clear();
    if (QMenu* root = menu.GetSafeHmenu())
        for (QAction* a : root->actions())
            menuBar()->addAction(a);
}

CView* CMDIFrameWnd::GetActiveView() const {
    return m_pActiveChild ? m_pActiveChild->GetActiveView() : nullptr;
}

void CMDIFrameWnd::ActivateFrame() {
    show();
    raise();
    activateWindow();
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
    if (m_bDestroying)
        return;
    QString title = m_strTitle;
    // A maximised window's title goes in brackets: the MDI area adds it in that form unless it is there.
    if (m_pActiveChild && m_pActiveChild->isMaximized())
        title += QStringLiteral(" - [") + m_pActiveChild->windowTitle() + QLatin1Char(']');
    else if (m_pActiveChild && m_pActiveChild->GetActiveDocument())
        title += QStringLiteral(" - ") + m_pActiveChild->windowTitle();
    setWindowTitle(title);
}

void CMDIFrameWnd::OnInitMenuPopup(CMenu popup, int, bool sysMenu) {
    if (sysMenu)
        return;
    // A popup that holds the Cascade item is treated as the Window menu, and its list is rebuilt
    // each time it opens.
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        if (popup.GetMenuItemID(i) == ID_WINDOW_CASCADE) {
            FillWindowList(popup);
            break;
        }
    }
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        const UINT id = popup.GetMenuItemID(i);
        // Id 0 marks separators and -1 marks submenus. Neither has an update handler.
        if (id == 0 || id == UINT(-1))
            continue;
        CMenuCmdUI ui(popup, i);
        ui.DoUpdate(this, true);
        // The recent-file handler may have replaced its items: go on after them.
        if (id == ID_FILE_MRU_FILE1)
            while (i + 1 < popup.GetMenuItemCount() && popup.GetMenuItemID(i + 1) > ID_FILE_MRU_FILE1 &&
                   popup.GetMenuItemID(i + 1) <= ID_FILE_MRU_LAST)
                ++i;
    }
}

void CMDIFrameWnd::FillWindowList(CMenu popup) {
    // Items are deleted backwards so that removing one does not shift the items still to be
    // checked.
    for (int i = popup.GetMenuItemCount() - 1; i >= 0; --i)
        if (popup.GetItem(i)->property(kWindowListProperty).toBool())
            popup.DeleteMenu(i);
    const auto windows = m_pMDIClient->subWindowList();
    if (windows.isEmpty())
        return;
    popup.AppendSeparator();
    // The separator is tagged too, so it is removed along with the list.
    popup.GetItem(popup.GetMenuItemCount() - 1)->setProperty(kWindowListProperty, true);
    for (qsizetype n = 0; n < windows.size() && n < qsizetype(kWindowListSize); ++n) {
        // The items read "&1 Doc", "&2 ...", so the digit works as the menu key. Each item's id
        // selects its window through the window-list command range.
        QAction* item = popup.AppendMenu(ID_WINDOW_LIST_FIRST + UINT(n),
                                         QStringLiteral("&%1 %2").arg(n + 1).arg(windows[n]->windowTitle()));
        item->setProperty(kWindowListProperty, true);
    }
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    if (m_bDestroying)
        return;
    for (auto& [id, bar] : m_controlBars) {
        // Only toolbars and status bars are updated. A null entry or a bar of another type fails
        // both casts.
        if (auto* toolbar = qobject_cast<CToolBar*>(bar.data()))
            toolbar->OnUpdateCmdUI(this);
        else if (auto* status = qobject_cast<CStatusBar*>(bar.data()))
            status->OnUpdateCmdUI(this);
    }
}

void CMDIFrameWnd::RegisterControlBar(QWidget* bar, UINT id) {
    // Registering an id again replaces the bar stored for it.
    m_controlBars[id] = bar;
}

QWidget* CMDIFrameWnd::GetControlBar(UINT id) const {
    auto it = m_controlBars.find(id);
    return it == m_controlBars.end() ? nullptr : it->second.data();
}

void CMDIFrameWnd::ShowControlBar(QWidget* bar, bool show, bool delay) {
    if (!bar)
        return;
    if (delay)
        QTimer::singleShot(0, bar, [bar, show] { bar->setVisible(show); });
    else
        bar->setVisible(show);
}

CStatusBar* CMDIFrameWnd::GetStatusBar() const {
    return qobject_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
}

void CMDIFrameWnd::DockControlBar(QDockWidget* bar, Qt::DockWidgetArea area) {
    bar->setFloating(false);
    addDockWidget(area, bar);
}

void CMDIFrameWnd::OnBarCheck(UINT id) {
    if (QWidget* bar = GetControlBar(id))
        ShowControlBar(bar, !bar->isVisible());
}

void CMDIFrameWnd::SaveBarState(const QString& profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const QString section = profileName + QStringLiteral("-Summary");
    // The layout and the status bar flag are kept in one "<profile>-Summary" section.
    app->WriteProfileBinary(section, QStringLiteral("Layout"), saveState());
    if (QWidget* status = GetControlBar(AFX_IDW_STATUS_BAR))
        app->WriteProfileInt(section, QStringLiteral("StatusBar"), status->isVisible() ? 1 : 0);
}

void CMDIFrameWnd::LoadBarState(const QString& profileName) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const QString section = profileName + QStringLiteral("-Summary");
    QByteArray layout;
    // A missing layout leaves the current one in place. The status bar defaults to visible (1)
    // when no entry is stored.
    if (app->GetProfileBinary(section, QStringLiteral("Layout"), layout))
        restoreState(layout);
    if (QWidget* status = GetControlBar(AFX_IDW_STATUS_BAR))
        status->setVisible(app->GetProfileInt(section, QStringLiteral("StatusBar"), 1) != 0);
}

void CMDIFrameWnd::SetMessageText(const QString& text) {
    if (CStatusBar* status = GetStatusBar()) {
        // The message pane is the pane with id ID_SEPARATOR. Without it, nothing is shown.
        const int pane = status->CommandToIndex(ID_SEPARATOR);
        if (pane >= 0)
            status->SetPaneText(pane, text);
    }
}

QString CMDIFrameWnd::GetMessageText() const {
    CStatusBar* status = GetStatusBar();
    return status ? status->GetPaneText(status->CommandToIndex(ID_SEPARATOR)) : QString();
}

bool CMDIFrameWnd::GetWindowPlacement(WINDOWPLACEMENT& placement) const {
    // A maximised or minimised window reports its normal geometry, so restoring goes back to the
    // size it had.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.flags =
        isMinimized() && windowState().testFlag(Qt::WindowMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    placement.showCmd = isMinimized() ? SW_SHOWMINIMIZED : isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    placement.left = normal.left();
    placement.top = normal.top();
    // For example, left 100 with width 800 gives right 900. SetWindowPlacement recovers the width
    // as right minus left, so the placement round-trips.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return normal.isValid();
}

bool CMDIFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
    const QRect normal(placement.left, placement.top, placement.right - placement.left,
                       placement.bottom - placement.top);
    if (!normal.isValid())
        return false;
    // The state is reset first so the geometry applies to the normal window, and maximise or
    // minimise are applied after it.
    setWindowState(Qt::WindowNoState);
    setGeometry(normal);
    if (placement.showCmd == SW_SHOWMAXIMIZED)
        setWindowState(Qt::WindowMaximized);
    else if (placement.showCmd == SW_SHOWMINIMIZED)
        setWindowState(Qt::WindowMinimized);
    return true;
}

void CMDIFrameWnd::DragAcceptFiles(bool accept) {
    setAcceptDrops(accept);
}

void CMDIFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    // Only the main window asks to save. If a document is cancelled, the window stays open.
    if (app && app->m_pMainWnd == this && !app->SaveAllModified())
        return;
    DestroyWindow();
}

bool CMDIFrameWnd::DestroyWindow() {
    // A second call returns false and does nothing.
    if (m_bDestroying)
        return false;
    CWinApp* app = AfxGetApp();
    const bool isMain = app && app->m_pMainWnd == this;
    // Documents are closed while m_bDestroying is still false, so each closing window still passes
    // activation on to the next one.
    if (isMain)
        app->CloseAllDocuments();
    m_bDestroying = true;
    hide();
    if (isMain) {
        app->m_pMainWnd = nullptr;
        AfxSetMenuSink({});
        app->OnMainWindowDestroyed();
    }
    // Deletion waits for the event loop. By then m_pMainWnd has been cleared, so the destructor
    // does not close the documents again.
    deleteLater();
    return true;
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(id, code, ui))
        return true;
    if (DispatchOwn(id, code, ui))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, ui);
}

bool CMDIFrameWnd::TranslateAccelerator(const QKeyCombination& key) {
    // Only Shift, Ctrl, Alt and Meta are compared. Other modifiers, such as the keypad one, are
    // dropped, so those keys match the plain table entries.
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                                  Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, key.key());
    for (const AccelEntry& entry : AfxFindAccelerators(m_nIDResource)) {
        // The first matching entry in the table wins.
        if (entry.key == pressed) {
            OnCommand(entry.id);
            return true;
        }
    }
    return false;
}

bool CMDIFrameWnd::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Prompts show while an item is highlighted; the message pane comes back after.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (CStatusBar* status = GetStatusBar())
            status->showMessage(tip.isEmpty() ? GetMessageText() : tip);
        // The status tip event is consumed here and not passed to the base class.
        return true;
    }
    return QMainWindow::event(event);
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event) {
    // A window on its way out agrees; any other close goes through OnClose and its questions.
    if (m_bDestroying) {
        event->accept();
        return;
    }
    event->ignore();
    PostClose();
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMDIFrameWnd::dropEvent(QDropEvent* event) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            app->OpenDocumentFile(url.toLocalFile());
    event->acceptProposedAction();
}
