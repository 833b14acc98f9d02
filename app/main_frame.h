#ifndef QV_APP_MAIN_FRAME_H
#define QV_APP_MAIN_FRAME_H

#include "app/commands.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

class CChildFrame;
class CFractalDoc;
class CLogBar;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

// The main window: document windows in an MDI area, the menus, toolbar and shortcuts made from
// the command table, the status bar and the docking output log. It reads every setting when it is
// created and writes them when the program closes, keeps the Samples popups in step with the
// samples file, and stops the builds and asks about unsaved documents before the program closes.
//
// The commands' enabled and checked states follow the active window, the documents and the builds:
// whoever changes one of them calls UpdateActions.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The bars' layout and the log's size, and the window's placement, in the settings.
    static constexpr const char* kBarState = "BarState";
    static constexpr int kStatusPeriodMs = 250;

    CMainFrame();
    ~CMainFrame() override;

    QAction* Action(CommandId id) const { return m_actions[std::size_t(id)]; }
    // Runs the command as its menu item would: nothing when it is disabled. True when it ran.
    bool Run(CommandId id);
    // The commands' context now: the active document window's document and view.
    CommandContext Context() const;
    // Every action's enabled and checked state from the context.
    void UpdateActions();

    QMdiArea* GetMDIClient() const { return m_area; }
    CChildFrame* ActiveChild() const { return m_activeChild; }
    void AddChild(CChildFrame* child);
    void MDIActivate(CChildFrame* child);
    void MDINext();
    // Window > Cascade: the windows overlapped from the top left, each cut to fit the workspace.
    void MDICascade();
    // Window > Arrange Icons: the minimised windows along the bottom of the workspace.
    void MDIIconArrange();
    void OnChildDestroyed(CChildFrame* child);

    // The program's name, and the active document window's title (in brackets while maximised).
    void OnUpdateFrameTitle();
    bool IsIconic() const { return isMinimized(); }

    void SetMessageText(const QString& text);
    QString GetMessageText() const;

    // The active document's progress in the status bar, or in the title while the window is
    // minimised; every 250 ms from StartProgressTimer until the active document stops building.
    void RefreshStatus();
    void StartProgressTimer();
    // One tick of the status timer: a refresh, and the timer's end once the build is over.
    void OnStatusTimer();
    bool IsProgressTimerActive() const;

    void ToggleToolBar();
    void ToggleStatusBar();
    void OnViewOutputLog();
    void OnViewClearOutputLog();
    bool IsToolBarShown() const;
    bool IsStatusBarShown() const;
    bool IsLogShown() const;
    void OnViewOptions();
    void ScrollLogToEnd();

    // The script view's caret in its status pane.
    void ShowCaretPosition(int line, int column);
    QString GetCaretPaneText() const;

    CLogBar* GetLogBar() const { return m_pLogBar; }
    QStatusBar* GetStatusBar() const { return statusBar(); }
    QToolBar* GetToolBar() const { return m_toolBar; }
    int GetSamplesGeneration() const { return m_samplesGeneration; }
    // The popups of the menu bar shown now, and of the two menu bars.
    QList<QMenu*> MenuBarPopups() const;
    const std::vector<QMenu*>& MainMenuPopups() const { return m_mainMenu.popups; }
    const std::vector<QMenu*>& DocumentMenuPopups() const { return m_documentMenu.popups; }
    void RebuildSamplesMenu(QMenu* popup);
    // A Samples menu item: the active document takes the catalog entry; with none open, a new one.
    void OnSample(int entry);

    // Saves the settings: placement, bars, codec, options, Auto Build; the application writes the
    // recent files and flushes at its end. The codec, the language and the Options page are read
    // before the window is made, in its language.
    void SaveSettings();
    void LoadSettings();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MenuBar {
        std::vector<QMenu*> popups;
    };
    void CreateActions();
    // The menu bar with or without the entries that need a document window.
    void CreateMenus(MenuBar& bar, bool document);
    void CreateBars();
    void RetranslateMenus();
    void ShowMenuBar(const MenuBar& bar);
    void SetActiveChild(CChildFrame* child);
    void FillRecentFiles(QMenu* popup, QAction* placeholder);
    void FillWindowList(QMenu* popup, QAction* marker);
    void UpdateLockKeyPanes();

    QMdiArea* m_area = nullptr;
    std::array<QAction*, kCommandCount> m_actions{};
    MenuBar m_mainMenu;
    MenuBar m_documentMenu;
    const MenuBar* m_shownMenu = nullptr;
    // The popups' titles: key and English text, for the language change.
    std::map<QMenu*, std::pair<const char*, const char*>> m_popupTitles;
    std::vector<QAction*> m_recentPlaceholders;
    QToolBar* m_toolBar = nullptr;
    QString m_messageText;
    QLabel* m_linePane = nullptr;
    QLabel* m_capsPane = nullptr;
    QLabel* m_numPane = nullptr;
    CLogBar* m_pLogBar = nullptr;
    QTimer* m_statusTimer = nullptr;
    CChildFrame* m_activeChild = nullptr;
    bool m_closing = false;

    std::int64_t m_samplesFileTime = -1;
    std::uint64_t m_samplesFileSize = 0;
    int m_samplesGeneration = 0;
    // For every Samples popup built so far, the catalog generation it shows.
    std::map<QMenu*, int> m_samplesPopupGeneration;
};

// Codec choice, language and the Options page: read at creation, written at the end.
void LoadCodecAndOptions();
void SaveCodecAndOptions();

// Build a sample as soon as it is loaded, and the first one at start-up.
extern bool g_bAutoBuild;
// The interface language (0 or 1033 English, 1049 Russian, 1031 German) and
// the Options page shown last.
extern unsigned g_nLangID;
extern int g_nOptionsTab;

#endif
