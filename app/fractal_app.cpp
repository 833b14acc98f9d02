/*
 * Runs the program from start to end. InitInstance sets up the crash reporter, reads the recent
 * files and settings, registers the file type, fixes the program paths, loads the translator and
 * builds the main window, then acts on the parsed command line. Run spins the Qt event loop, and
 * ExitInstance writes the recent list and flushes the settings. One QSettings object, made on
 * first use, serves every profile read and write. Open documents are kept in m_documents in the
 * order they were opened. A global pointer, set by the constructor and cleared by the destructor,
 * is what TheApp and TheMainFrame return.
 */
#include "app/fractal_app.h"

#include "app/about_dlg.h"
#include "app/child_frame.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/help_window.h"
#include "app/main_frame.h"
#include "platform/modal/prompts.h"
#include "i18n/translator.h"
#include "platform/system/crash_reporter.h"
#include "platform/system/file_type.h"
#include "platform/system/named_mutex.h"
#include "platform/system/program_path.h"
#include "script/sample_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>

namespace {

// Crash reporter settings, passed on only when the loaded reporter provides the matching setter.
constexpr const char* kSupportServer = "crash.quorvane.example";
constexpr const char* kSupportUrl = "https://quorvane.example/";
constexpr unsigned kCrashReporterFlags = 0x101;
constexpr unsigned short kSupportPort = 80;

// The settings section that holds File1 to File8 of the recent list.
const QString kRecentSection = QStringLiteral("Recent File List");

CFractalApp* g_app = nullptr;

// Makes the path absolute and removes "." and ".." parts and doubled separators, so two spellings
// of one file compare equal in the recent list. For example, "a/../b.qvrb" run from /w becomes
// "/w/b.qvrb".
QString Normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CFractalApp* TheApp() {
    return g_app;
}

CMainFrame* TheMainFrame() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// The arguments come without the program name. An argument is a flag when it starts with '-' and
// has more text after it, or when it is "/p", "/pt" or "/dde" in any case. Unknown '-' flags are
// ignored. The first argument that is not a flag is the file. After "/pt", the following non-flags
// fill the printer, driver and port in that order, and any beyond those are dropped. A lone "-"
// counts as a file name.
CommandLine CommandLine::Parse(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const QString name = arg.mid(1).toLower();
        // "/p" is a flag, "/home/..." a path.
        const bool flag =
            (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) ||
            (arg.startsWith(QLatin1Char('/')) &&
             (name == QLatin1String("p") || name == QLatin1String("pt") || name == QLatin1String("dde")));
        if (flag) {
            if (name == QLatin1String("pt"))
                line.action = FilePrintTo;
            else if (name == QLatin1String("p"))
                line.action = FilePrint;
            else if (name == QLatin1String("dde"))
                line.action = FileDDE;
        } else if (line.fileName.isEmpty()) {
            line.fileName = arg;
        } else if (line.action == FilePrintTo) {
            if (line.printerName.isEmpty())
                line.printerName = arg;
            else if (line.driverName.isEmpty())
                line.driverName = arg;
            else if (line.portName.isEmpty())
                line.portName = arg;
        }
    }
    // A file with no flag means open it. ["doc.qvrb"] gives FileOpen, while ["-p", "doc.qvrb"] and
    // ["doc.qvrb", "-p"] both stay FilePrint.
    if (line.action == FileNew && !line.fileName.isEmpty())
        line.action = FileOpen;
    return line;
}

// The newest instance replaces whatever the global pointer held.
CFractalApp::CFractalApp() {
    g_app = this;
}

// The main window is deleted first, then pending settings are written and the translator is freed.
// The global pointer is cleared only if it still points here.
CFractalApp::~CFractalApp() {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    if (m_pProfile)
        m_pProfile->sync();
    delete g_pTranslator;
    g_pTranslator = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

bool CFractalApp::InitInstance() {
    // The images are compiled into the library; a static library needs them named once.
    Q_INIT_RESOURCE(quorvane);
    SetupCrashReporter();
    // Lets installers see that the program runs; any number of instances may.
    m_pRunningMarker = std::make_unique<NamedMutex>(QStringLiteral("QuorvaneRunningUniqueMutex"));
    ReadRecentFiles();
    // A missing entry reads as 0. ExitInstance writes the count back only when it is nonzero.
    m_nNumPreviewPages = GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0);
    RegisterShellFileTypes();
    InitPaths();

    // The settings read before the window is made give the language its menus are made in.
    LoadCodecAndOptions();
    // English needs no translator; another language is loaded before the menus are made.
    if (!IsEnglishUI())
        TheTranslator();
    m_pMainWnd = new CMainFrame;
    SetPromptDefaults(m_pMainWnd, QString::fromLatin1(kAppName));

    // Tests may supply m_arguments; otherwise the process's own arguments are used, without the
    // program name.
    const CommandLine line = CommandLine::Parse(m_arguments ? *m_arguments : QCoreApplication::arguments().mid(1));
    // With no file named, a new document opens and its first sample is loaded.
    if (line.action == CommandLine::FileNew) {
        if (CFractalDoc* doc = OpenNewDocument())
            doc->LoadFirstSample();
    } else if (!ProcessShellCommand(line) && line.action != CommandLine::FileOpen) {
        // A print request has done its work; a file that could not be opened has been reported,
        // and the program stays up for the user.
        return false;
    }
    if (m_pMainWnd) {
        m_pMainWnd->show();
        m_pMainWnd->activateWindow();
    }
    return m_pMainWnd != nullptr;
}

// The loop runs only when there is a main window and a Qt application object; ExitInstance runs in
// every case. A nonzero loop code wins, otherwise ExitInstance's code is returned. m_bRunning lets
// OnMainWindowClosed end the loop only while it is actually running.
int CFractalApp::Run() {
    int code = 0;
    if (m_pMainWnd && QCoreApplication::instance()) {
        m_bRunning = true;
        code = QCoreApplication::exec();
        m_bRunning = false;
        // The closed main window goes now, giving the log its streams back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

// A zero preview count is never written, so an absent entry stays absent.
int CFractalApp::ExitInstance() {
    WriteRecentFiles();
    if (m_nNumPreviewPages != 0)
        WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), m_nNumPreviewPages);
    FlushProfile();
    return 0;
}

void CFractalApp::OnMainWindowClosed() {
    // quit() would first ask every window to close and give up if one refused; the main window's
    // questions have been answered already, so the loop ends unconditionally.
    if (m_bRunning)
        QCoreApplication::exit(0);
}

// Each entry point is called only when the loaded library provides it. The reporter counts as
// active only when both the filter installer and the flags setter exist, and OnTestCrash checks
// exactly that.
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

// m_strProgramFile, when set, takes the place of the running module's path. A path with no folder
// part gives ".". The samples path sits beside the program and is kept as local 8-bit bytes in a
// std::string.
void CFractalApp::InitPaths() {
    const QString program = m_strProgramFile.isEmpty() ? ModuleFilePath() : m_strProgramFile;
    const QString folder = FolderOfPath(program);
    m_strProgramFolder = folder.isEmpty() ? QStringLiteral(".") : folder;
    g_strProgramFolder = m_strProgramFolder;
    g_strSamplesPath = (m_strProgramFolder + QStringLiteral("/Quorvane.samples")).toLocal8Bit().toStdString();
}

QString CFractalApp::GetProfilePath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvane/") +
           QString::fromLatin1(kAppName) + QStringLiteral(".conf");
}

// Made on first use. The pointer is mutable so that the const readers can create it.
QSettings& CFractalApp::Settings() const {
    if (!m_pProfile)
        m_pProfile = std::make_unique<QSettings>(GetProfilePath(), QSettings::IniFormat);
    return *m_pProfile;
}

// Keys are "section/entry", for example "Settings/PreviewPages". A missing or non-numeric value
// gives defaultValue.
int CFractalApp::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    bool ok = false;
    const int value = Settings().value(section + QLatin1Char('/') + entry).toInt(&ok);
    return ok ? value : defaultValue;
}

void CFractalApp::WriteProfileInt(const QString& section, const QString& entry, int value) {
    Settings().setValue(section + QLatin1Char('/') + entry, value);
}

QString CFractalApp::GetProfileString(const QString& section, const QString& entry) const {
    return Settings().value(section + QLatin1Char('/') + entry).toString();
}

void CFractalApp::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    Settings().setValue(section + QLatin1Char('/') + entry, value);
}

void CFractalApp::FlushProfile() {
    if (m_pProfile)
        m_pProfile->sync();
}

// Empty slots and repeated files are skipped, so the list may hold fewer than eight entries, and
// each file keeps its first position.
void CFractalApp::ReadRecentFiles() {
    m_recentFiles.clear();
    for (int i = 0; i < kRecentFiles; ++i) {
        const QString file = GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1));
        if (!file.isEmpty() && !m_recentFiles.contains(file))
            m_recentFiles.append(file);
    }
}

// All eight slots are written. value(i) is empty past the end of the list, which blanks entries
// left over from a longer list.
void CFractalApp::WriteRecentFiles() {
    for (int i = 0; i < kRecentFiles; ++i)
        WriteProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1), m_recentFiles.value(i));
}

// Moves the file to the front: remove it, prepend it, then trim the list to eight. For example,
// adding B to [A, B, C] gives [B, A, C], and adding a ninth new file drops the oldest one.
void CFractalApp::AddToRecentFileList(const QString& path) {
    if (path.isEmpty())
        return;
    // The same file (by absolute path) is never listed twice.
    const QString file = Normalised(path);
    m_recentFiles.removeAll(file);
    m_recentFiles.prepend(file);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
}

// An out-of-range index gives an empty path and nothing happens. A file that fails to open is
// dropped from the list.
void CFractalApp::OpenRecentFile(int index) {
    const QString path = m_recentFiles.value(index);
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path))
        m_recentFiles.removeAt(index);
}

// The document joins the list only once. Its stateChanged signal makes the main window update its
// actions.
void CFractalApp::AddDocument(CFractalDoc* doc) {
    if (std::find(m_documents.begin(), m_documents.end(), doc) == m_documents.end())
        m_documents.push_back(doc);
    if (m_pMainWnd)
        QObject::connect(doc, &CFractalDoc::stateChanged, m_pMainWnd, &CMainFrame::UpdateActions);
}

// Removes every occurrence of the document, and does nothing if it is not listed.
void CFractalApp::RemoveDocument(CFractalDoc* doc) {
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
}

// Compares absolute paths. Untitled documents, whose path is empty, never match.
CFractalDoc* CFractalApp::FindOpenDocument(const QString& path) const {
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (CFractalDoc* doc : m_documents)
        if (!doc->GetPathName().isEmpty() && QFileInfo(doc->GetPathName()).absoluteFilePath() == wanted)
            return doc;
    return nullptr;
}

namespace {

// A document with its script window, not shown yet; null without a main window.
CFractalDoc* NewDocumentWindow(CMainFrame* main, CChildFrame*& frame) {
    if (!main)
        return nullptr;
    auto* doc = new CFractalDoc;
    auto* view = new CFractalScriptView(doc);
    doc->AddView(view);
    // The frame is handed back through the out parameter, so the caller can show it or delete it.
    frame = new CChildFrame(main, doc, view);
    return doc;
}

// Called only once the document has been created or loaded, so the view's first update sees the
// final content. Titles are set before the frame is activated.
void ShowNewWindow(CFractalDoc* doc, CChildFrame* frame) {
    if (CFractalScriptView* view = doc->GetScriptView())
        view->OnInitialUpdate();
    doc->UpdateFrameTitles();
    frame->ActivateFrame();
}

} // namespace

// Numbers count every untitled document ever made, closed ones included. After Fractal1 and
// Fractal2 are closed, the next is still Fractal3. The count rises only after OnNewDocument has
// run.
CFractalDoc* CFractalApp::OpenNewDocument() {
    CChildFrame* frame = nullptr;
    CFractalDoc* doc = NewDocumentWindow(m_pMainWnd, frame);
    if (!doc)
        return nullptr;
    doc->SetTitle(QStringLiteral("Fractal%1").arg(m_untitledCount + 1));
    doc->OnNewDocument();
    ++m_untitledCount;
    ShowNewWindow(doc, frame);
    return doc;
}

CFractalDoc* CFractalApp::OpenDocumentFile(const QString& path) {
    // A file that is already open is not loaded again; its first window is brought forward
    // instead.
    if (CFractalDoc* open = FindOpenDocument(path)) {
        if (!open->Frames().empty())
            open->Frames().front()->ActivateFrame();
        return open;
    }
    CChildFrame* frame = nullptr;
    CFractalDoc* doc = NewDocumentWindow(m_pMainWnd, frame);
    if (!doc)
        return nullptr;
    if (!doc->OnOpenDocument(path)) {
        // Deleting the only window of the document deletes the document too.
        delete frame;
        return nullptr;
    }
    // The path is set and the window shown only after a successful load, so a failed open never
    // shows a window.
    doc->SetPathName(path);
    ShowNewWindow(doc, frame);
    return doc;
}

// Loops over a copy, so a change to the list during a save does not disturb the loop. It stops at
// the first document whose SaveModified returns false, and later documents are not asked.
bool CFractalApp::SaveAllModified() {
    const std::vector<CFractalDoc*> docs = m_documents;
    for (CFractalDoc* doc : docs)
        if (!doc->SaveModified())
            return false;
    return true;
}

// Depends on OnCloseDocument removing the document from m_documents; otherwise this loop would not
// end.
void CFractalApp::CloseAllDocuments() {
    while (!m_documents.empty())
        m_documents.front()->OnCloseDocument();
}

// Associates ".qvrb" with the running module's own path.
void CFractalApp::RegisterShellFileTypes() {
    FileTypeInfo info;
    info.typeId = QStringLiteral("Quorvane.Document");
    info.description = QStringLiteral("Quorvane Document");
    info.extension = QStringLiteral(".qvrb");
    info.applicationName = QString::fromLatin1(kAppName);
    info.executable = ModuleFilePath();
    RegisterFileType(info);
}

// FileNew succeeds when a main window exists, and FileOpen when the file opened. Print requests
// open the file, print it without a dialog, close it and then return false so that the program
// ends. FileDDE does nothing and returns true.
bool CFractalApp::ProcessShellCommand(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CommandLine::FileOpen:
        return OpenDocumentFile(line.fileName) != nullptr;
    case CommandLine::FilePrint:
    case CommandLine::FilePrintTo: {
        CFractalDoc* doc = OpenDocumentFile(line.fileName);
        if (!doc)
            return false;
        if (CFractalScriptView* view = doc->GetScriptView())
            view->OnFilePrintDirect();
        doc->OnCloseDocument();
        // A print request ends the program once printed.
        return false;
    }
    case CommandLine::FileDDE:
        return true;
    }
    // Reached only by a value outside the enum.
    return true;
}

void CFractalApp::OnAppAbout() {
    CAboutDlg about(m_pMainWnd);
    RunModal(about);
}

void CFractalApp::OnFileNew() {
    OpenNewDocument();
}

// A cancelled choice gives no path, and nothing is opened.
void CFractalApp::OnFileOpen() {
    const std::optional<QString> path =
        ChooseFile(FileChoice{true, QStringLiteral("Open"), QStringLiteral("qvrb"), QString(),
                              QStringLiteral("Fractal Document (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*||"),
                              false, true});
    if (path)
        OpenDocumentFile(*path);
}

// A single printer, made on first use. Print Setup and printing share it, so choices made in setup
// are kept for printing.
QPrinter* CFractalApp::GetPrinter() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>();
    return m_pPrinter.get();
}

void CFractalApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(GetPrinter(), m_pMainWnd);
    RunModal(dialog);
}

void CFractalApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->close();
}

// The Russian page is used when g_nLangID is 1049 and that page exists. In every other case the
// English page is used, and it must exist. So a missing Russian page falls back to English rather
// than failing.
void CFractalApp::OnHelp() {
    const QString english = m_strProgramFolder + QStringLiteral("/Quorvane.html");
    const QString russian = m_strProgramFolder + QStringLiteral("/Quorvane.ru.html");
    QString path = english;
    if (g_nLangID == 1049 && QFileInfo::exists(russian)) {
        path = russian;
    } else if (!QFileInfo::exists(english)) {
        AskUser(QStringLiteral("Help file \"") + english + QStringLiteral("\" not found!"), QMessageBox::Ok,
                QMessageBox::Critical);
        return;
    }
    // Shown by the program itself: a desktop without a program for HTML files would show nothing.
    QString reason;
    if (!CHelpWindow::ShowPage(path, m_pMainWnd, &reason))
        AskUser(QStringLiteral("Help file \"") + path + QStringLiteral("\" cannot be opened:\n") + reason,
                QMessageBox::Ok, QMessageBox::Critical);
}

// A fresh document is opened to receive the chosen sample.
void CFractalApp::OnSample(int entry) {
    if (CFractalDoc* doc = OpenNewDocument())
        doc->OnSample(entry);
}

// Does nothing unless both reporter entry points were found during set-up.
void CFractalApp::OnTestCrash() {
    if (!m_bCrashReporterActive)
        return;
    // Gives a tester a crash for the reporter to catch.
    std::abort();
}
