#include "app/main_frame.h"

#include "app/fractal_doc.h"
#include "app/log_bar.h"
#include "app/options_sheet.h"
#include "app/resource.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/win_app.h"
#include "platform/system/lock_keys.h"
#include "script/build_session.h"

#include <span>
#include <vector>

namespace {

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_LINE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
// Where the display does not tell the state of the lock keys their panes are left out.
const UINT kIndicatorsWithoutLockKeys[] = {ID_SEPARATOR, ID_INDICATOR_LINE};

std::vector<CFractalDoc*> AllDocuments() {
    std::vector<CFractalDoc*> docs;
    if (CWinApp* app = AfxGetApp())
        for (const auto& t : app->GetDocTemplates())
            for (CDocument* d : t->GetDocuments())
                if (auto* doc = dynamic_cast<CFractalDoc*>(d))
                    docs.push_back(doc);
    return docs;
}

} // namespace

CMainFrame::CMainFrame() : m_pLogBar(new CLogBar) {
    MapCommand(ID_VIEW_TOOGLE_OUTPUTLOG, &CMainFrame::OnViewOutputLog);
    MapUpdate(ID_VIEW_TOOGLE_OUTPUTLOG, [this](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(m_pLogBar->isVisible());
    });
    MapCommand(ID_VIEW_CLEAR_OUTPUTLOG, &CMainFrame::OnViewClearOutputLog);
    MapCommand(ID_BUILD_AUTOBUILD, &CMainFrame::OnBuildAutobuild);
    MapUpdate(ID_BUILD_AUTOBUILD, [](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(g_bAutoBuild);
    });
    MapCommand(ID_WINDOW_NEXT, &CMainFrame::OnWindowNext);
    MapMessage(WM_STATUS_REFRESH,
               [this](WPARAM wParam, LPARAM lParam) { return OnRefreshStatus(wParam, lParam); });
    MapCommand(ID_VIEW_OPTIONS, &CMainFrame::OnViewOptions);
}

CMainFrame::~CMainFrame() {
    delete m_pLogBar;
    m_pLogBar = nullptr;
}

int CMainFrame::OnCreate() {
    if (CMDIFrameWnd::OnCreate() == -1)
        return -1;
    if (!m_wndToolBar.CreateEx(this, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    const std::span<const UINT> indicators = LockKeysReported()
                                                 ? std::span<const UINT>(kIndicators)
                                                 : std::span<const UINT>(kIndicatorsWithoutLockKeys);
    if (!m_wndStatusBar.Create(this, AFX_IDW_STATUS_BAR) || !m_wndStatusBar.SetIndicators(indicators))
        return -1;
    if (!m_pLogBar->Create(QStringLiteral("Log"), this, QSize(160, 80), true, IDW_LOG_BAR))
        return -1;

    m_wndToolBar.setAllowedAreas(Qt::AllToolBarAreas);
    m_pLogBar->EnableDocking(Qt::AllDockWidgetAreas);
    DockControlBar(m_pLogBar, Qt::BottomDockWidgetArea);

    const QString barState = QString::fromLatin1(kBarState);
    CSizingControlBar::GlobalLoadState(this, barState);
    LoadBarState(barState);
    RestoreWindowPlacement();
    LoadCodecAndOptions();
    g_bAutoBuild =
        AfxGetApp()->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("AutoBuild"), 1) != 0;
    return 0;
}

bool CMainFrame::DestroyWindow() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        const QString barState = QString::fromLatin1(kBarState);
        CSizingControlBar::GlobalSaveState(this, barState);
        SaveBarState(barState);
        SaveWindowPlacement();
        SaveCodecAndOptions();
        app->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("AutoBuild"), g_bAutoBuild ? 1 : 0);
        app->FlushProfile();
    }
    return CMDIFrameWnd::DestroyWindow();
}

void CMainFrame::OnClose() {
    const std::vector<CFractalDoc*> docs = AllDocuments();
    // Every build is asked to stop before the first question.
    for (CFractalDoc* doc : docs) {
        doc->session->Close();
        doc->OnStopBuild();
    }
    for (CFractalDoc* doc : docs) {
        if (!doc->SaveModified() || !doc->StopBuild(true))
            return;
    }
    // Only now that every document agreed: a cancelled close keeps its edits marked.
    for (CFractalDoc* doc : docs)
        doc->SetModifiedFlag(false);
    SetMessageText(QStringLiteral("Closing..."));
    DestroyWindow();
}

LRESULT CMainFrame::OnRefreshStatus(WPARAM, LPARAM) {
    if (!g_pActiveDoc) {
        SetMessageText(QStringLiteral("Ready"));
        return 1;
    }
    const QString text = g_pActiveDoc->GetProgressText();
    if (IsIconic()) {
        if (windowTitle() != text)
            setWindowTitle(text);
    } else {
        SetMessageText(text);
        // The framework's title (program and document) comes back once the window is restored.
        OnUpdateFrameTitle();
    }
    return 1;
}

void CMainFrame::OnTimer(UINT id) {
    OnRefreshStatus(0, 0);
    if (!g_pActiveDoc || !g_pActiveDoc->IsBuilding())
        KillTimer(id);
}

void CMainFrame::ScrollLogToEnd() {
    m_pLogBar->ScrollToEnd();
}

void CMainFrame::OnViewOutputLog() {
    ShowControlBar(m_pLogBar, !m_pLogBar->isVisible(), false);
}

void CMainFrame::OnViewClearOutputLog() {
    m_pLogBar->Clear();
}

void CMainFrame::OnBuildAutobuild() {
    g_bAutoBuild = !g_bAutoBuild;
}

void CMainFrame::OnViewOptions() {
    COptionsDialog options(this);
    RunModal(options);
}

void CMainFrame::OnWindowNext() {
    MDINext();
}
