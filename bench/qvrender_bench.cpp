// qvrender_bench [WIDTHxHEIGHT] [REPEATS]: runs qvrender over the scripts of bench/scripts and the
// demo script, each REPEATS times (3 by default) at 640x480 unless a size is given, and prints the
// best wall time, the CPU time and the peak memory of the child process per script.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace fs = std::filesystem;

namespace {

using Sample = ChildRun;

Sample RunOnce(const std::string& script, const std::string& size, const std::string& image) {
    return RunChild({QV_OUTPUT_DIR "/qvrender", script, "-s", size, "-o", image});
}

} // namespace

int main(int argc, char** argv) {
    const std::string size = argc > 1 ? argv[1] : "640x480";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(QV_BENCH_SCRIPTS))
        if (entry.path().extension() == ".qvrb")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    scripts.push_back(QV_DEMO_SCRIPT);

    const fs::path image =
        fs::temp_directory_path() / ("qvrender_bench_" + std::to_string(getpid()) + ".bmp");
    std::printf("qvrender at %s, best of %d\n", size.c_str(), repeats);
    // A child would flush an inherited buffer again.
    std::fflush(stdout);
    for (const fs::path& script : scripts) {
        Sample best;
        best.wall = 1e300;
        for (int i = 0; i < repeats; ++i) {
            const Sample s = RunOnce(script.string(), size, image.string());
            if (s.status != 0) {
                best = s;
                break;
            }
            if (s.wall < best.wall)
                best = s;
        }
        std::printf("%-16s %s wall %8.3f s  cpu %8.3f s  peak %7.1f MiB\n", script.stem().c_str(),
                    best.status == 0 ? "ok  " : "FAIL", best.wall, best.cpu, best.peakMiB);
        std::fflush(stdout);
    }
    fs::remove(image);
    return 0;
}
