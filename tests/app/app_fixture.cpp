/*
 * Runs the whole program in-process for tests. SetUp points the XDG settings and data folders into
 * the temporary folder, copies the test samples file there and starts the program. TearDown stops
 * it and checks that every dialog was answered. StartApp resets process-wide globals before each
 * start, so a restart behaves like a new process, and waits for the start-up build. The helpers
 * find commands' actions, press shortcuts, open menu popups and process events until builds
 * finish.
 */
#include "tests/app/app_fixture.h"

#include "script/sample_catalog.h"
#include "tests/gui_environment.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QThread>

void AppTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // Set before the program starts, so the settings and data it reads and writes land in the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QFile::copy(QStringLiteral(QV_FIXTURES_DIR "/samples/shell.samples"), dir.filePath("Quorvane.samples"));
    ASSERT_TRUE(StartApp());
    frame->resize(900, 700);
}

void AppTest::TearDown() {
    StopApp();
    EXPECT_EQ(dialogs.Unexpected(), 0) << "a dialog was shown that the test did not answer";
}

bool AppTest::StartApp(const QStringList& arguments) {
    // Process-wide state of an earlier run starts afresh, as in a new process.
    g_strSamplesPath.clear();
    SampleCatalog::Load();
    g_nSampleIndex = 0;
    g_bAutoBuild = true;
    g_nLangID = 0;
    g_nOptionsTab = 0;

    app = std::make_unique<CFractalApp>();
    app->m_strProgramFile = dir.filePath(QStringLiteral("quorvane"));
    app->m_arguments = arguments;
    // WaitForBuilds runs before started is tested, so even after a failed start the test waits for
    // any build to end.
    const bool started = app->InitInstance();
    frame = app->m_pMainWnd;
    ProcessEvents();
    // The first sample is built at start-up: tests begin once that build is over.
    return WaitForBuilds() && started;
}

void AppTest::StopApp() {
    if (!app)
        return;
    // The program ends with its settings saved, without the questions about unsaved scripts.
    for (CFractalDoc* doc : app->Documents())
        doc->SetModifiedFlag(false);
    if (app->m_pMainWnd)
        app->m_pMainWnd->close();
    ProcessEvents();
    // Dropped before ExitInstance, so ActiveDoc gives null from here on.
    frame = nullptr;
    app->ExitInstance();
    app.reset();
    // Events left over from the shutdown are handled before the next start or test.
    ProcessEvents();
}

void AppTest::CopyLanguageFiles() {
    for (const char* name : {"lang_ru.txt", "lang_de.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_OUTPUT_DIR "/") + name, dir.filePath(name))) << name;
}

void AppTest::WriteSamples(const std::string& text) {
    QFile file(dir.filePath(QStringLiteral("Quorvane.samples")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), qint64(text.size()));
}

QString AppTest::WriteFile(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

QByteArray AppTest::ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CFractalDoc* AppTest::ActiveDoc() const {
    return frame ? frame->Context().doc : nullptr;
}

std::vector<CFractalDoc*> AppTest::Documents() const {
    return app->Documents();
}

bool AppTest::PressShortcut(QKeyCombination key) const {
    for (const Command& command : Commands()) {
        QAction* action = ActionOf(command.id);
        // The first command with the key wins; a disabled one still counts as found and returns
        // true without running.
        if (action->shortcuts().contains(QKeySequence(key))) {
            if (action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return false;
}

QAction* AppTest::ActionOf(CommandId id) const {
    // Refreshing first gives the action's enabled and checked state for the frame's current
    // context.
    frame->UpdateActions();
    return frame->Action(id);
}

QStringList AppTest::MenuBarTitles() const {
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    return titles;
}

QMenu* AppTest::OpenPopup(const QString& title) const {
    for (QAction* a : frame->menuBar()->actions()) {
        if (a->text() == title && a->menu()) {
            // Emitting the signal runs whatever is connected to it, which may fill or update the
            // menu, without showing the popup.
            emit a->menu()->aboutToShow();
            return a->menu();
        }
    }
    ADD_FAILURE() << "no popup " << title.toStdString();
    return nullptr;
}

bool AppTest::WaitForBuilds(int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    // Every document is checked, not just the active one.
    const auto building = [this] {
        if (app)
            for (CFractalDoc* doc : app->Documents())
                if (doc->IsBuilding())
                    return true;
        return false;
    };
    while (building()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Each pass handles events for at most 10 ms, then sleeps briefly so the worker threads
        // get processor time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Once no document builds, one more pass delivers what the ending builds posted.
    ProcessEvents();
    return true;
}

void AppTest::ProcessEvents() {
    ProcessPendingEvents();
}
