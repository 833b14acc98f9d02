#ifndef QV_APP_FRACTAL_APP_H
#define QV_APP_FRACTAL_APP_H

#include "platform/framework/win_app.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CFractalDoc;
class NamedMutex;

// The application: brings the program up in a fixed order and handles the
// commands that need no document (About, New, Open, Help, a sample chosen
// while no document is open).
class CFractalApp : public CWinApp {
public:
    static constexpr const char* kAppName = "Quorvane v1.7.6";

    CFractalApp();
    ~CFractalApp() override;

    bool InitInstance() override;
    void SetupCrashReporter();
    void InitPaths();
    // Both menu resources in the interface language; only when it is not English.
    void TranslateMenusIfNeeded();
    void TranslateMenus();

    // A new, empty document of the script template, shown; null when none could be made.
    CFractalDoc* OpenNewDocument();

    void OnAppAbout();
    void OnFileNew() override;
    void OnFileOpen() override;
    void OnHelp();
    void OnSample(UINT id);
    void OnTestCrash();

    QString m_strProgramFolder;
    int m_bCrashReporterActive = 0;

    // The program file and the command line; the running process's when not set.
    QString m_strProgramFile;
    std::optional<QStringList> m_arguments;

private:
    std::unique_ptr<NamedMutex> m_pRunningMarker;
};

// The program's folder: "." until start-up sets it.
extern QString g_strProgramFolder;

#endif
