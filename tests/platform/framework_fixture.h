#ifndef QV_TESTS_PLATFORM_FRAMEWORK_FIXTURE_H
#define QV_TESTS_PLATFORM_FRAMEWORK_FIXTURE_H

#include "platform/framework/command_ids.h"
#include "platform/framework/control_bars.h"
#include "platform/framework/dialog_script.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/resources.h"
#include "platform/framework/string_table.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Ids the test classes handle. Each level of the route handles the ids from
// kRouteFirst up to its own, so an id names the first level that takes it.
constexpr UINT kBuild = 32800;
constexpr UINT kAutoBuild = 32804;
constexpr UINT kRouteView = 40001;
constexpr UINT kRouteDoc = 40002;
constexpr UINT kRouteChild = 40003;
constexpr UINT kRouteMain = 40004;
constexpr UINT kRouteApp = 40005;
constexpr UINT kUnhandled = 40099;
constexpr UINT kLinePane = 59446;

std::vector<std::string>& CommandLog();

class TestDoc : public CDocument {
public:
    TestDoc();
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;

    bool building = false;
    bool failSave = false;
    std::vector<QString> saved;
};

class TestView : public CView {
public:
    TestView();
    void OnActivateView(bool activate, CView* activateView, CView* deactivateView) override;
    int activations = 0;
    int deactivations = 0;
};

class TestChildFrame : public CMDIChildWnd {
public:
    TestChildFrame();
};

class TestMainFrame : public CMDIFrameWnd {
public:
    TestMainFrame();
    int OnCreate() override;

    CToolBar toolBar;
    CStatusBar statusBar;
    bool autoBuild = true;
};

class TestApp : public CWinApp {
public:
    TestApp();
};

// A Qt application on the offscreen platform, settings and data in a fresh
// temporary folder, the test resources, and an application with its main
// frame (resource 128) and document template (resource 129).
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application and its main frame anew over the same settings.
    void StartApp();
    void StopApp();

    CDocument* NewDocument();
    // Runs posted calls and idle processing.
    static void ProcessEvents();
    // The texts of the menu bar's popups.
    QStringList MenuBarTitles() const;

    QTemporaryDir dir;
    std::unique_ptr<TestApp> app;
    TestMainFrame* frame = nullptr;
    CDocTemplate* docTemplate = nullptr;
    ScriptedDialogs dialogs;
};

#endif
