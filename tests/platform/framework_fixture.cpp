/*
 * Provides what the platform tests share. It registers the menu, accelerator, toolbar and string
 * resources once per process, and keeps one Qt application alive around all tests. It also
 * provides a global command log and the test document, view, child frame, main frame and
 * application classes. Each of these classes maps its route range to a handler that writes its
 * level name to the log, so a test can see which level took a command. FrameworkTest points the
 * settings folders into a fresh temporary folder and then builds the application, the template and
 * the main frame; StopApp takes them down again.
 */
#include "tests/platform/framework_fixture.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>

namespace {

// Popup starts a submenu and End closes the innermost open one, so the table nests as written.
// This is the main frame's menu when no document is open.
const MenuEntry kMainMenu[] = {
    {MenuEntry::Popup, "&File"},
    {MenuEntry::Item, "&New\tCtrl+N", ID_FILE_NEW},
    {MenuEntry::Item, "&Open...\tCtrl+O", ID_FILE_OPEN},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Recent File", ID_FILE_MRU_FILE1, true},
    {MenuEntry::Separator},
    {MenuEntry::Item, "E&xit", ID_APP_EXIT},
    {MenuEntry::End},
    {MenuEntry::Popup, "&View"},
    {MenuEntry::Item, "&Toolbar", ID_VIEW_TOOLBAR},
    {MenuEntry::Item, "&Status Bar", ID_VIEW_STATUS_BAR},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Help"},
    {MenuEntry::Item, "&About...", ID_APP_ABOUT},
    {MenuEntry::End},
};

// The menu of document windows, used by template 129. It holds a nested popup and kUnhandled,
// which no test class maps.
const MenuEntry kDocumentMenu[] = {
    {MenuEntry::Popup, "&File"},
    {MenuEntry::Item, "&New\tCtrl+N", ID_FILE_NEW},
    {MenuEntry::Item, "&Close", ID_FILE_CLOSE},
    {MenuEntry::Item, "&Save\tCtrl+S", ID_FILE_SAVE},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Recent File", ID_FILE_MRU_FILE1, true},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Build"},
    {MenuEntry::Popup, "&Image Size"},
    {MenuEntry::Item, "&100x100", 32750},
    {MenuEntry::End},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Build Fractal\tF7", kBuild},
    {MenuEntry::Item, "&Auto Build", kAutoBuild},
    {MenuEntry::Item, "Nobody handles this", kUnhandled},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Window"},
    {MenuEntry::Item, "&Cascade", ID_WINDOW_CASCADE},
    {MenuEntry::End},
};

// F7 and Ctrl+N reach document and application commands. The two route ids show that accelerators
// also reach the main frame and the application.
const AccelEntry kAccelerators[] = {
    {Qt::Key_F7, kBuild},
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::SHIFT | Qt::Key_F7, kRouteMain},
    {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10, kRouteApp},
};

// The first pane is the message pane. kLinePane shows its string from kStrings until a view
// updates it.
const UINT kToolBarButtons[] = {ID_FILE_NEW, ID_SEPARATOR, kBuild, kAutoBuild};
const UINT kIndicators[] = {ID_SEPARATOR, kLinePane, ID_INDICATOR_CAPS};

// 128 is the application title. 129 holds the template's newline-separated document strings.
// kBuild gives the Build command's prompt, and kLinePane gives the pane's starting text.
const StringEntry kStrings[] = {
    {128, "Quorvane"},
    {129, "\nFractal\nFractal\nFractal Document (*.qvrb)\n.qvrb\nQuorvane.Document\nQuorvane Document"},
    {kBuild, "Build fractal\nBuild fractal"},
    {kLinePane, "Ln 999, Col 999"},
};

// The registries are process-wide while SetUp runs for each test, so the static flag registers the
// resources only once.
void registerResources() {
    static bool done = false;
    if (done)
        return;
    done = true;
    AfxRegisterStrings(kStrings);
    AfxRegisterMenu(128, kMainMenu);
    AfxRegisterMenu(129, kDocumentMenu);
    AfxRegisterAccelerators(128, kAccelerators);
    AfxRegisterToolBar(128, ToolBarResource{kToolBarButtons, QString(), 16});
}

void log(const char* who) {
    CommandLog().push_back(who);
}

// The Qt application lives from before the first test to after the last, and
// goes before the process's static objects do.
class QtEnvironment : public ::testing::Environment {
public:
    // The offscreen platform is used unless one is already set, and one message is filtered out
    // before the application exists.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform reports every window-size hint it cannot pass on.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("propagateSizeHints")))
                qt_message_output(type, context, message);
        });
        // QApplication keeps references to argc and argv, so both are members that live as long as
        // m_app.
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "platform_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// Registering during static initialization puts the environment in place before any test runs;
// gtest takes ownership of it.
[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

// A function-local static exists from its first use, whatever order the statics are initialized
// in.
std::vector<std::string>& CommandLog() {
    static std::vector<std::string> entries;
    return entries;
}

TestDoc::TestDoc() {
    // Build logs "build" and sets building, and its update handler disables Build for as long as
    // building stays true.
    MapCommandRange(kRouteView, kRouteDoc, [](UINT) { log("doc"); });
    MapCommand(kBuild, [this] {
        log("build");
        building = true;
    });
    MapUpdate(kBuild, [this](CCmdUI* ui) { ui->Enable(!building); });
}

// Any path ending in "missing.qvrb" fails to open; every other path goes to the base class.
bool TestDoc::OnOpenDocument(const QString& path) {
    if (path.endsWith(QLatin1String("missing.qvrb")))
        return false;
    return CDocument::OnOpenDocument(path);
}

// A failing save returns before recording and logging, so it leaves no trace in saved or in the
// log.
bool TestDoc::OnSaveDocument(const QString& path) {
    if (failSave)
        return false;
    saved.push_back(path);
    log("save");
    return CDocument::OnSaveDocument(path);
}

TestView::TestView() {
    // StrongFocus lets the view take keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    MapCommandRange(kRouteView, kRouteView, [](UINT) { log("view"); });
    // While a view is active, it supplies the line pane's text in place of the resource text.
    MapUpdate(kLinePane, [](CCmdUI* ui) { ui->SetText(QStringLiteral("Ln 1, Col 1")); });
}

void TestView::OnActivateView(bool activate, CView*, CView*) {
    // Counts activations and deactivations separately, according to the flag.
    ++(activate ? activations : deactivations);
}

TestChildFrame::TestChildFrame() {
    MapCommandRange(kRouteView, kRouteChild, [](UINT) { log("child"); });
}

TestMainFrame::TestMainFrame() {
    MapCommandRange(kRouteView, kRouteMain, [](UINT) { log("main"); });
    // Auto Build toggles the flag, and its update shows the flag as both a check mark and the
    // item's text.
    MapCommand(kAutoBuild, [this] { autoBuild = !autoBuild; });
    MapUpdate(kAutoBuild, [this](CCmdUI* ui) {
        ui->SetCheck(autoBuild);
        ui->SetText(autoBuild ? QStringLiteral("&Auto Build (on)") : QStringLiteral("&Auto Build (off)"));
    });
}

// Returning -1 makes creation fail if either bar cannot be built. The toolbar uses resource 128,
// and the panes follow kIndicators.
int TestMainFrame::OnCreate() {
    if (!toolBar.CreateEx(this) || !toolBar.LoadToolBar(128))
        return -1;
    if (!statusBar.Create(this) || !statusBar.SetIndicators(kIndicators))
        return -1;
    return 0;
}

// This name is the caption that the save prompt's message box shows.
TestApp::TestApp() : CWinApp(QStringLiteral("Quorvane v1.7.6")) {
    MapCommandRange(kRouteView, kRouteApp, [](UINT) { log("app"); });
}

// The XDG variables send settings, data and runtime files into this test's temporary folder before
// the application reads them. Each test therefore starts with empty settings and an empty recent
// file list.
void FrameworkTest::SetUp() {
    registerResources();
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    CommandLog().clear();
    StartApp();
}

void FrameworkTest::TearDown() {
    StopApp();
    // Every message box or file dialog shown must have been answered by the test.
    EXPECT_EQ(dialogs.Unexpected(), 0) << "a dialog was shown that the test did not answer";
}

// The template is added before the frame loads its resource 128 menu.
void FrameworkTest::StartApp() {
    app = std::make_unique<TestApp>();
    app->SetRegistryKey(QStringLiteral("Quorvane"));
    app->LoadStdProfileSettings(8);
    docTemplate = CDocTemplate::Create<TestDoc, TestChildFrame, TestView>(129);
    app->AddDocTemplate(docTemplate);
    frame = new TestMainFrame;
    ASSERT_TRUE(frame->LoadFrame(128));
    frame->resize(800, 600);
    frame->show();
}

// StopApp returns at once if the application is already gone. The frame is deleted before the
// application exits, then deferred deletions are run.
void FrameworkTest::StopApp() {
    if (!app)
        return;
    delete frame;
    frame = nullptr;
    app->ExitInstance();
    app.reset();
    ProcessEvents();
}

CDocument* FrameworkTest::NewDocument() {
    return docTemplate->OpenDocumentFile(QString());
}

// Handling events can post more events, so three passes are made. DeferredDelete events are not
// sent by the plain sendPostedEvents call, so they are asked for explicitly.
void FrameworkTest::ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Each top-level action of the menu bar is one popup, so the list is the popup titles in order.
QStringList FrameworkTest::MenuBarTitles() const {
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    return titles;
}
