#include "app/fractal_app.h"

#include "app/about_dlg.h"
#include "app/child_frame.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/help_window.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/options_sheet.h"
#include "app/resource.h"
#include "i18n/translator.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_table.h"
#include "platform/system/crash_reporter.h"
#include "platform/system/named_mutex.h"
#include "platform/system/program_path.h"
#include "platform/system/shell_open.h"
#include "script/sample_catalog.h"

#include <QFileInfo>
#include <cstdlib>

namespace {

constexpr const char* kSupportServer = "crash.quorvane.example";
constexpr const char* kSupportUrl = "https://quorvane.example/";
constexpr unsigned kCrashReporterFlags = 0x101;
constexpr unsigned short kSupportPort = 80;

} // namespace

CFractalApp::CFractalApp() : CWinApp(QString::fromLatin1(kAppName)) {
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    MapCommand(ID_HELP, [this] { OnHelp(); });
    MapCommandRange(ID_SAMPLES_FIRSTSAMPLE, ID_SAMPLES_LAST, [this](UINT id) { OnSample(id); });
    MapCommand(ID_TEST_BUGTRAP, [this] { OnTestCrash(); });
}

CFractalApp::~CFractalApp() {
    g_translateMenus = nullptr;
    delete g_pTranslator;
    g_pTranslator = nullptr;
}

bool CFractalApp::InitInstance() {
    RegisterResources();
    SetupCrashReporter();
    // Lets installers see that the program runs; any number of instances may.
    m_pRunningMarker = std::make_unique<NamedMutex>(QStringLiteral("QuorvaneRunningUniqueMutex"));
    SetRegistryKey(QStringLiteral("Quorvane"));
    LoadStdProfileSettings(8);
    AddDocTemplate(CDocTemplate::Create<CFractalDoc, CChildFrame, CFractalScriptView>(IDR_FRACTALTYPE));
    RegisterShellFileTypes();
    InitPaths();

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return false;
    }
    frame->DragAcceptFiles();
    EnableShellOpen();
    g_translateMenus = [this] { TranslateMenus(); };
    TranslateMenusIfNeeded();

    CCommandLineInfo cmdInfo;
    if (m_arguments)
        ParseCommandLine(cmdInfo, *m_arguments);
    else
        ParseCommandLine(cmdInfo);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew) {
        if (CFractalDoc* doc = OpenNewDocument())
            doc->LoadFirstSample();
    } else if (!ProcessShellCommand(cmdInfo) && cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen) {
        // A print request has done its work; a file that could not be opened has
        // been reported, and the program stays up for the user.
        return false;
    }
    frame->show();
    frame->activateWindow();
    return true;
}

void CFractalApp::SetupCrashReporter() {
    const CrashReporterApi api = LoadCrashReporter();
    if (!api.loaded)
        return;
    if (api.installFilter)
        api.installFilter();
    if (api.setFlags)
        api.setFlags(kCrashReporterFlags);
    if (api.setSupportServer)
        api.setSupportServer(kSupportServer, kSupportPort);
    if (api.setSupportUrl)
        api.setSupportUrl(kSupportUrl);
    m_bCrashReporterActive = api.installFilter && api.setFlags;
}

void CFractalApp::InitPaths() {
    const QString program = m_strProgramFile.isEmpty() ? ModuleFilePath() : m_strProgramFile;
    const QString folder = FolderOfPath(program);
    m_strProgramFolder = folder.isEmpty() ? QStringLiteral(".") : folder;
    g_strProgramFolder = m_strProgramFolder;
    g_strSamplesPath = (m_strProgramFolder + QStringLiteral("/Quorvane.samples")).toLocal8Bit().toStdString();
}

void CFractalApp::TranslateMenusIfNeeded() {
    if (!IsEnglishUI())
        TranslateMenus();
}

void CFractalApp::TranslateMenus() {
    static const char* const mainKeys[] = {"FILE", "VIEW", "SAMPLES", "HELP", nullptr};
    static const char* const documentKeys[] = {"FILE",    "EDIT",   "VIEW", "BUILD",
                                               "SAMPLES", "WINDOW", "HELP", nullptr};
    CTranslator* translator = g_pTranslator ? g_pTranslator : GetTranslator();
    if (m_pMainWnd)
        translator->TranslateMenu(m_pMainWnd->GetDefaultMenu(), mainKeys);
    if (CDocTemplate* docTemplate = GetFirstDocTemplate())
        translator->TranslateMenu(docTemplate->GetSharedMenu(), documentKeys);
}

CFractalDoc* CFractalApp::OpenNewDocument() {
    CDocTemplate* docTemplate = GetFirstDocTemplate();
    return docTemplate ? dynamic_cast<CFractalDoc*>(docTemplate->OpenDocumentFile(QString())) : nullptr;
}

void CFractalApp::OnAppAbout() {
    CAboutDlg about(AfxGetMainWidget());
    RunModal(about);
}

void CFractalApp::OnFileNew() {
    OpenNewDocument();
}

void CFractalApp::OnFileOpen() {
    const QString filter = QStringLiteral("Fractal Document (*.qvrb;*.ifs)|*.qvrb; *.ifs|") +
                           AfxLoadString(AFX_IDS_ALLFILTER) + QStringLiteral("|*.*||");
    CFileDialog dialog(true, QStringLiteral("qvrb"), QString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter,
                       AfxGetMainWidget());
    dialog.m_title = AfxLoadString(AFX_IDS_OPENFILE);
    if (dialog.DoModal() == IDOK)
        OpenDocumentFile(dialog.GetPathName());
}

void CFractalApp::OnHelp() {
    const QString english = m_strProgramFolder + QStringLiteral("/Quorvane.html");
    const QString russian = m_strProgramFolder + QStringLiteral("/Quorvane.ru.html");
    QString path = english;
    if (g_nLangID == 1049 && QFileInfo::exists(russian)) {
        path = russian;
    } else if (!QFileInfo::exists(english)) {
        AfxMessageBox(QStringLiteral("Help file \"") + english + QStringLiteral("\" not found!"),
                      MB_OK | MB_ICONSTOP);
        return;
    }
    // Shown by the program itself: a desktop without a program for HTML files would show nothing.
    QString reason;
    if (!CHelpWindow::ShowPage(path, AfxGetMainWidget(), &reason))
        AfxMessageBox(QStringLiteral("Help file \"") + path + QStringLiteral("\" cannot be opened:\n") +
                          reason,
                      MB_OK | MB_ICONSTOP);
}

void CFractalApp::OnSample(UINT id) {
    if (CFractalDoc* doc = OpenNewDocument())
        doc->OnSample(id);
}

void CFractalApp::OnTestCrash() {
    if (!m_bCrashReporterActive)
        return;
    // Gives a tester a crash for the reporter to catch.
    std::abort();
}
