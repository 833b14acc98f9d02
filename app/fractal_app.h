#ifndef QV_APP_FRACTAL_APP_H
#define QV_APP_FRACTAL_APP_H

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CFractalDoc;
class CMainFrame;
class NamedMutex;
class QPrinter;
class QSettings;

// What the command line asks for: a new document, a file to open, or a file to print (to a
// printer named after "/pt"), after which the program ends.
struct CommandLine {
    enum Action { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE };
    Action action = FileNew;
    QString fileName;
    QString printerName;
    QString driverName;
    QString portName;

    // Flags are "-p", "/p", "-pt", "/pt", "-dde", "/dde"; "/home/..." is a path.
    static CommandLine Parse(const QStringList& arguments);
};

// The application: settings, recent files, the open documents, the main window and the
// commands that need no document (New, Open, Print Setup, Exit, Help, About, a sample chosen
// while no document is open). One instance per process; the Qt application object comes first.
class CFractalApp {
public:
    static constexpr const char* kAppName = "Quorvane v1.7.6";
    static constexpr int kRecentFiles = 8;

    CFractalApp();
    ~CFractalApp();
    CFractalApp(const CFractalApp&) = delete;
    CFractalApp& operator=(const CFractalApp&) = delete;

    // Brings the program up in a fixed order; false when it has nothing more to do (a print
    // request done) or could not start.
    bool InitInstance();
    // Runs the event loop until the main window is gone; the exit code.
    int Run();
    // Writes the recent files and flushes the settings; the exit code.
    int ExitInstance();
    // The main window has closed after its questions: the event loop ends, whatever other
    // windows would say.
    void OnMainWindowClosed();

    void SetupCrashReporter();
    void InitPaths();

    // Settings live in the user's configuration folder, in "Quorvane/<application name>.conf", as
    // section/value pairs.
    QString GetProfilePath() const;
    QSettings& Settings() const;
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    void WriteProfileInt(const QString& section, const QString& entry, int value);
    QString GetProfileString(const QString& section, const QString& entry) const;
    void WriteProfileString(const QString& section, const QString& entry, const QString& value);
    void FlushProfile();

    // The most recently used files, newest first, in section "Recent File List", "File1" on.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);
    void OpenRecentFile(int index);

    // Documents in the order they were opened.
    const std::vector<CFractalDoc*>& Documents() const { return m_documents; }
    void AddDocument(CFractalDoc* doc);
    void RemoveDocument(CFractalDoc* doc);
    CFractalDoc* FindOpenDocument(const QString& path) const;
    // A new, empty document ("Fractal1", ...) with its script window; null when none could be made.
    CFractalDoc* OpenNewDocument();
    // Activates the window of a document already showing the file, else opens it; null on failure
    // (which has been reported).
    CFractalDoc* OpenDocumentFile(const QString& path);
    bool SaveAllModified();
    void CloseAllDocuments();

    // The document type with the desktop: a MIME type for ".qvrb" and a desktop entry.
    void RegisterShellFileTypes();
    // New document, open, or print (after which the program ends: false).
    bool ProcessShellCommand(const CommandLine& line);

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    // Closes the main window, with every question that closing asks.
    void OnAppExit();
    void OnHelp();
    // A Samples menu item while no document is open: index of the catalog entry.
    void OnSample(int entry);
    void OnTestCrash();

    // The printer that Print Setup chose and printing uses.
    QPrinter* GetPrinter();

    CMainFrame* m_pMainWnd = nullptr;
    QString m_strProgramFolder;
    int m_bCrashReporterActive = 0;
    // The program file and the command line; the running process's when not set.
    QString m_strProgramFile;
    std::optional<QStringList> m_arguments;
    int m_nNumPreviewPages = 0;

private:
    void ReadRecentFiles();
    void WriteRecentFiles();

    std::unique_ptr<NamedMutex> m_pRunningMarker;
    mutable std::unique_ptr<QSettings> m_pProfile;
    QStringList m_recentFiles;
    std::vector<CFractalDoc*> m_documents;
    int m_untitledCount = 0;
    bool m_bRunning = false;
    std::unique_ptr<QPrinter> m_pPrinter;
};

// The running application and its main window; null before start-up and after the end.
CFractalApp* TheApp();
CMainFrame* TheMainFrame();

// The program's folder: "." until start-up sets it.
extern QString g_strProgramFolder;

#endif
