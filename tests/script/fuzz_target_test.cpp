// The fuzz target builds each input as the program does: pre-scan, engine choice, run and render.
#include "tests/fuzz/script_fuzz_target.h"

#include "engine/affine.h"
#include "engine/mebius.h"
#include "tests/script/parse_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

enum class EngineKind { None, Affine, Mebius };

EngineKind KindOf(const Digraph* engine) {
    if (dynamic_cast<const Mebius*>(engine))
        return EngineKind::Mebius;
    if (dynamic_cast<const Affine*>(engine))
        return EngineKind::Affine;
    return EngineKind::None;
}

TEST(FuzzTarget, BuildsEachInputThroughPreScanRunAndRender) {
    struct Case {
        const char* name;
        const char* script;
        EngineKind engine;
        bool success;
        bool interrupted;
    };
    const Case cases[] = {
        {"AffineScene",
         "set T = 0.5 translate(1, 1, 1) T + 0.5 translate(-1, -1, 1) T + 0.5 translate(1, -1, -1) T;\n"
         "build T;\ncamera position(3, 2, -5) vertical(0, 1, 0);\n",
         EngineKind::Affine, true, false},
        {"MoebiusScene",
         "set S = bound(0, 0, 0, 1) C;\nset C = 0.45 S + stretch(1, 0, 0, 0.8) 0.45 S;\n"
         "build S;\ncamera position(1, 1, -3) vertical(0, 1, 0);\n",
         EngineKind::Mebius, true, false},
        // Stopped once the budget is spent, as a user's Stop would.
        {"EndlessLoop", "while (1) x = 1;\n", EngineKind::Affine, false, true},
        // Refused by the renderer's memory budget instead of taking the machine's memory.
        {"HugePicture",
         "screen_size(65535, 65535);\nset T = 0.5 T + 0.5 translate(1, 0, 0) T;\nbuild T;\n"
         "camera position(0, 0, -5) vertical(0, 1, 0);\n",
         EngineKind::Affine, false, false},
        {"RefusedByThePreScan", "build scale(1, 2, 3) inverse() A;\n", EngineKind::None, false, false},
    };
    for (const Case& c : cases) {
        // A sanitizer build, or a busy machine, runs far slower than the fuzzer's budget allows:
        // every run that must end by itself gets ample time, the endless loop the fuzzer's own.
        const std::chrono::milliseconds fuzzBudget = g_scriptRunBudget;
        if (!c.interrupted)
            g_scriptRunBudget = std::chrono::seconds(60);
        BuildSession session;
        std::stringstream discard;
        BuildReport report;
        {
            StreamRedirect out(std::cout, discard.rdbuf());
            StreamRedirect err(std::cerr, discard.rdbuf());
            const std::string text = c.script;
            report = BuildFuzzInput(session, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        }
        g_scriptRunBudget = fuzzBudget;
        EXPECT_EQ(KindOf(session.Engine()), c.engine) << c.name;
        EXPECT_EQ(report.success, c.success) << c.name << ": " << discard.str();
        EXPECT_EQ(report.interrupted, c.interrupted) << c.name;
        if (c.success) {
            EXPECT_EQ(session.Context().width, 8u) << c.name;
            EXPECT_EQ(session.Context().height, 6u) << c.name;
        }
    }
}

} // namespace
