#ifndef QV_PLATFORM_FRAMEWORK_WIN_APP_H
#define QV_PLATFORM_FRAMEWORK_WIN_APP_H

#include "platform/framework/cmd_target.h"
#include "platform/framework/recent_file_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CMDIFrameWnd;
class QPrinter;
class QSettings;
class QWidget;

// What the command line asks for.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, FileNothing = -1 };

    virtual ~CCommandLineInfo() = default;
    // One argument; flag arguments ("-p", "/p", "-pt", "/pt", "-dde", "/dde")
    // come without their lead character.
    virtual void ParseParam(const QString& param, bool flag, bool last);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;
};

// The application: settings profile, recent files, document templates, the
// main window and the commands that need no document (New, Open, the recent
// files, Exit). Commands reach it last. One instance per process; the Qt
// application object must exist before windows are made.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const QString& appName);
    ~CWinApp() override;

    virtual bool InitInstance();
    // Writes the recent files and the standard settings; the result is the exit code.
    virtual int ExitInstance();
    // Runs the event loop until the main window is gone, then ExitInstance.
    int Run();
    // Idle time: toolbars and status panes follow the update handlers.
    virtual bool OnIdle(long count);

    const QString& GetAppName() const { return m_strAppName; }

    // Settings live in the user's configuration folder, in
    // "<registry key>/<application name>.conf", as section/value pairs.
    void SetRegistryKey(const QString& key);
    const QString& GetRegistryKey() const { return m_strRegistryKey; }
    QString GetProfilePath() const;
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    // False when the value is absent.
    bool GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data);
    // Writes pending values to the file.
    void FlushProfile();

    // The recent-file list of the given size and "Settings"/"PreviewPages".
    void LoadStdProfileSettings(int maxRecentFiles = 4);
    void SaveStdProfileSettings();
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    virtual void AddToRecentFileList(const QString& path);

    // Templates are owned by the application.
    void AddDocTemplate(CDocTemplate* docTemplate);
    CDocTemplate* GetFirstDocTemplate() const;
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const { return m_templates; }
    // Activates the window of a document already showing the file, else opens it.
    virtual CDocument* OpenDocumentFile(const QString& path);
    bool SaveAllModified();
    void CloseAllDocuments();

    // The document type with the desktop: a MIME type for the template's
    // extension and a desktop entry that opens such files with this program.
    void RegisterShellFileTypes();
    // Shell open requests arrive as command lines; nothing to enable.
    void EnableShellOpen() {}

    void ParseCommandLine(CCommandLineInfo& info) const;
    void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments) const;
    // New document, open, or print (after which the program ends: false).
    bool ProcessShellCommand(CCommandLineInfo& info);

    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnFilePrintSetup();
    virtual void OnAppExit();
    void OnOpenRecentFile(UINT id);

    void OnMainWindowDestroyed();
    // The printer that print setup chose and printing uses.
    QPrinter* GetPrinter();

    CMDIFrameWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1;
    int m_nNumPreviewPages = 0;

private:
    QSettings& Profile() const;

    QString m_strAppName;
    QString m_strRegistryKey;
    mutable std::unique_ptr<QSettings> m_pProfile;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bRunning = false;
};

CWinApp* AfxGetApp();
CMDIFrameWnd* AfxGetMainWnd();
QWidget* AfxGetMainWidget();
QString AfxGetAppName();
// Asks for idle processing once the event queue is empty (coalesced).
void AfxScheduleIdle();

#endif
