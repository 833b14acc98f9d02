// samples_bench [WIDTHxHEIGHT] [FILTER]: builds every sample of res/Quorvane.samples (or those whose
// name holds FILTER) with qvrender, one child process each, at 640x480 unless a size is given, and
// prints the wall time, the CPU time and the peak memory of each build, then the totals and the
// slowest five. Samples with a screen_size statement keep their own size.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "engine/ref_string.h"
#include "script/sample_catalog.h"

namespace fs = std::filesystem;

namespace {

struct Build : ChildRun {
    std::string name;
};

void PrintRow(const Build& b) {
    std::printf("%-26s %s %9.3f %9.3f %9.1f\n", b.name.c_str(), b.status == 0 ? "ok  " : "FAIL", b.wall,
                b.cpu, b.peakMiB);
}

} // namespace

int main(int argc, char** argv) {
    const std::string size = argc > 1 ? argv[1] : "640x480";
    const std::string filter = argc > 2 ? argv[2] : "";

    g_strSamplesPath = QV_SAMPLES_FILE;
    if (!SampleCatalog::Load()) {
        std::fprintf(stderr, "samples_bench: cannot read %s\n", QV_SAMPLES_FILE);
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("samples_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::printf("samples at %s: wall and CPU seconds, peak MiB of each qvrender process\n", size.c_str());
    std::printf("%-26s %s %9s %9s %9s\n", "sample", "    ", "wall", "cpu", "peak");
    std::fflush(stdout);
    std::vector<Build> builds;
    for (int n = 0; n < SampleCatalog::Count(); ++n) {
        const int entry = SampleCatalog::EntryOfSample(n);
        Build build;
        build.name = SampleCatalog::EntryName(entry);
        if (build.name.find(filter) == std::string::npos)
            continue;
        RefStringBuffer text;
        const fs::path script = folder / "sample.qvrb";
        if (SampleCatalog::LoadSampleText(text, entry)) {
            if (std::FILE* file = std::fopen(script.c_str(), "wb")) {
                std::fputs(text.Text(), file);
                std::fclose(file);
                static_cast<ChildRun&>(build) = RunChild({QV_OUTPUT_DIR "/qvrender", script.string(), "-s",
                                                          size, "-o", (folder / "sample.bmp").string()});
            }
        }
        PrintRow(build);
        builds.push_back(build);
    }
    fs::remove_all(folder);

    Build total;
    total.name = "total";
    total.status = 0;
    for (const Build& b : builds) {
        total.wall += b.wall;
        total.cpu += b.cpu;
        total.peakMiB = std::max(total.peakMiB, b.peakMiB);
        if (b.status != 0)
            total.status = b.status;
    }
    std::printf("\n");
    PrintRow(total);
    std::printf("(peak of the total: the largest of any sample)\n\nslowest five by CPU time:\n");
    std::sort(builds.begin(), builds.end(), [](const Build& a, const Build& b) { return a.cpu > b.cpu; });
    for (std::size_t i = 0; i < builds.size() && i < 5; ++i)
        PrintRow(builds[i]);
    return total.status == 0 ? 0 : 1;
}
