// render_bench [-t THREADS] [-r REPEATS] [budget MiB [W H A [SCENE]]]: renders the sample scenes at
// 640 x 480 and 1920 x 1080 with antialiasing 1 and 2, in child processes so that each peak memory
// is its own, and prints wall time, CPU time, peak memory, heap allocations during the render and
// pixels per second; then how quickly each render ends after a stop request. With THREADS above 1
// each scene renders on one thread and then on THREADS threads in the same child, and the speed-up
// of the second render against the first follows, with whether the pictures are the same to the
// byte; the stop latency is measured on THREADS threads. With REPEATS the pair renders that many
// times, each in a new process, and the speed-up is that of the median times: a processor's clock
// and a virtual machine's neighbours move single times by a fifth and more. Without -t, renders run
// on one thread. Without an argument the budget is the document's: the larger of the available and
// a quarter of the total physical memory. With a size, only that size is rendered and the stop
// latency is not measured; "render_bench stop" measures only the stop latency. With QV_BENCH_IMAGES
// set to a folder, each picture is written there as SCENE-WxH-aaA.bmp, so that a change meant only
// for speed can be checked to leave the pictures alone.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/build_context.h"
#include "engine/walker.h"
#include "script/build_session.h"
#include "tests/engine/render_scenes.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}

namespace {

std::atomic<long> g_allocations{0};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Outcome {
    double wall = 0;
    std::vector<unsigned char> picture;
};

Outcome RenderOne(const render_scenes::Scene& scene, std::int32_t w, std::int32_t h, std::int32_t a,
                  std::int64_t budget, std::int32_t threads) {
    BuildContext context;
    context.SetRequestedSize(w, h);
    context.memoryBudget = budget;
    context.renderThreads = threads;
    auto engine = render_scenes::Make(scene, context);
    engine->antialiasing = a;
    const long allocationsBefore = g_allocations;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    bool ok = false;
    try {
        ok = engine->Render();
    } catch (const std::bad_alloc& e) {
        std::printf("%-12s %5d x %-5d aa %d  %s\n", scene.name.c_str(), w, h, a, e.what());
        std::fflush(stdout);
        return {};
    }
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long allocations = g_allocations - allocationsBefore;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-12s %5d x %-5d aa %d  %s wall %7.3f s  cpu %7.3f s  peak %7.1f MiB  allocs %6ld  "
                "%10.0f px/s  tile %d x %d  states %d\n",
                scene.name.c_str(), w, h, a, ok ? "ok  " : "FAIL", wall, cpu, usage.ru_maxrss / 1024.0,
                allocations, double(w) * h / wall, engine->tileWidth, engine->tileHeight,
                engine->MainWalker().stateCount);
    std::fflush(stdout);
    if (const char* folder = std::getenv("QV_BENCH_IMAGES")) {
        const std::string path = std::string(folder) + "/" + scene.name + "-" + std::to_string(w) + "x" +
                                 std::to_string(h) + "-aa" + std::to_string(a) + ".bmp";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            context.WriteBmp(f);
            std::fclose(f);
        }
    }
    return {wall,
            std::vector<unsigned char>(context.pixels, context.pixels + context.stride * context.height)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The times of one render on one thread and one on `threads`, and whether their pictures agree.
struct Pair {
    double one = 0;
    double many = 0;
    bool same = false;
};

// One thread, then `threads`, in a child process of its own each time, so that every render starts
// as a fresh program's would, with pages that are new to it; `repeats` times, and how much faster
// the second render was, from the median times.
void Compare(const render_scenes::Scene& scene, std::int32_t w, std::int32_t h, std::int32_t a,
             std::int64_t budget, std::int32_t threads, std::int32_t repeats) {
    std::vector<double> ones;
    std::vector<double> manys;
    bool same = true;
    for (std::int32_t r = 0; r < repeats; ++r) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            Pair pair;
            const Outcome one = RenderOne(scene, w, h, a, budget, 1);
            if (threads > 1) {
                const Outcome many = RenderOne(scene, w, h, a, budget, threads);
                pair = {one.wall, many.wall, one.picture == many.picture};
            }
            [[maybe_unused]] const ssize_t written = write(pipe[1], &pair, sizeof pair);
            std::_Exit(0);
        }
        close(pipe[1]);
        Pair pair;
        const bool got = read(pipe[0], &pair, sizeof pair) == ssize_t(sizeof pair);
        close(pipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got || pair.one <= 0 || pair.many <= 0) {
            return;
        }
        ones.push_back(pair.one);
        manys.push_back(pair.many);
        same = same && pair.same;
    }
    const double speedUp = Median(ones) / Median(manys);
    std::printf("%-12s %5d x %-5d aa %d  speed-up %5.2f on %d threads (%.2f per thread)%s  pictures %s\n",
                scene.name.c_str(), w, h, a, speedUp, threads, speedUp / threads,
                repeats > 1 ? (" from the medians of " + std::to_string(repeats)).c_str() : "",
                same ? "the same" : "DIFFERENT");
    std::fflush(stdout);
}

double ThreadCpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// How long a render takes to return once the stop flag is set in the middle of it: in wall time,
// which includes waiting for a busy machine to run the worker, and in the worker's own CPU time.
// The stop is asked for once a quarter of the picture is done, so that a fast render cannot end
// before the request and pass for a quick stop.
void StopLatency(const render_scenes::Scene& scene, std::int64_t budget, std::int32_t threads) {
    BuildContext context;
    context.SetRequestedSize(1920, 1080);
    context.memoryBudget = budget;
    context.renderThreads = threads;
    auto engine = render_scenes::Make(scene, context);
    engine->antialiasing = 2;
    std::chrono::steady_clock::time_point returned;
    double cpuAtReturn = 0;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        engine->Render();
        returned = std::chrono::steady_clock::now();
        cpuAtReturn = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        finished = true;
    });
    clockid_t workerClock{};
    pthread_getcpuclockid(worker.native_handle(), &workerClock);
    while (!finished && context.progress < 25) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double cpuAtRequest = ThreadCpuSeconds(workerClock);
    const auto requested = std::chrono::steady_clock::now();
    engine->stop = 1;
    worker.join();
    if (returned < requested) {
        std::printf("%-12s stop latency on %d threads: the render ended before the stop request\n",
                    scene.name.c_str(), threads);
        return;
    }
    std::printf("%-12s stop latency on %d threads %7.1f ms wall, %7.1f ms worker CPU (progress %.1f %%)\n",
                scene.name.c_str(), threads,
                std::chrono::duration<double, std::milli>(returned - requested).count(),
                (cpuAtReturn - cpuAtRequest) * 1000, context.progress.load());
}

} // namespace

void* malloc(std::size_t n) {
    ++g_allocations;
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    ++g_allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    ++g_allocations;
    return __libc_realloc(p, n);
}

int main(int argc, char** argv) {
    std::int32_t threads = 1;
    std::int32_t repeats = 1;
    while (argc > 2 && (std::string(argv[1]) == "-t" || std::string(argv[1]) == "-r")) {
        (std::string(argv[1]) == "-t" ? threads : repeats) = std::max(std::atoi(argv[2]), 1);
        argv += 2;
        argc -= 2;
        argv[0] = argv[-2];
    }
    if (argc > 1 && std::string(argv[1]) == "stop") {
        for (const render_scenes::Scene& scene : render_scenes::All()) {
            StopLatency(scene, SystemMemoryBudget(), threads);
        }
        return 0;
    }
    const std::int64_t budget = argc > 1 ? std::int64_t(std::atof(argv[1]) * 1048576) : SystemMemoryBudget();
    std::printf("memory budget %.1f MiB\n", budget / 1048576.0);
    std::fflush(stdout);
    struct Size {
        std::int32_t w, h, a;
    };
    std::vector<Size> sizes = {{640, 480, 1}, {640, 480, 2}, {1920, 1080, 1}, {1920, 1080, 2}};
    if (argc > 4) {
        sizes = {{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])}};
    }
    for (const Size& size : sizes) {
        for (const render_scenes::Scene& scene : render_scenes::All()) {
            if (argc > 5 && scene.name != argv[5]) {
                continue;
            }
            // The antialiasing scene brings its own factor of 3.
            const std::int32_t a = scene.name == "antialias3" ? 3 : size.a;
            if (scene.name == "antialias3" && size.a != 1) {
                continue;
            }
            Compare(scene, size.w, size.h, a, budget, threads, repeats);
        }
    }
    for (const render_scenes::Scene& scene : render_scenes::All()) {
        if (argc <= 4) {
            StopLatency(scene, budget, threads);
        }
    }
    return 0;
}
