#ifndef QV_APP_MAIN_FRAME_H
#define QV_APP_MAIN_FRAME_H

#include "platform/framework/control_bars.h"
#include "platform/framework/mdi_frame_wnd.h"

#include <QMenu>
#include <cstdint>
#include <map>

class CLogBar;

// The main window: document windows, toolbar, status bar and the docking
// output log. It reads every setting when it is created and writes them when it
// is destroyed, keeps the Samples popups in step with the samples file, and
// stops the builds and asks about unsaved documents before the program closes.
class CMainFrame : public CMDIFrameWnd {
    Q_OBJECT
public:
    // Profile name of the bars' layout and of the log bar's sizes.
    static constexpr const char* kBarState = "BarState";

    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    // Saves the settings, then destroys the window.
    bool DestroyWindow() override;
    void OnClose() override;
    void OnInitMenuPopup(CMenu popup, int index, bool sysMenu) override;
    void RebuildSamplesMenu(CMenu popup);
    void ScrollLogToEnd();
    // WM_STATUS_REFRESH: the active document's progress in the status bar, or in the title while
    // the window is minimised. Returns 1.
    LRESULT OnRefreshStatus(WPARAM wParam, LPARAM lParam);
    // STATUS_TIMER: refreshes the status, and ends itself once the active document stops building.
    void OnTimer(UINT id) override;

    void SaveWindowPlacement();
    void RestoreWindowPlacement();

    void OnViewOutputLog();
    void OnViewClearOutputLog();
    void OnBuildAutobuild();
    void OnViewOptions();
    void OnWindowNext();

    CLogBar* GetLogBar() const { return m_pLogBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    int GetSamplesGeneration() const { return m_samplesGeneration; }

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CLogBar* m_pLogBar = nullptr;

private:
    std::int64_t m_samplesFileTime = -1;
    std::uint32_t m_samplesFileSizeLow = 0;
    std::uint32_t m_samplesFileSizeHigh = 0;
    int m_samplesGeneration = 0;
    // For every Samples popup built so far, the catalog generation it shows.
    std::map<QMenu*, int> m_samplesPopupGeneration;
};

// Codec choice, language and the Options page: read at creation, written at destruction.
void LoadCodecAndOptions();
void SaveCodecAndOptions();

// Build a sample as soon as it is loaded, and the first one at start-up.
extern bool g_bAutoBuild;
// The interface language (0 or 1033 English, 1049 Russian, 1031 German) and
// the Options page shown last.
extern unsigned g_nLangID;
extern int g_nOptionsTab;

#endif
