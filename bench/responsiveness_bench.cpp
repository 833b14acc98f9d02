// responsiveness_bench [SCRIPT] [REPEATS]: builds a script at 1920 x 1080 in the desktop program (on
// Qt's offscreen platform) and measures, while the worker renders, how soon the interface thread's
// event loop runs an event that another thread posts every 5 ms (the latency's median, 99th
// percentile and maximum) and how often the status bar's text changes (the intervals between
// changes); "show max" is the longest wait while the image window takes the finished picture. The
// default script is a Sierpinski tetrahedron; each repeat is one Build.
#include "app/fractal_app.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "engine/build_context.h"

#include <QApplication>
#include <QStatusBar>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDefaultScript =
    "set T = scale(0.5) translate(1, 1, 1) T + scale(0.5) translate(1, -1, -1) T\n"
    "      + scale(0.5) translate(-1, 1, -1) T + scale(0.5) translate(-1, -1, 1) T;\n"
    "build T;\n"
    "camera position(3, 2, -5) direction(-3, -2, 5) vertical(0, 1, 0) fov(40);\n";

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

std::string ReadScript(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "responsiveness_bench: cannot read %s\n", path);
        std::exit(2);
    }
    return file.readAll().toStdString();
}

struct Figures {
    double buildSeconds = 0;
    std::vector<double> latencies;       // ms, posted event to its handling, while the run renders
    std::vector<double> showLatencies;   // the same from the end of the run to the image's display
    std::vector<double> statusIntervals; // ms between changes of the status text
};

Figures MeasureOneBuild(CMainFrame& frame, CFractalDoc& doc) {
    Figures figures;
    std::mutex lock;
    std::vector<Clock::time_point> statusChanges;
    auto* statusBar = frame.GetStatusBar();
    const QMetaObject::Connection watch =
        QObject::connect(statusBar, &QStatusBar::messageChanged, [&](const QString&) {
            std::lock_guard<std::mutex> guard(lock);
            statusChanges.push_back(Clock::now());
        });

    std::atomic<bool> building{true};
    const BuildContext& context = *doc.context;
    std::thread poster([&] {
        while (building) {
            const Clock::time_point posted = Clock::now();
            // The run is over once the worker has set the final status (stage Idle).
            const bool rendering = context.stage.load() != BuildStage::Idle;
            QMetaObject::invokeMethod(
                qApp,
                [&figures, &lock, posted, rendering] {
                    const double latency = Milliseconds(Clock::now() - posted);
                    std::lock_guard<std::mutex> guard(lock);
                    (rendering ? figures.latencies : figures.showLatencies).push_back(latency);
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    const Clock::time_point start = Clock::now();
    frame.Run(CommandId::BuildFractal);
    while (doc.IsBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    figures.buildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The image window takes the picture after the worker ended.
    const Clock::time_point shown = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < shown)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    building = false;
    poster.join();
    QCoreApplication::processEvents();
    QObject::disconnect(watch);

    std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 1; i < statusChanges.size(); ++i)
        figures.statusIntervals.push_back(Milliseconds(statusChanges[i] - statusChanges[i - 1]));
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const std::string script = argc > 1 ? ReadScript(argv[1]) : kDefaultScript;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    QApplication qt(argc, argv);
    CFractalApp app;
    app.m_strProgramFile = dir.filePath(QStringLiteral("quorvane"));
    app.m_arguments = QStringList();
    if (!app.InitInstance()) {
        std::fprintf(stderr, "responsiveness_bench: the program did not start\n");
        return 1;
    }
    auto* frame = app.m_pMainWnd;
    auto* doc = frame ? frame->Context().doc : nullptr;
    if (!doc) {
        std::fprintf(stderr, "responsiveness_bench: no document\n");
        return 1;
    }
    frame->resize(1024, 768);
    doc->context->text.AssignText(script.c_str());
    LoadScriptText(doc->GetScriptView());
    doc->OnImageSize(CommandId::Size1920x1080);

    std::printf("build at 1920 x 1080, posted-event latency and status-text intervals (ms)\n");
    std::printf("%-7s %9s %8s %8s %8s %8s %10s %10s %8s %10s\n", "repeat", "build s", "events", "p50", "p99",
                "max", "status n", "mean int", "p99 int", "show max");
    for (int r = 1; r <= repeats; ++r) {
        const Figures f = MeasureOneBuild(*frame, *doc);
        double mean = 0;
        for (double v : f.statusIntervals)
            mean += v;
        if (!f.statusIntervals.empty())
            mean /= double(f.statusIntervals.size());
        std::printf("%-7d %9.2f %8zu %8.2f %8.2f %8.2f %10zu %10.1f %8.1f %10.1f\n", r, f.buildSeconds,
                    f.latencies.size(), Percentile(f.latencies, 0.5), Percentile(f.latencies, 0.99),
                    Percentile(f.latencies, 1.0), f.statusIntervals.size(), mean,
                    Percentile(f.statusIntervals, 0.99), Percentile(f.showLatencies, 1.0));
    }
    std::printf("status: %s\n", doc->GetStatusText().toLocal8Bit().constData());
    frame->close();
    QCoreApplication::processEvents();
    app.ExitInstance();
    return 0;
}
