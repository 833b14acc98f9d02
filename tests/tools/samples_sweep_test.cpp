// Every sample of the program's samples file builds headless, as a document's Build does, into a
// small picture that shows something.
#include "engine/build_context.h"
#include "engine/digraph.h"
#include "script/engine_factory.h"
#include "script/run_script.h"
#include "script/sample_catalog.h"
#include "tests/tools/headless_build.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SampleCase {
    int entry = -1;
    std::string name;
};

std::vector<SampleCase> Samples() {
    g_strSamplesPath = QV_RES_DIR "/Quorvane.samples";
    std::vector<SampleCase> samples;
    if (!SampleCatalog::Load())
        return samples;
    for (int n = 0; n < SampleCatalog::Count(); ++n) {
        const int entry = SampleCatalog::EntryOfSample(n);
        samples.push_back({entry, SampleCatalog::EntryName(entry)});
    }
    return samples;
}

// Share of the picture's pixels that differ from its first one, a corner that shows the background
// in every sample: a wrong camera or a dark scene leaves next to nothing.
double ShareOfDrawnPixels(const BuildContext& context) {
    if (!context.pixels || context.width == 0 || context.height == 0)
        return 0;
    const std::uint32_t bytes = context.bitsPerPixel / 8;
    std::uint64_t drawn = 0;
    for (std::uint32_t y = 0; y < context.height; ++y) {
        const unsigned char* row = context.pixels + std::uint64_t(y) * context.stride;
        for (std::uint32_t x = 0; x < context.width; ++x)
            for (std::uint32_t k = 0; k < bytes; ++k)
                if (row[x * bytes + k] != context.pixels[k]) {
                    ++drawn;
                    break;
                }
    }
    return double(drawn) / (double(context.width) * context.height);
}

class SampleSweep : public ::testing::TestWithParam<SampleCase> {};

} // namespace

TEST(SampleSweepCatalog, TheSamplesFileHoldsThirtySamplesAtLeast) {
    EXPECT_GE(Samples().size(), 30u);
}

TEST_P(SampleSweep, BuildsWithoutErrorIntoAPicture) {
    BuildContext context;
    ASSERT_TRUE(SampleCatalog::LoadSampleText(context.text, GetParam().entry));
    // A sample with a screen_size statement keeps its own size.
    context.SetRequestedSize(64, 48);
    context.memoryBudget = 64 << 20;
    ExpectBuildsIntoAPicture(context, &ShareOfDrawnPixels);
}

// Every frame's pixels, as one checksum each.
struct FrameSums {
    BuildContext* context = nullptr;
    std::vector<std::uint64_t> sums;

    static std::uint64_t Sum(const BuildContext& context) {
        std::uint64_t h = 1469598103934665603u;
        for (std::uint64_t i = 0; context.pixels && i < std::uint64_t(context.stride) * context.height; ++i)
            h = (h ^ context.pixels[i]) * 1099511628211u;
        return h;
    }
    static bool Take(void* data) {
        auto& self = *static_cast<FrameSums*>(data);
        self.sums.push_back(Sum(*self.context));
        return true;
    }
};

// The frames of a sample rendered on `threads` threads, at a size that spans seven tiles side by side.
std::vector<std::uint64_t> RenderOnThreads(int entry, std::int32_t threads) {
    BuildContext context;
    if (!SampleCatalog::LoadSampleText(context.text, entry))
        return {};
    context.SetRequestedSize(336, 24);
    context.memoryBudget = 64 << 20;
    context.renderThreads = threads;
    FrameSums frames{&context, {}};
    context.frameCallback = &FrameSums::Take;
    context.frameCallbackData = &frames;
    std::ostringstream out;
    std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* savedErr = std::cerr.rdbuf(out.rdbuf());
    std::unique_ptr<Digraph> engine = CreateEngine(context);
    if (engine) {
        engine->context = &context;
        RunScript(*engine);
    }
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    frames.sums.push_back(FrameSums::Sum(context));
    return frames.sums;
}

TEST_P(SampleSweep, IsTheSameToTheByteOnAnyNumberOfThreads) {
    const std::vector<std::uint64_t> one = RenderOnThreads(GetParam().entry, 1);
    ASSERT_FALSE(one.empty());
    for (std::int32_t threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(RenderOnThreads(GetParam().entry, threads), one);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleSweep, ::testing::ValuesIn(Samples()),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             std::string name;
                             for (char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });
