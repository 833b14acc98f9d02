/*
 * Tests BuildSession, which takes the context's script text through Prepare, where a pre-scan
 * picks the engine, and then through Run, which reports to a BuildListener and returns a
 * BuildReport. Build sets the text, catches the standard streams around both steps, and runs only
 * when Prepare succeeds. Several tests swap in their own run function through SetRunFunction to
 * control waiting, stopping, failure and seeds. They then check the events, the report, the
 * finished or interrupted line and the context left behind. The last tests cover the memory
 * budget, the meminfo parser and the thread processor clock on their own.
 */
#include "script/build_session.h"

#include "engine/digraph.h"
#include "engine/mebius.h"
#include "script/memory_status.h"
#include "script/thread_time.h"
#include "tests/script/parse_support.h"
#include "tests/script/test_scripts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes down the session's events in the order they come.
class Recorder : public BuildListener {
public:
    void OnRunStarted() override { events.push_back("started"); }
    void OnScriptRewritten() override { events.push_back("rewritten"); }
    bool OnFrame() override {
        events.push_back("frame");
        // Counts down the frames it will take. The default of 100 accepts 99 frames, while
        // framesWanted 1 refuses the very first frame.
        return --framesWanted > 0;
    }
    void OnImageReady() override { events.push_back("image"); }
    void OnFinished(const BuildReport&) override { events.push_back("finished"); }

    std::vector<std::string> events;
    int framesWanted = 100;
};

struct Outcome {
    bool prepared = false;
    BuildReport report;
    std::vector<std::string> events;
    std::string out;
    std::string err;
};

// A session over `script`, asking for a small picture, prepared and run with the streams caught.
class SessionTest : public testing::Test {
protected:
    SessionTest() { session.Context().SetRequestedSize(24, 16); }

    // The recorder is taken by value, so the events copied out below are this copy's, not those of
    // the caller's object.
    Outcome Build(const std::string& script, Recorder recorder = Recorder()) {
        session.Context().text.AssignText(script.c_str());
        Outcome outcome;
        std::stringstream out;
        std::stringstream err;
        {
            StreamRedirect redirectOut(std::cout, out.rdbuf());
            StreamRedirect redirectErr(std::cerr, err.rdbuf());
            outcome.prepared = session.Prepare();
            if (outcome.prepared)
                outcome.report = session.Run(recorder);
        }
        outcome.events = recorder.events;
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    BuildSession session;
};

using Events = std::vector<std::string>;

std::string LastLine(const std::string& text) {
    // Searching back from size - 2 skips a final line end. For "a\nfinished: x\n" (14 bytes), the
    // search from 12 finds the line end at 1 and returns "finished: x\n". With no earlier line
    // end, or a text of one byte or less, the whole text comes back.
    const std::size_t end = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    return end == std::string::npos ? text : text.substr(end + 1);
}

TEST_F(SessionTest, Build_ReportsItsEventsInOrderAndLeavesThePicture) {
    // The script gives the camera no direction: the engine writes the one it chose into the text.
    const Outcome o = Build(kSierpinski);
    ASSERT_TRUE(o.prepared) << o.err;
    EXPECT_TRUE(o.report.success) << o.err;
    EXPECT_FALSE(o.report.interrupted);
    EXPECT_FALSE(o.report.stopped);
    // The script saves no frames, so no frame events appear between the rewrite and the image.
    EXPECT_EQ(o.events, (Events{"started", "rewritten", "image", "finished"}));
    const BuildContext& context = session.Context();
    EXPECT_EQ(context.width, 24u);
    EXPECT_EQ(context.height, 16u);
    EXPECT_TRUE(context.imageComplete);
    EXPECT_TRUE(context.imageReady);
    EXPECT_EQ(context.progress.load(), 100.0);
    EXPECT_TRUE(context.selectionAllowed);
    EXPECT_NE(std::string(context.text.Text()).find("direction("), std::string::npos);
    EXPECT_EQ(context.textChangedCallback, nullptr) << "nothing of the build stays behind";
    EXPECT_EQ(context.frameCallback, nullptr);
    // The write-back echoes the camera it changed; the build's last line says it is over.
    EXPECT_EQ(LastLine(o.out).rfind("finished: ", 0), 0u) << o.out;
    EXPECT_NE(LastLine(o.out).find(" (clear proc time: "), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");
}

TEST_F(SessionTest, Animation_HandsOnEveryFrameUntilTheListenerRefuses) {
    // Every frame builds its own sets: save_frame clears them after the render.
    const std::string script =
        "for (i = 0; i < 3; i++) {\n" + std::string(kSierpinski) + "save_frame();\n}\n";
    Outcome o = Build(script);
    EXPECT_TRUE(session.Context().animation);
    EXPECT_TRUE(o.report.success) << o.err;
    EXPECT_EQ(o.events, (Events{"started", "frame", "frame", "frame", "image", "finished"}));

    Recorder refusing;
    refusing.framesWanted = 1;
    // With framesWanted 1, the first OnFrame returns false, so no image event follows and the
    // build fails.
    o = Build(script, refusing);
    EXPECT_EQ(o.events, (Events{"started", "frame", "finished"})) << "a refused frame ends the script";
    EXPECT_FALSE(o.report.success);
    EXPECT_NE(o.err.find("can't save frame"), std::string::npos) << o.err;
}

TEST_F(SessionTest, Prepare_PicksTheEngineAndRefusesWhatThePreScanRefuses) {
    Outcome o = Build("build inverse() translate(0, 0, 1.3) 0.5 S; set S = 0.5 S;\n");
    EXPECT_TRUE(o.prepared);
    // The inverse() map leads the pre-scan to the Mebius engine, which points back at the
    // session's own context.
    EXPECT_NE(dynamic_cast<Mebius*>(session.Engine()), nullptr);
    EXPECT_EQ(session.Engine()->context, &session.Context());

    o = Build("set A = matrix(1, 0, 0, 0, 1, 0, 0, 0, 1) A;\nset B = stretch(1, 0, 0, 0.5) B;\n");
    EXPECT_FALSE(o.prepared);
    // A refused pre-scan leaves no engine behind, even though the previous build had one.
    EXPECT_EQ(session.Engine(), nullptr);
    EXPECT_EQ(o.err,
              "error: line 2:9: Can't detect fractal type: map 'matrix' conficts with map 'stretch'\n");
    EXPECT_EQ(o.events, Events{}) << "nothing runs";
}

TEST_F(SessionTest, Errors_EndTheBuildWithTheirMessagesAndTheFinishedLine) {
    struct Case {
        const char* name;
        const char* script;
        bool stopped;
        const char* err; // the error stream
        const char* out; // the output stream before the finished line
    };
    const Case cases[] = {
        {"SyntaxError", "set A = ;\n", false, "error: line 1:9: unexpected token: ;\n", ""},
        {"NoSet", "camera position(0, 0, -5) vertical(0, 1, 0);\n", false, "error: no set defined!\n", ""},
        // The engine's own error raises its stop flag and is echoed on the output stream.
        {"VoidSet", "set A = 0.5 A;\nbuild A;\ncamera position(0, 0, -5) vertical(0, 1, 0);\n", true, "",
         "Set is void\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = Build(c.script);
        ASSERT_TRUE(o.prepared) << c.name << ": " << o.err;
        EXPECT_FALSE(o.report.success) << c.name;
        EXPECT_FALSE(o.report.interrupted) << c.name;
        EXPECT_EQ(o.report.stopped, c.stopped) << c.name;
        EXPECT_EQ(o.err, c.err) << c.name;
        // When there is no finished line, find returns npos and substr keeps the whole output.
        EXPECT_EQ(o.out.substr(0, o.out.find("finished: ")), c.out) << c.name << ": " << o.out;
        EXPECT_EQ(o.events, (Events{"started", "finished"})) << c.name;
    }
}

// A run that waits for the stop flag, or for the test to let it go.
struct WaitingRun {
    // Static and shared by the run function, the test thread and the stopping thread. Reset must
    // come before each test that uses them, because they keep their values across tests.
    static inline std::atomic<bool> entered{false};
    static inline std::atomic<bool> released{false};
    static inline std::atomic<int> runs{0};

    static bool Run(Digraph& engine) {
        // Clearing the stop flag before entered is set means that a Stop which waits for entered
        // cannot be wiped out by this reset.
        engine.stop = 0;
        ++runs;
        entered = true;
        while (!engine.stop && !released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A run let go by released reports success; a run ended by the stop flag reports failure.
        return !engine.stop;
    }
    static void Reset() {
        entered = released = false;
        runs = 0;
    }
};

TEST_F(SessionTest, Stop_FromAnotherThreadEndsTheRunAsInterrupted) {
    WaitingRun::Reset();
    session.SetRunFunction(&WaitingRun::Run);
    // Stop is sent only once the run has started, so it reaches the running function rather than
    // the preparation.
    std::thread user([this] {
        while (!WaitingRun::entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        session.Stop();
    });
    const Outcome o = Build(kSierpinski);
    user.join();
    EXPECT_TRUE(session.IsInterrupted());
    EXPECT_TRUE(o.report.interrupted);
    EXPECT_TRUE(o.report.stopped);
    EXPECT_FALSE(o.report.success);
    EXPECT_EQ(o.events, (Events{"started", "finished"}));
    // An interrupted run's output starts with "interrupted: " where the finished line would be.
    EXPECT_EQ(o.out.rfind("interrupted: ", 0), 0u) << o.out;
}

TEST_F(SessionTest, StopOrCloseBeforeTheRun_EndTheBuildWithoutRunningIt) {
    WaitingRun::Reset();
    session.SetRunFunction(&WaitingRun::Run);
    session.Context().text.AssignText(kSierpinski);
    const struct {
        void (BuildSession::*request)();
        const char* line;
    } cases[] = {{&BuildSession::Stop, "interrupted: "}, {&BuildSession::Close, "finished: "}};
    for (const auto& c : cases) {
        // Each request comes between Prepare and Run, so Run must honour it without calling the
        // run function, which here would keep waiting because nothing releases or stops it.
        ASSERT_TRUE(session.Prepare());
        (session.*c.request)();
        Recorder recorder;
        std::stringstream out;
        BuildReport report;
        {
            StreamRedirect redirectOut(std::cout, out.rdbuf());
            report = session.Run(recorder);
        }
        EXPECT_EQ(WaitingRun::runs, 0);
        EXPECT_TRUE(report.stopped);
        EXPECT_FALSE(report.success);
        EXPECT_EQ(out.str().rfind(c.line, 0), 0u) << out.str();
    }
    // The next build forgets them.
    WaitingRun::released = true;
    const Outcome o = Build(kSierpinski);
    EXPECT_FALSE(session.IsInterrupted());
    EXPECT_FALSE(session.IsClosing());
    EXPECT_EQ(WaitingRun::runs, 1);
    EXPECT_FALSE(o.report.stopped);
}

TEST_F(SessionTest, Close_KeepsTheEnginesErrorOutOfTheLog) {
    session.Context().text.AssignText(kSierpinski);
    ASSERT_TRUE(session.Prepare());
    // As when the owner closes while the run is under way: the engine's error is no news then.
    struct Closing : BuildListener {
        BuildSession* session = nullptr;
        // Closing as soon as the run starts puts the session in its closing state while the engine
        // fails.
        void OnRunStarted() override { session->Close(); }
    } closing;
    closing.session = &session;
    session.SetRunFunction([](Digraph& engine) {
        engine.Fail("Set is void");
        return false;
    });
    std::stringstream out;
    {
        StreamRedirect redirectOut(std::cout, out.rdbuf());
        session.Run(closing);
    }
    // Compare the VoidSet case above, where the same engine error, without Close, is echoed before
    // the finished line.
    EXPECT_EQ(out.str().rfind("finished: ", 0), 0u) << out.str();
}

// A zoom into the last picture, or a new size in both directions, starts from the last
// successful run's seed; anything else goes on from where the seed is.
TEST_F(SessionTest, SeedRule_ReusesTheLastSeedOnlyWhenBothDimensionsChangeOrOnAZoom) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        bool zoom;
        bool reused;
    };
    // Static so that the captureless lambda below can record the seed the engine starts with.
    static MulCongruential40 seedAtStart;
    session.SetRunFunction([](Digraph& engine) {
        seedAtStart = engine.context->rndSeed;
        // Allocates an 8 x 8 bitmap and returns true, so each case ends as a successful run.
        engine.context->AllocateBitmap(8, 8, 24);
        return true;
    });
    session.Context().text.AssignText(kSierpinski);
    // Measured against the last picture of 320 x 240: 640 x 480 changes both sides and reuses {1,
    // 2, 3}. 640 x 240 and 320 x 480 each change one side, and 320 x 240 changes none, so these
    // keep {4, 5, 6}. The same size with selectionVisible set counts as a zoom and reuses the last
    // seed.
    for (const Case& c :
         {Case{640, 480, false, true}, Case{640, 240, false, false}, Case{320, 480, false, false},
          Case{320, 240, false, false}, Case{320, 240, true, true}}) {
        ASSERT_TRUE(session.Prepare());
        BuildContext& context = session.Context();
        // The last picture: 320 x 240, with its depths.
        context.AllocateBitmap(320, 240, 24);
        context.depthValid = true;
        context.imageComplete = true;
        context.lastSeed = {1, 2, 3};
        context.rndSeed = {4, 5, 6};
        context.SetRequestedSize(c.width, c.height);
        context.selectionVisible = c.zoom;
        Recorder recorder;
        std::stringstream out;
        {
            StreamRedirect redirectOut(std::cout, out.rdbuf());
            session.Run(recorder);
        }
        const MulCongruential40 expected = c.reused ? MulCongruential40{1, 2, 3} : MulCongruential40{4, 5, 6};
        EXPECT_EQ(std::memcmp(&seedAtStart, &expected, sizeof expected), 0) << c.width << "x" << c.height;
        // Whichever seed the run starts with is stored as lastSeed for the next build.
        EXPECT_EQ(std::memcmp(&context.lastSeed, &expected, sizeof expected), 0) << "kept as the last seed";
    }
}

// The processor time is the run's own: what the thread did before it, the pre-scan included, is
// not counted, and a run that only waits costs next to nothing.
TEST_F(SessionTest, Timing_CountsOnlyTheRunsOwnProcessorTime) {
    session.SetRunFunction([](Digraph&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
    });
    // Half a second of this thread's processor time before the build.
    const std::uint64_t before = CurrentThreadProcessorTime().value_or(0);
    volatile double sink = 0;
    // If the half second is 5,000,000 units, one unit is 100 ns. The value_or ends the loop at
    // once if the clock cannot be read, and the volatile sink keeps the work from being optimised
    // away.
    for (long i = 0; CurrentThreadProcessorTime().value_or(before + 5000000) < before + 5000000; ++i)
        sink = sink + double(i) * 0.5;
    const Outcome o = Build(kSierpinski);
    ASSERT_TRUE(o.report.processorTime);
    // In the same units, the 100 ms sleep is 1,000,000, and 2,500,000 is a quarter of a second,
    // well below the half second spent before the build.
    EXPECT_GE(o.report.wallTime, 1000000u) << "the wait";
    EXPECT_LT(*o.report.processorTime, 2500000u) << "not the half second before the build";
    EXPECT_LE(*o.report.processorTime, o.report.wallTime);
}

// A line comment may end the text: the editor keeps the text as typed, without a final line end.
TEST_F(SessionTest, CommentOnTheLastLine_BuildsWithOrWithoutALineEnd) {
    // Each ending is appended straight after the script, including a bare "#" or "//" with nothing
    // after it.
    for (const std::string end : {"# done", "# done\n", "// done", "// done\r\n", "//", "#"}) {
        const Outcome o = Build(kSierpinski + end);
        EXPECT_TRUE(o.prepared) << end << ": " << o.err;
        EXPECT_TRUE(o.report.success) << end << ": " << o.err;
    }
}

TEST(MemoryBudget, TakesTheLargerOfAvailableAndAQuarterOfTotal) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    // 16384 MiB total and 3072 MiB available: a quarter of the total, 4096 MiB, is larger. With
    // 1024 and 800, the 800 beats 256. With tiny or zero inputs the result is 102400, a floor
    // under both.
    EXPECT_EQ(MemoryBudget(16384 * kMiB, 3072 * kMiB), std::int64_t(4096 * kMiB));
    EXPECT_EQ(MemoryBudget(1024 * kMiB, 800 * kMiB), std::int64_t(800 * kMiB));
    EXPECT_EQ(MemoryBudget(4096, 1000), 102400);
    EXPECT_EQ(MemoryBudget(0, 0), 102400);
}

TEST(MemoryBudget, PrepareTakesItFromTheMachine) {
    const std::optional<MemoryStatus> memory = GlobalMemoryStatus();
    ASSERT_TRUE(memory);
    BuildSession session;
    session.Context().text.AssignText(kSierpinski);
    ASSERT_TRUE(session.Prepare());
    // As the larger of available memory and a quarter of the total, the budget must lie between a
    // quarter of the total and the total.
    EXPECT_GE(session.Context().memoryBudget, std::int64_t(memory->totalPhys / 4));
    EXPECT_LE(session.Context().memoryBudget, std::int64_t(memory->totalPhys));
}

TEST(MemoryStatus, ParsesTotalAndAvailableBytes) {
    const struct {
        const char* text;
        std::uint64_t total;
        std::uint64_t available;
    } cases[] = {
        {"MemTotal:       16384 kB\nMemFree:    100 kB\nMemAvailable:   3072 kB\n", 16384ull * 1024,
         3072ull * 1024},
        // Kernels without MemAvailable: free + buffers + cache.
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", 1000ull * 1024,
         150ull * 1024},
        {"MemTotal:\t8 kB", 8 * 1024, 0},
    };
    // Without MemAvailable, the second case sums 100 + 20 + 30 kB to 150 kB. The third case is
    // tab-separated, has no line end and no available figure, and gives 0.
    for (const auto& c : cases) {
        const auto status = ParseMemInfo(c.text);
        ASSERT_TRUE(status) << c.text;
        EXPECT_EQ(status->totalPhys, c.total);
        EXPECT_EQ(status->availPhys, c.available);
    }
    // Parsing fails without a MemTotal line, or when the key only begins with MemTotal.
    EXPECT_FALSE(ParseMemInfo("MemFree: 10 kB\n"));
    EXPECT_FALSE(ParseMemInfo("MemTotalX: 10 kB\n"));
}

TEST(ThreadTime, ProcessorTimeGrowsWithWork) {
    const auto before = CurrentThreadProcessorTime();
    ASSERT_TRUE(before);
    volatile double sink = 0;
    std::optional<std::uint64_t> after;
    // Spin until the clock has moved; a tick is at most a few milliseconds.
    for (long i = 0; !(after = CurrentThreadProcessorTime()) || *after == *before; ++i)
        sink = sink + double(i) * 0.5;
    EXPECT_GT(*after, *before);
}

} // namespace
