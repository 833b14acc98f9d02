// startup_bench [RUNS]: starts the desktop program RUNS times (10 by default), each in a fresh
// process with fresh settings, and prints the time from launch to the main window showing the
// first sample's text in its editor (best, median, worst). Without a display it runs on Qt's
// offscreen platform.
#include "app/fractal_app.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "engine/ref_string.h"
#include "platform/scintilla/scintilla_ctrl.h"
#include "script/sample_catalog.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The first line of the first sample that holds text: what the editor must show.
QByteArray FirstSampleLine() {
    RefStringBuffer text;
    if (!SampleCatalog::LoadSampleText(text, SampleCatalog::EntryOfSample(0)))
        return QByteArray();
    for (const QByteArray& line : QByteArray(text.Text()).split('\n'))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return QByteArray();
}

bool ShowsFirstSample(CMainFrame* frame, const QByteArray& expected) {
    if (!frame || !frame->isVisible())
        return false;
    auto* doc = frame->Context().doc;
    CFractalScriptView* view = doc ? doc->GetScriptView() : nullptr;
    return view && view->isVisible() && view->GetCtrl().GetText().contains(expected);
}

// The program as main() runs it; reports on fd once the first sample shows, then ends at once
// (a build of the sample may still be running: it is not part of the start).
int RunChild(int fd) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "quorvane";
    char* argv[] = {name, nullptr};
    QApplication qtApp(argc, argv);
    CFractalApp app;
    app.m_strProgramFile = QStringLiteral(QV_OUTPUT_DIR "/quorvane");
    app.m_arguments = QStringList();
    if (!app.InitInstance())
        _exit(2);
    const QByteArray expected = FirstSampleLine();
    auto* frame = app.m_pMainWnd;
    if (expected.isEmpty())
        _exit(4); // no samples file beside the program
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ShowsFirstSample(frame, expected))
            return;
        frame->grab(); // painted once, as the user sees it
        const char done = 'k';
        _exit(write(fd, &done, 1) == 1 ? 0 : 3);
    });
    poll.start(0);
    return QApplication::exec();
}

double RunOnce(const char* self, const std::string& configDir) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Qt's notes about the platform are not what is measured.
        if (!std::freopen("/dev/null", "w", stderr))
            _exit(126);
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        const std::string fd = std::to_string(fds[1]);
        execl(self, self, "--child", fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char done = 0;
    const bool reported = read(fds[0], &done, 1) == 1 && done == 'k';
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return reported ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(std::atoi(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    char configTemplate[] = "/tmp/qv_startup_bench_XXXXXX";
    const char* configDir = mkdtemp(configTemplate);
    if (!configDir) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // Fresh settings every time: a first start, with Auto Build on.
        std::filesystem::remove_all(std::filesystem::path(configDir) / "Quorvane");
        const double t = RunOnce("/proc/self/exe", configDir);
        if (t < 0) {
            std::fprintf(stderr, "run %d: the program did not show the first sample\n", i + 1);
            return 1;
        }
        times.push_back(t);
    }
    std::filesystem::remove_all(configDir);
    std::sort(times.begin(), times.end());
    std::printf("start-up to the first sample's text, %d runs: best %.0f ms, median %.0f ms, worst %.0f ms\n",
                runs, times.front() * 1e3, times[times.size() / 2] * 1e3, times.back() * 1e3);
    return 0;
}
