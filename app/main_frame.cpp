/*
 * Builds the main window: an MDI workspace for document windows, menus and a toolbar made from the
 * command table, a status bar with caret and lock-key panes, and the output log dock. Every
 * command runs through Run, which builds a CommandContext from the active document window, checks
 * the command's enabled test and then refreshes all actions; popups, the clipboard and bar
 * visibility also trigger that refresh. SetActiveChild is where the active window changes,
 * switching between the main and document menu bars. Closing asks every build to stop, then each
 * document to save, and only then saves settings and deletes the frame.
 */
#include "app/main_frame.h"

#include "app/child_frame.h"
#include "app/fractal_app.h"
#include "app/fractal_bitmap_view.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "app/options_sheet.h"
#include "platform/modal/prompts.h"
#include "platform/system/lock_keys.h"
#include "script/build_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QDir>
#include <QUrl>

namespace {

constexpr int kWindowListSize = 100;
constexpr int kToolBarImageSize = 16;
// Dynamic properties that mark generated menu items, so each refill can delete the previous ones.
const char* const kWindowListProperty = "qv_window_list";
const char* const kRecentFileProperty = "qv_recent_file";

// X turns Pause with Ctrl into the Break keysym, which Qt passes on as no key at all.
bool IsCtrlBreak(const QKeyEvent& event) {
    constexpr quint32 kXBreakKeysym = 0xff6b;
    return (event.key() == 0 || event.key() == Qt::Key_unknown) && event.nativeVirtualKey() == kXBreakKeysym &&
           (event.modifiers() & Qt::ControlModifier);
}

} // namespace

CMainFrame::CMainFrame() {
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(QIcon(QStringLiteral(":/res/quorvane.png")));
    // Dropped local files open as documents; see dropEvent.
    setAcceptDrops(true);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    // A window larger than the workspace, or moved partly out of it, stays in reach.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // Qt reports no active window while another top-level window has the focus; the document
        // window stays the active one then.
        if (auto* child = qobject_cast<CChildFrame*>(w))
            SetActiveChild(child);
    });

    // Actions must exist before menus and toolbar, which look them up by command id.
    CreateActions();
    // Two menu bars from one layout: the main one leaves out document-only popups and items.
    CreateMenus(m_mainMenu, false);
    CreateMenus(m_documentMenu, true);
    CreateBars();
    ShowMenuBar(m_mainMenu);

    // Runs while a build is in progress; OnStatusTimer stops it once the active document is not
    // building.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(kStatusPeriodMs);
    connect(m_statusTimer, &QTimer::timeout, this, &CMainFrame::OnStatusTimer);
    // Ctrl+Break in X, and the lock keys' panes.
    qApp->installEventFilter(this);
    // Paste follows the clipboard.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateActions);

    // Runs after the menus exist, so the translated texts reach every popup and action.
    RetranslateMenus();
    LoadSettings();
    SetMessageText(QStringLiteral("Ready"));
    UpdateActions();
}

CMainFrame::~CMainFrame() {
    // Set first, so UpdateActions, SetActiveChild and the title update do nothing while windows go
    // away.
    m_closing = true;
    qApp->removeEventFilter(this);
    if (CFractalApp* app = TheApp()) {
        app->CloseAllDocuments();
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
    }
    // Document windows go while the frame they report to is whole.
    const auto windows = m_area->subWindowList();
    for (QMdiSubWindow* w : windows)
        delete w;
    // Deleting the log bar gives std::cout and std::cerr their previous buffers back.
    delete m_pLogBar;
    m_pLogBar = nullptr;
}

void CMainFrame::CreateActions() {
    // The toolbar image is a strip of 16-pixel squares: icon index 3 takes the square starting at
    // x 48.
    const QPixmap strip(QStringLiteral(":/res/toolbar.png"));
    for (const Command& command : Commands()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(command.name));
        QList<QKeySequence> keys;
        // Keys for which IsShortcut fails are left off the action.
        for (QKeyCombination key : command.shortcuts)
            if (IsShortcut(key))
                keys << QKeySequence(key);
        action->setShortcuts(keys);
        // The keys work wherever the main window's part of the program has the keyboard: its
        // document windows, the log (also floating) and the Find dialog; modal dialogs block them.
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (command.icon >= 0 && !strip.isNull())
            action->setIcon(strip.copy(command.icon * kToolBarImageSize, 0, kToolBarImageSize, kToolBarImageSize));
        action->setStatusTip(QString::fromUtf8(command.statusTip));
        // The tooltip falls back to the menu text and keeps only the part before a tab, so
        // "Open\tCtrl+O" gives "Open".
        action->setToolTip(QString::fromUtf8(*command.toolTip ? command.toolTip : command.text).section(u'\t', 0, 0));
        action->setCheckable(command.checked != nullptr);
        const CommandId id = command.id;
        // Every trigger goes through Run, so the enabled test is checked again.
        connect(action, &QAction::triggered, this, [this, id] { Run(id); });
        m_actions[std::size_t(id)] = action;
        // Actions on no menu or bar still need a widget for their keys.
        addAction(action);
    }
}

void CMainFrame::CreateMenus(MenuBar& bar, bool document) {
    // Popups open at the moment; the layout is a flat list in which Popup opens a level and End
    // closes it.
    std::vector<QMenu*> stack;
    // Depth of a popup left out with all it holds; 0 while none is.
    int skipping = 0;
    for (const MenuItem& item : MenuLayout()) {
        if (skipping > 0) {
            // Example: a skipped popup holding one nested popup counts 1, then 2 at the nested
            // Popup, 1 at its End and 0 at the outer End, after which items are read again.
            skipping += item.kind == MenuItem::Popup ? 1 : item.kind == MenuItem::End ? -1 : 0;
            continue;
        }
        if (item.documentOnly && !document) {
            // A document-only single item is skipped alone; a document-only popup starts the depth
            // count at 1.
            skipping = item.kind == MenuItem::Popup ? 1 : 0;
            continue;
        }
        switch (item.kind) {
        case MenuItem::Popup: {
            auto* popup = new QMenu(QString::fromUtf8(item.text), stack.empty() ? static_cast<QWidget*>(this)
                                                                                 : stack.back());
            // Key and text are kept so that RetranslateMenus can set the title again.
            m_popupTitles[popup] = {item.key, item.text};
            if (stack.empty())
                bar.popups.push_back(popup);
            else
                stack.back()->addMenu(popup);
            stack.push_back(popup);
            // A popup shows the states as they are now, whatever changed since the last update.
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
            break;
        }
        case MenuItem::End:
            stack.pop_back();
            break;
        case MenuItem::Separator:
            stack.back()->addSeparator();
            break;
        case MenuItem::Item:
            stack.back()->addAction(Action(item.id));
            break;
        case MenuItem::RecentFiles: {
            QMenu* popup = stack.back();
            // The placeholder marks where recent files go and shows while the list is empty.
            QAction* placeholder = popup->addAction(QStringLiteral("Recent File"));
            placeholder->setEnabled(false);
            m_recentPlaceholders.push_back(placeholder);
            connect(popup, &QMenu::aboutToShow, this,
                    [this, popup, placeholder] { FillRecentFiles(popup, placeholder); });
            break;
        }
        case MenuItem::Samples: {
            QMenu* popup = stack.back();
            // The popup's entries are rebuilt by RebuildSamplesMenu each time it opens.
            popup->addAction(QStringLiteral("First Sample"))->setEnabled(false);
            connect(popup, &QMenu::aboutToShow, this, [this, popup] { RebuildSamplesMenu(popup); });
            break;
        }
        case MenuItem::WindowList: {
            QMenu* popup = stack.back();
            // A hidden separator marks where the window list starts; FillWindowList shows it while
            // windows exist.
            QAction* marker = popup->addSeparator();
            marker->setVisible(false);
            connect(popup, &QMenu::aboutToShow, this, [this, popup, marker] { FillWindowList(popup, marker); });
            break;
        }
        }
    }
}

void CMainFrame::CreateBars() {
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(kToolBarImageSize, kToolBarImageSize));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (CommandId id : ToolBarLayout()) {
        // CommandId::Count in the toolbar layout stands for a separator.
        if (id == CommandId::Count)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(Action(id));
    }
    connect(m_toolBar, &QToolBar::visibilityChanged, this, &CMainFrame::UpdateActions);

    QStatusBar* status = statusBar();
    // Each pane is at least as wide as its widest text plus 8 pixels, so its width stays put as
    // the text changes.
    const auto pane = [status](const char* name, const QString& widest) {
        auto* label = new QLabel(status);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
        status->addPermanentWidget(label);
        return label;
    };
    m_linePane = pane("linePane", QStringLiteral("Ln 999, Col 999"));
    // Where the display does not tell the state of the lock keys their panes are left out.
    if (LockKeysReported()) {
        m_capsPane = pane("capsPane", QStringLiteral("CAP"));
        m_numPane = pane("numPane", QStringLiteral("NUM"));
        UpdateLockKeyPanes();
    }

    // The log takes over the standard streams here, before the rest of the constructor runs.
    m_pLogBar = new CLogBar(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pLogBar);
    connect(m_pLogBar, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateActions);
}

void CMainFrame::RetranslateMenus() {
    for (const auto& [popup, title] : m_popupTitles)
        popup->setTitle(PopupTitle(title.first, title.second));
    for (const Command& command : Commands())
        Action(command.id)->setText(CommandText(command));
    const QString recent = PopupTitle("FILE_RECENT", "Recent File");
    for (QAction* placeholder : m_recentPlaceholders)
        placeholder->setText(recent);
}

void CMainFrame::ShowMenuBar(const MenuBar& bar) {
    // clear only removes the bar's entries; the popups stay owned by the frame and are put back
    // for the other bar.
    if (m_shownMenu == &bar)
        return;
    m_shownMenu = &bar;
    menuBar()->clear();
    for (QMenu* popup : bar.popups)
        menuBar()->addMenu(popup);
}

QList<QMenu*> CMainFrame::MenuBarPopups() const {
    QList<QMenu*> popups;
    if (m_shownMenu)
        for (QMenu* popup : m_shownMenu->popups)
            popups << popup;
    return popups;
}

CommandContext CMainFrame::Context() const {
    CommandContext context;
    context.app = TheApp();
    // Commands act on the frame, so the context holds it without const.
    context.frame = const_cast<CMainFrame*>(this);
    if (m_activeChild) {
        context.doc = m_activeChild->GetDocument();
        QWidget* view = m_activeChild->GetView();
        context.script = qobject_cast<CFractalScriptView*>(view);
        context.image = qobject_cast<CFractalBitmapView*>(view);
    }
    return context;
}

void CMainFrame::UpdateActions() {
    if (m_closing)
        return;
    const CommandContext context = Context();
    for (const Command& command : Commands()) {
        QAction* action = Action(command.id);
        // A command without an enabled test is always enabled.
        action->setEnabled(!command.enabled || command.enabled(context));
        if (command.checked)
            action->setChecked(command.checked(context));
    }
}

bool CMainFrame::Run(CommandId id) {
    const Command& command = CommandOf(id);
    CommandContext context = Context();
    // The state may have changed since the last update: a disabled command does nothing.
    if (command.enabled && !command.enabled(context))
        return false;
    command.run(context);
    // The command may have closed the window or ended the program.
    if (TheMainFrame() == this)
        UpdateActions();
    return true;
}

void CMainFrame::AddChild(CChildFrame* child) {
    m_area->addSubWindow(child);
}

void CMainFrame::MDIActivate(CChildFrame* child) {
    if (!child)
        return;
    m_area->setActiveSubWindow(child);
    SetActiveChild(child);
}

void CMainFrame::MDINext() {
    const auto windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    // indexOf gives -1 when no window is active, so the first window is chosen; after the last one
    // it wraps to the first.
    const qsizetype current = windows.indexOf(m_activeChild);
    MDIActivate(qobject_cast<CChildFrame*>(windows.at((current + 1) % windows.size())));
}

void CMainFrame::MDICascade() {
    m_area->cascadeSubWindows();
    // Qt gives each window the size it asks for; cut to the workspace, every cascaded window
    // shows its title bar and its lower right corner.
    const QSize area = m_area->viewport()->size();
    for (QMdiSubWindow* w : m_area->subWindowList()) {
        if (w->isMinimized() || w->isMaximized() || !w->isVisible())
            continue;
        // Example: a window at (60, 40) in an 800 by 600 workspace may be at most 740 by 560, but
        // never smaller than its minimum size hint.
        const QSize room(area.width() - w->x(), area.height() - w->y());
        w->resize(w->size().boundedTo(room).expandedTo(w->minimumSizeHint()));
    }
}

void CMainFrame::MDIIconArrange() {
    // Minimised windows in rows along the bottom of the workspace, left to right, in the order
    // the windows were made; further rows go upwards.
    const QSize area = m_area->viewport()->size();
    int x = 0;
    int bottom = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow* w : m_area->subWindowList()) {
        if (!w->isMinimized() || !w->isVisible())
            continue;
        const QSize size = w->size();
        // A new row starts when the next window would pass the right edge, unless it is first in
        // its row, so an overwide window still gets placed.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            // Example: in a workspace 600 high with rows 30 high, the first row sits at y 570 and
            // the second at y 540.
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void CMainFrame::OnChildDestroyed(CChildFrame* child) {
    if (m_activeChild != child)
        return;
    // While the frame closes, no other window is activated.
    if (m_closing) {
        m_activeChild = nullptr;
        return;
    }
    CChildFrame* next = nullptr;
    const auto history = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Activation history lists the most recently active window last, so the search goes backwards
    // and skips the dying child.
    for (auto it = history.rbegin(); it != history.rend() && !next; ++it)
        if (*it != child)
            next = qobject_cast<CChildFrame*>(*it);
    // The dying child stays the active one until the next takes over, so that the change (menus,
    // titles, view activation) happens once.
    if (next)
        MDIActivate(next);
    else
        SetActiveChild(nullptr);
}

void CMainFrame::SetActiveChild(CChildFrame* child) {
    // Activating the same window again does nothing, so its view is told only once.
    if (child == m_activeChild || m_closing)
        return;
    m_activeChild = child;
    QWidget* view = child ? child->GetView() : nullptr;
    if (auto* script = qobject_cast<CFractalScriptView*>(view))
        script->OnActivated();
    else if (auto* image = qobject_cast<CFractalBitmapView*>(view))
        image->OnActivated();
    // Only a script view reports a caret position; other views leave the pane empty.
    if (!qobject_cast<CFractalScriptView*>(view))
        m_linePane->clear();
    ShowMenuBar(child ? m_documentMenu : m_mainMenu);
    OnUpdateFrameTitle();
    UpdateActions();
}

void CMainFrame::OnUpdateFrameTitle() {
    if (m_closing)
        return;
    QString title = QStringLiteral("Quorvane");
    // A maximised window's title goes in brackets: the MDI area adds it in that form unless it is there.
    if (m_activeChild && m_activeChild->isMaximized())
        title += QStringLiteral(" - [") + m_activeChild->windowTitle() + QLatin1Char(']');
    else if (m_activeChild && m_activeChild->GetDocument())
        title += QStringLiteral(" - ") + m_activeChild->windowTitle();
    setWindowTitle(title);
}

void CMainFrame::SetMessageText(const QString& text) {
    m_messageText = text;
    statusBar()->showMessage(text);
}

QString CMainFrame::GetMessageText() const {
    return m_messageText;
}

void CMainFrame::RefreshStatus() {
    if (!g_pActiveDoc) {
        SetMessageText(QStringLiteral("Ready"));
        return;
    }
    const QString text = g_pActiveDoc->GetProgressText();
    // Minimised, the frame's title carries the progress text, set only when it changed.
    if (IsIconic()) {
        if (windowTitle() != text)
            setWindowTitle(text);
    } else {
        SetMessageText(text);
        // The program's and the document's title come back once the window is restored.
        OnUpdateFrameTitle();
    }
}

void CMainFrame::OnStatusTimer() {
    RefreshStatus();
    // The timer keeps running only while the active document builds.
    if (!g_pActiveDoc || !g_pActiveDoc->IsBuilding())
        m_statusTimer->stop();
}

void CMainFrame::StartProgressTimer() {
    m_statusTimer->start();
    // The first status shows at once rather than after one period.
    RefreshStatus();
}

bool CMainFrame::IsProgressTimerActive() const {
    return m_statusTimer->isActive();
}

void CMainFrame::ToggleToolBar() {
    m_toolBar->setVisible(!m_toolBar->isVisible());
}

void CMainFrame::ToggleStatusBar() {
    statusBar()->setVisible(!statusBar()->isVisible());
}

void CMainFrame::OnViewOutputLog() {
    m_pLogBar->setVisible(!m_pLogBar->isVisible());
}

void CMainFrame::OnViewClearOutputLog() {
    m_pLogBar->Clear();
}

bool CMainFrame::IsToolBarShown() const {
    return m_toolBar->isVisible();
}

bool CMainFrame::IsStatusBarShown() const {
    return statusBar()->isVisible();
}

bool CMainFrame::IsLogShown() const {
    return m_pLogBar->isVisible();
}

void CMainFrame::OnViewOptions() {
    COptionsDialog options(this);
    RunModal(options);
}

void CMainFrame::ScrollLogToEnd() {
    m_pLogBar->ScrollToEnd();
}

void CMainFrame::ShowCaretPosition(int line, int column) {
    m_linePane->setText(QStringLiteral("Ln %1, Col %2").arg(line).arg(column));
}

QString CMainFrame::GetCaretPaneText() const {
    return m_linePane->text();
}

void CMainFrame::UpdateLockKeyPanes() {
    if (!m_capsPane)
        return;
    // The lock-key panes show their text while the key is on.
    const std::optional<LockKeyState> locks = QueryLockKeys();
    // When the state cannot be read, both panes stay empty.
    m_capsPane->setText(locks && locks->capsLock ? QStringLiteral("CAP") : QString());
    m_numPane->setText(locks && locks->numLock ? QStringLiteral("NUM") : QString());
}

void CMainFrame::FillRecentFiles(QMenu* popup, QAction* placeholder) {
    // Items from the last opening are deleted first; the property tells them apart from fixed
    // items.
    for (QAction* a : popup->actions())
        if (a->property(kRecentFileProperty).toBool())
            delete a;
    const CFractalApp* app = TheApp();
    const QStringList files = app ? app->RecentFiles() : QStringList();
    // The placeholder stands disabled while the list is empty.
    placeholder->setVisible(files.isEmpty());
    const QList<QAction*> actions = popup->actions();
    const qsizetype at = actions.indexOf(placeholder);
    // New items go right after the placeholder, before whatever followed it; with nothing after
    // it, they are appended.
    QAction* before = at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    for (int i = 0; i < files.size(); ++i) {
        // The first file gets "&1 ", so key 1 picks it.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), popup);
        item->setProperty(kRecentFileProperty, true);
        item->setStatusTip(QStringLiteral("Open this document"));
        // The position is captured, so OpenRecentFile picks the file by its index when chosen.
        connect(item, &QAction::triggered, this, [i] {
            if (CFractalApp* a = TheApp())
                a->OpenRecentFile(i);
        });
        popup->insertAction(before, item);
    }
}

void CMainFrame::FillWindowList(QMenu* popup, QAction* marker) {
    for (QAction* a : popup->actions())
        if (a->property(kWindowListProperty).toBool())
            delete a;
    const auto windows = m_area->subWindowList();
    marker->setVisible(!windows.isEmpty());
    // At most kWindowListSize windows are listed, numbered from 1.
    for (qsizetype n = 0; n < windows.size() && n < kWindowListSize; ++n) {
        QAction* item = popup->addAction(QStringLiteral("&%1 %2").arg(n + 1).arg(windows[n]->windowTitle()));
        item->setProperty(kWindowListProperty, true);
        item->setCheckable(true);
        item->setChecked(windows[n] == m_activeChild);
        // A guarded pointer: a window closed after the menu was filled is skipped when its item is
        // chosen.
        QPointer<QMdiSubWindow> window = windows[n];
        connect(item, &QAction::triggered, this, [this, window] {
            if (window)
                MDIActivate(qobject_cast<CChildFrame*>(window.data()));
        });
    }
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Prompts show while an item is highlighted; the message pane comes back after.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip means the highlight left an item, so the last message comes back.
        statusBar()->showMessage(tip.isEmpty() ? m_messageText : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateMenus();
    QMainWindow::changeEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a key sent to a widget inside this window stops the build; other top-level windows
        // keep their keys.
        if (IsCtrlBreak(*key) && widget && widget->window() == this) {
            Run(CommandId::BuildStop);
            return true;
        }
        if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock)
            QTimer::singleShot(0, this, &CMainFrame::UpdateLockKeyPanes);
        break;
    }
    case QEvent::KeyRelease:
        if (const auto* key = static_cast<QKeyEvent*>(event);
            key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock)
            UpdateLockKeyPanes();
        break;
    // The lock keys may have changed while another program had the focus.
    case QEvent::WindowActivate:
        if (watched == this)
            UpdateLockKeyPanes();
        break;
    default:
        break;
    }
    // Events are only watched here; only Ctrl+Break is taken.
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close that comes after the first one went through is simply accepted.
    if (m_closing) {
        event->accept();
        return;
    }
    CFractalApp* app = TheApp();
    const std::vector<CFractalDoc*> docs = app ? app->Documents() : std::vector<CFractalDoc*>();
    // Every build is asked to stop before the first question.
    for (CFractalDoc* doc : docs) {
        doc->session->Close();
        doc->OnStopBuild();
    }
    for (CFractalDoc* doc : docs) {
        // A false answer from either, such as a cancelled save question, keeps the program open.
        if (!doc->SaveModified() || !doc->StopBuild(true)) {
            event->ignore();
            return;
        }
    }
    // Only now that every document agreed: a cancelled close keeps its edits marked.
    for (CFractalDoc* doc : docs)
        doc->SetModifiedFlag(false);
    SetMessageText(QStringLiteral("Closing..."));
    SaveSettings();
    if (app)
        app->CloseAllDocuments();
    // From here on, the handlers and the destructor skip their work for this frame.
    m_closing = true;
    event->accept();
    hide();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        app->OnMainWindowClosed();
    }
    // Deleted once control returns to the event loop, not inside its own close event.
    deleteLater();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; non-local ones are ignored on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    CFractalApp* app = TheApp();
    if (!app)
        return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            app->OpenDocumentFile(url.toLocalFile());
    event->acceptProposedAction();
}
