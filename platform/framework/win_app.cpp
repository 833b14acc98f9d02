/*
 * Implements the application object, which the free Afx functions reach through one global pointer
 * that the constructor sets and the destructor clears. The constructor maps the commands that need
 * no document. ParseCommandLine fills a CCommandLineInfo, and ProcessShellCommand turns it into a
 * new, opened or printed document. Settings go through one QSettings that is made on first use and
 * dropped when the registry key changes, so SetRegistryKey belongs before any profile read or
 * write. Run drives the Qt event loop and ends with ExitInstance, which saves the recent-file list
 * and flushes the profile.
 */
#include "platform/framework/win_app.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/string_table.h"
#include "platform/framework/view.h"
#include "platform/system/file_type.h"
#include "platform/system/program_path.h"

#include <QApplication>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

CWinApp* g_app = nullptr;
// Set while an idle pass is queued, so repeated AfxScheduleIdle calls before it runs collapse into
// one OnIdle.
bool g_idlePending = false;

// Joins section and entry with a slash, which QSettings stores as an INI group; for example
// ("Settings", "PreviewPages") becomes "Settings/PreviewPages".
QString key(const QString& section, const QString& entry) {
    return section + QLatin1Char('/') + entry;
}

} // namespace

CWinApp* AfxGetApp() {
    return g_app;
}
CMDIFrameWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
QWidget* AfxGetMainWidget() {
    return AfxGetMainWnd();
}
// With no application object, the Qt application name is used instead.
QString AfxGetAppName() {
    return g_app ? g_app->GetAppName() : QCoreApplication::applicationName();
}

// Does nothing without a Qt application. The queued call runs after the events already queued, and
// its zero timer defers OnIdle once more. The flag is cleared before OnIdle runs, so a request
// made during OnIdle schedules another pass.
void AfxScheduleIdle() {
    QCoreApplication* qapp = QCoreApplication::instance();
    if (!qapp || g_idlePending)
        return;
    g_idlePending = true;
    QMetaObject::invokeMethod(
        qapp,
        [] {
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                g_idlePending = false;
                if (g_app)
                    g_app->OnIdle(0);
            });
        },
        Qt::QueuedConnection);
}

// Flags choose the shell command, and unknown flags are ignored. The first plain argument is the
// file name. While the command is FilePrintTo, the next three fill printer, driver and port in
// that order, and any later ones are ignored. On the last argument, a FileNew that has a file name
// becomes FileOpen: "prog a.txt" gives FileOpen, while "prog /p a.txt" stays FilePrint.
void CCommandLineInfo::ParseParam(const QString& param, bool flag, bool last) {
    if (flag) {
        const QString f = param.toLower();
        if (f == QLatin1String("pt"))
            m_nShellCommand = FilePrintTo;
        else if (f == QLatin1String("p"))
            m_nShellCommand = FilePrint;
        else if (f == QLatin1String("dde"))
            m_nShellCommand = FileDDE;
    } else if (m_strFileName.isEmpty()) {
        m_strFileName = param;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.isEmpty())
            m_strPrinterName = param;
        else if (m_strDriverName.isEmpty())
            m_strDriverName = param;
        else if (m_strPortName.isEmpty())
            m_strPortName = param;
    }
    if (last && m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
}

// All MRU ids share one handler that receives the id. The update handler is mapped on
// ID_FILE_MRU_FILE1 alone, and it disables that entry until LoadStdProfileSettings has made a
// list.
CWinApp::CWinApp(const QString& appName) : m_strAppName(appName) {
    g_app = this;
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) { OnOpenRecentFile(id); });
    MapUpdate(ID_FILE_MRU_FILE1, [this](CCmdUI* ui) {
        if (m_pRecentFileList)
            m_pRecentFileList->UpdateMenu(ui);
        else
            ui->Enable(false);
    });
}

// Clears the global only if it still points here, so it never clears a different application
// object.
CWinApp::~CWinApp() {
    if (m_pProfile)
        m_pProfile->sync();
    if (g_app == this)
        g_app = nullptr;
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    if (m_pRecentFileList)
        SaveStdProfileSettings();
    FlushProfile();
    return 0;
}

// Without a main window or a Qt application, no loop runs and the code stays 0. m_bRunning
// brackets exec, so OnMainWindowDestroyed ends only a running loop. A nonzero loop code wins over
// ExitInstance's: a loop ended with exit(3) returns 3 even when ExitInstance returns 0.
int CWinApp::Run() {
    int code = 0;
    if (m_pMainWnd && QCoreApplication::instance()) {
        m_bRunning = true;
        code = QCoreApplication::exec();
        m_bRunning = false;
    }
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

bool CWinApp::OnIdle(long) {
    if (m_pMainWnd)
        m_pMainWnd->OnIdleUpdateCmdUI();
    return false;
}

void CWinApp::OnMainWindowDestroyed() {
    // quit() would first ask every window to close and give up if one refused; the main
    // window's questions have been answered already, so the loop ends unconditionally.
    if (m_bRunning)
        QCoreApplication::exit(0);
}

// Resetting the QSettings makes the next profile access open the file under the new key.
void CWinApp::SetRegistryKey(const QString& key) {
    m_strRegistryKey = key;
    m_pProfile.reset();
}

// For example, key "Tools" and application "Viewer" give "<config>/Tools/Viewer.conf". An empty
// key drops that folder level.
QString CWinApp::GetProfilePath() const {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!m_strRegistryKey.isEmpty())
        dir += QLatin1Char('/') + m_strRegistryKey;
    return dir + QLatin1Char('/') + m_strAppName + QStringLiteral(".conf");
}

// Made on first use, which is why the pointer is mutable: the const getters can then open the
// file. The format is given explicitly because a path is given.
QSettings& CWinApp::Profile() const {
    if (!m_pProfile)
        m_pProfile = std::make_unique<QSettings>(GetProfilePath(), QSettings::IniFormat);
    return *m_pProfile;
}

// An absent or non-numeric value fails toInt and gives the default: "12" gives 12, and "abc" gives
// defaultValue.
int CWinApp::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    bool ok = false;
    const int value = Profile().value(key(section, entry)).toInt(&ok);
    return ok ? value : defaultValue;
}

// setValue only buffers the value. The file is written by FlushProfile or by the destructor's
// sync.
bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int value) {
    Profile().setValue(key(section, entry), value);
    return Profile().status() == QSettings::NoError;
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry,
                                  const QString& defaultValue) const {
    const QVariant value = Profile().value(key(section, entry));
    // Only an absent entry gives the default; a stored empty string comes back empty.
    return value.isValid() ? value.toString() : defaultValue;
}

bool CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    Profile().setValue(key(section, entry), value);
    return Profile().status() == QSettings::NoError;
}

bool CWinApp::GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const {
    const QVariant value = Profile().value(key(section, entry));
    if (!value.isValid())
        return false;
    data = value.toByteArray();
    return true;
}

bool CWinApp::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data) {
    Profile().setValue(key(section, entry), data);
    return Profile().status() == QSettings::NoError;
}

void CWinApp::FlushProfile() {
    if (m_pProfile)
        m_pProfile->sync();
}

// Replaces any earlier list with a new one of the given size, filled by ReadList from this
// application's profile. A missing PreviewPages reads as 0.
void CWinApp::LoadStdProfileSettings(int maxRecentFiles) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(maxRecentFiles);
    m_pRecentFileList->ReadList(*this);
    m_nNumPreviewPages = GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0);
}

// PreviewPages is written only when it is nonzero, so a 0 never overwrites a stored value.
void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList(*this);
    if (m_nNumPreviewPages != 0)
        WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), m_nNumPreviewPages);
}

void CWinApp::AddToRecentFileList(const QString& path) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// Takes ownership. The first template added is the one that New, Open, shell registration and the
// fallback in OpenDocumentFile use.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    m_templates.emplace_back(docTemplate);
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const {
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

// Every template is searched for the file already open. The first match brings up the frame of its
// first view, if there is one, and that document is returned without being reopened. Otherwise
// only the first template opens the file, whatever its type. With no templates, the result is
// null.
CDocument* CWinApp::OpenDocumentFile(const QString& path) {
    for (const auto& t : m_templates) {
        if (CDocument* open = t->FindOpenDocument(path)) {
            if (!open->GetViews().empty())
                if (CFrameWnd* frame = open->GetViews().front()->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
    }
    CDocTemplate* t = GetFirstDocTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

// Stops at the first template that returns false, so later templates are not asked.
bool CWinApp::SaveAllModified() {
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void CWinApp::CloseAllDocuments() {
    for (const auto& t : m_templates)
        t->CloseAllDocuments();
}

// Reads only the first template's strings; without a template, nothing is registered.
void CWinApp::RegisterShellFileTypes() {
    CDocTemplate* t = GetFirstDocTemplate();
    if (!t)
        return;
    FileTypeInfo info;
    info.typeId = t->GetDocString(CDocTemplate::regFileTypeId);
    info.description = t->GetDocString(CDocTemplate::regFileTypeName);
    info.extension = t->GetDocString(CDocTemplate::filterExt);
    info.applicationName = m_strAppName;
    info.executable = ModuleFilePath();
    RegisterFileType(info);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    // Skips the first argument, the program itself.
    ParseCommandLine(info, QCoreApplication::arguments().mid(1));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments) const {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // name is the argument without its first character, lowercased. A '-' followed by at least
        // one character is always a flag. A '/' is a flag only for p, pt or dde in any case. Only
        // flags lose their lead character.
        const QString name = arg.mid(1).toLower();
        // "/p" is a flag, "/home/..." a path.
        const bool flag =
            (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) ||
            (arg.startsWith(QLatin1Char('/')) &&
             (name == QLatin1String("p") || name == QLatin1String("pt") || name == QLatin1String("dde")));
        info.ParseParam(flag ? arg.mid(1) : arg, flag, i + 1 == arguments.size());
    }
}

// FileNew goes through command routing, so whichever handler is mapped to ID_FILE_NEW runs, and it
// counts as success only if a main window exists. FilePrintTo opens and prints exactly like
// FilePrint; the printer, driver and port fields are not read here. FileDDE and FileNothing
// succeed without doing anything.
bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnCmdMsg(ID_FILE_NEW, CmdCode::Execute, nullptr);
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        CDocument* doc = OpenDocumentFile(info.m_strFileName);
        if (!doc)
            return false;
        if (!doc->GetViews().empty())
            doc->GetViews().front()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        doc->OnCloseDocument();
        // A print request ends the program once printed.
        return false;
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
        return true;
    }
    return true;
}

void CWinApp::OnFileNew() {
    if (CDocTemplate* t = GetFirstDocTemplate())
        t->OpenDocumentFile(QString());
}

// Builds a '|'-separated filter. A filter name "Text files" with ext ".txt" gives "Text
// files|*.txt|", followed by the all-files entry and "|*.*||". Without a filter name, only the
// all-files entry remains. ext.mid(1) drops the first character, the dot in that example, to make
// the default extension.
void CWinApp::OnFileOpen() {
    CDocTemplate* t = GetFirstDocTemplate();
    QString filter;
    QString ext;
    if (t) {
        ext = t->GetDocString(CDocTemplate::filterExt);
        if (!t->GetDocString(CDocTemplate::filterName).isEmpty())
            filter =
                t->GetDocString(CDocTemplate::filterName) + QStringLiteral("|*") + ext + QLatin1Char('|');
    }
    filter += AfxLoadString(AFX_IDS_ALLFILTER) + QStringLiteral("|*.*||");
    CFileDialog dialog(true, ext.mid(1), QString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter,
                       AfxGetMainWidget());
    dialog.m_title = AfxLoadString(AFX_IDS_OPENFILE);
    if (dialog.DoModal() == IDOK)
        OpenDocumentFile(dialog.GetPathName());
}

// Made on the first call and kept for the application's life, so the choices made in print setup
// carry over to later printing.
QPrinter* CWinApp::GetPrinter() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>();
    return m_pPrinter.get();
}

void CWinApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(GetPrinter(), AfxGetMainWidget());
    dialog.exec();
}

// Exit goes through the main window's close handling; without a main window nothing happens.
void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// Ids map to list positions counted from ID_FILE_MRU_FILE1, so the third entry is index 2. An
// empty slot does nothing, and a file that fails to open is removed from the list.
void CWinApp::OnOpenRecentFile(UINT id) {
    if (!m_pRecentFileList)
        return;
    const int index = int(id - ID_FILE_MRU_FILE1);
    const QString path = (*m_pRecentFileList)[index];
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(index);
}
