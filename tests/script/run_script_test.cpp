/*
 * End-to-end checks of whole script runs through RunHarness: a built set plus a camera renders a
 * picture into the build context, and further tests cover the automatic camera rewrite, the scene
 * reset before each run, the script's random stream, the error lines a run writes, scripts that
 * once misbehaved, not-a-number colours, and a stop raised from another thread.
 */
#include "engine/random.h"
#include "script/script_values.h"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// Three half-size copies of T, two of them shifted along x and y, make a self-similar triangle in
// the z = 0 plane; the camera sits 4 units in front of it looking along +z.
const std::string kTriangle =
    "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T + translate(0, 1, 0) scale(0.5) T;\n"
    "build T;\n";
const std::string kCamera = "camera position(0.5, 0.5, -4) direction(0, 0, 1) vertical(0, 1, 0);\n";

TEST(RunScript, RendersTheBuiltSetIntoTheContext) {
    RunHarness h;
    const RunOutcome r = h.Run(kTriangle + kCamera);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err, "");
    ASSERT_NE(h.context.pixels, nullptr);
    EXPECT_EQ(h.context.width, 24u);
    EXPECT_EQ(h.context.height, 16u);
    EXPECT_EQ(h.context.bitsPerPixel, 24u);
    EXPECT_EQ(h.context.stage, BuildStage::Building);
}

TEST(RunScript, AutomaticCameraRewritesTheStatementAndLogsTheOldPosition) {
    RunHarness h;
    // With no direction given, the run chooses position and direction itself, rewrites the
    // statement in the context's text and prints the old position.
    const RunOutcome r = h.Run(kTriangle + "camera position(0.5, 0.5, -4) vertical(0, 1, 0) fov(40);\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "camera changed:\nold position(0.5, 0.5, -4)\n");
    const std::string text = h.context.text.Text();
    EXPECT_NE(text.find("vertical(0, 1, 0) fov(40)"), std::string::npos) << text;
    // The new position and direction replace and follow the old position's arguments.
    EXPECT_EQ(text.find("position(0.5, 0.5, -4)"), std::string::npos) << text;
    const std::size_t direction = text.find(") direction(");
    ASSERT_NE(direction, std::string::npos) << text;
    // The first ')' after ") direction(" closes the new direction, and the untouched rest of the
    // statement must follow it directly.
    EXPECT_EQ(text.find(") vertical(0, 1, 0) fov(40);"), text.find(')', direction + 1)) << text;
}

TEST(RunScript, ResetsTheSceneBeforeEveryRun) {
    RunHarness h;
    h.engine.antialiasing = 3;
    h.engine.tracingDepth = 4;
    h.engine.radians = 1;
    h.engine.ambient[1] = 0.5;
    h.engine.background[3] = 0.5;
    h.engine.reflectBackground = 1;
    h.engine.shadowRatio = 7;
    h.engine.lights.emplace_back();
    // Every field set above differs from the value expected below, so each expectation shows a
    // reset.
    h.engine.stop = 1;
    // fov(45) in degrees proves that the angle unit was reset before the script ran.
    const RunOutcome r =
        h.Run(kTriangle + "camera position(0.5, 0.5, -4) direction(0, 0, 1) vertical(0, 1, 0) fov(45);");
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(h.engine.antialiasing, 1);
    EXPECT_EQ(h.engine.tracingDepth, 1);
    EXPECT_EQ(h.engine.radians, 0);
    EXPECT_EQ(h.engine.ambient[1], 0);
    EXPECT_EQ(h.engine.background[3], 1);
    EXPECT_EQ(h.engine.reflectBackground, 0);
    EXPECT_EQ(h.engine.shadowRatio, 2);
    EXPECT_TRUE(h.engine.lights.empty());
    // fov is stored in radians: 45 times pi/180.
    EXPECT_DOUBLE_EQ(h.engine.fov, 45 * 0.017453292519943295);
    EXPECT_EQ(h.context.bitsPerPixel, 24u);
}

TEST(RunScript, StepsTheScriptRandomStreamOncePerRun) {
    RunHarness h;
    h.context.rndSeed = MulCongruential40{101, 202, 303};
    MulCongruential40 expected = h.context.rndSeed;
    expected.Next();
    char digits[32];
    // The expected text is the next value of a copy of the seed, formatted with 18 digits; the
    // equality shows the run steps the stream exactly once before the script's rnd.
    const std::string value(digits, static_cast<std::size_t>(FormatNumber(digits, expected.Value(), 18)));
    EXPECT_EQ(h.Run("echo rnd(1);").out, value + "\n");

    h.context.rndSeed = MulCongruential40{7, 8, 9};
    const std::string seeded = h.Run("randomize(0.25); echo rnd(1);").out;
    h.context.rndSeed = MulCongruential40{1, 2, 3};
    EXPECT_EQ(h.Run("randomize(0.25); echo rnd(1);").out, seeded);
}

struct ReportCase {
    const char* name;
    std::string script;
    bool ok;
    std::string err;
};

// ok is the run's verdict and err is all it wrote to standard error; a run can fail with no error
// line, as EchoOnly and EngineError show.
class RunReports : public testing::TestWithParam<ReportCase> {};

TEST_P(RunReports, WriteTheirErrorLines) {
    RunHarness h;
    const RunOutcome r = h.Run(GetParam().script);
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.err, GetParam().err);
}

// Rows show the run's checks: an empty text fails in the parser, a camera counts even when if (0)
// skips it while a skipped build leaves no set, undefined sets are reported one per line ordered
// by name (B, C, D), and with tab size 1 the y in "\tx y;" is at column 4.
INSTANTIATE_TEST_SUITE_P(
    RunScript, RunReports,
    testing::Values(
        ReportCase{"EchoOnly", "echo 1;", false, ""},
        ReportCase{"EmptyText", "", false, "error: line 0:0: Empty source file!\n"},
        ReportCase{"SetsWithoutCamera", kTriangle, false, "error: camera statement not found\n"},
        ReportCase{"ClearSetsWithoutCamera", "clearSets;", false, "error: camera statement not found\n"},
        ReportCase{"SkippedCameraCounts", "if (0) " + kCamera + kTriangle, true, ""},
        ReportCase{"CameraWithoutBuild", kCamera + "set A = scale(0.5) A;", false,
                   "error: no set defined!\n"},
        ReportCase{"SkippedBuild", kCamera + "if (0) build A;", false, "error: no set defined!\n"},
        ReportCase{"UndefinedSets", kCamera + "build C + B; set D;", false,
                   "error: set 'B' is used but not defined\nerror: set 'C' is used but not defined\n"
                   "error: set 'D' is used but not defined\n"},
        ReportCase{"SyntaxErrorAfterTab", kCamera + "\tx y;", false,
                   "error: line 2:4: unexpected token: y\n"},
        ReportCase{"EngineError",
                   kTriangle + "camera position(0, 0, -4) direction(0, 0, 1) vertical(0, 0, 0);", false, ""}),
    CaseName());

// Scripts that once crashed, read past a buffer or never finished. At this size a sound engine
// ends each in milliseconds; a hang is left to the test's time limit.
const std::string kTetrahedron =
    "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T\n"
    "      + translate(0, 1, 0) scale(0.5) T + translate(0, 0, 1) scale(0.5) T;\n"
    "build T;\n";
// Sample counts too large for memory are refused with this single line.
const std::string kTooManySamples = "error: not enough memory for bitmap\n";
// Each row must either finish or refuse with kTooManySamples; the geometry rows put the eye or a
// light exactly on a corner of the tetrahedron or where corners meet.
INSTANTIATE_TEST_SUITE_P(
    HostileScripts, RunReports,
    testing::Values(
        ReportCase{"SampleWidthBeyond32Bits", kTriangle + kCamera + "antialiasing(268435456);", false,
                   kTooManySamples},
        ReportCase{"SampleWidthWrappingToThePictureWidth", kTriangle + kCamera + "antialiasing(268435457);",
                   false, kTooManySamples},
        ReportCase{"SampleBlockBeyondTheBudget",
                   kTriangle + kCamera + "screen_size(1, 1); antialiasing(1000);", false, kTooManySamples},
        ReportCase{"EyeOnACorner",
                   kTetrahedron + "camera position(0, 0, 0) direction(1, 1, 1) vertical(0, 1, 0);\n"
                                  "light position(2, 3, -2) color(1);",
                   true, ""},
        ReportCase{"ShadowingLightOnACorner",
                   kTetrahedron + "camera position(-1, 3, -2) direction(1, -2.5, 2.5) vertical(0, 1, 0);\n"
                                  "light position(0, 0, 0) color(1);",
                   true, ""},
        ReportCase{"ShadowingLightWhereCornersMeet",
                   kTetrahedron + "camera position(-1, 3, -2) direction(1, -2.5, 2.5) vertical(0, 1, 0);\n"
                                  "light position(0.5, 0, 0.5) color(1);",
                   true, ""},
        ReportCase{"TracingDepthFarBeyondTheLastRay", kTriangle + kCamera + "tracing_depth(2147483647);",
                   true, ""}),
    CaseName());

// A colour that is not a number turns the pixels it reaches black; the others come out as with a
// number in its place.
struct NotANumberCase {
    const char* name;
    std::string script; // V stands for the value
    const char* number;
};

class NotANumberColours : public testing::TestWithParam<NotANumberCase> {};

TEST_P(NotANumberColours, TurnThePixelsTheyReachBlack) {
    // render replaces every 'V' in the row's script with the given text, runs it and copies stride
    // times height bytes of the picture.
    const auto render = [](const std::string& value, std::vector<unsigned char>& pixels) {
        std::string script = GetParam().script;
        for (std::size_t at; (at = script.find('V')) != std::string::npos;)
            script.replace(at, 1, value);
        RunHarness h;
        const RunOutcome r = h.Run(script);
        ASSERT_TRUE(r.ok) << r.err;
        pixels.assign(h.context.pixels, h.context.pixels + std::size_t(h.context.stride) * h.context.height);
    };
    std::vector<unsigned char> withNaN;
    std::vector<unsigned char> withNumber;
    // (0 / 0) gives not a number in the script.
    render("(0 / 0)", withNaN);
    render(GetParam().number, withNumber);
    ASSERT_EQ(withNaN.size(), withNumber.size());
    int blackened = 0;
    // Bytes are compared three at a time; each group must be black or equal to the one rendered
    // with the number, and at least one must have turned black.
    for (std::size_t k = 0; k < withNaN.size(); k += 3) {
        const bool black = !withNaN[k] && !withNaN[k + 1] && !withNaN[k + 2];
        const bool same = std::equal(withNaN.begin() + k, withNaN.begin() + k + 3, withNumber.begin() + k);
        EXPECT_TRUE(black || same) << "byte " << k;
        blackened += black && !same;
    }
    EXPECT_GT(blackened, 0);
}

// In the Background row the camera faces -z, away from the triangle at z = 0; the Reflection row
// sets tracing depth 2 and a reflected background so reflected rays carry colour.
INSTANTIATE_TEST_SUITE_P(
    RunScript, NotANumberColours,
    testing::Values(
        NotANumberCase{"Ambient", kTriangle + kCamera + "ambient(V);", "1"},
        NotANumberCase{"Background",
                       "camera position(0, 0, -4) direction(0, 0, -1) vertical(0, 1, 0);\n" + kTriangle +
                           "background(V);",
                       "1"},
        NotANumberCase{"LightColour", kTriangle + kCamera + "light position(0.5, 0.5, -3) color(V);", "1"},
        NotANumberCase{"SpotAngle",
                       kTriangle + kCamera +
                           "light position(0.5, 0.5, -3) direction(0, 0, 1) color(1) spot_angles(10, V);",
                       "20"},
        NotANumberCase{
            "Reflection",
            "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T + translate(0, 1, 0) scale(0.5) T;\n"
            "build T; reflection(V);\n" +
                kCamera + "ambient(1); tracing_depth(2); reflect_background(1); background(0.5);",
            "0.5"}),
    CaseName());

TEST(RunScript, UndefinedSetsLeaveNoPicture) {
    RunHarness h;
    EXPECT_FALSE(h.Run(kCamera + "build B;").ok);
    EXPECT_EQ(h.context.pixels, nullptr);
}

// A stop during a long loop: the rest is only read, its syntax error stays silent, while the
// driver's own checks still report.
TEST(RunScript, ParserErrorsAfterAStopAreSilent) {
    // The loop of 1e15 iterations keeps the parser busy long enough for the other thread to raise
    // the stop.
    for (const auto& [tail, err] : {std::pair<std::string, std::string>{kCamera + kTriangle + "x y;", ""},
                                    {"set A;", "error: camera statement not found\n"}}) {
        RunHarness h;
        // The run clears the stop flag as it begins: the stop goes in once the run is under way.
        std::thread stopper([&h] {
            while (h.context.stage != BuildStage::Parsing)
                std::this_thread::yield();
            h.engine.stop = 1;
        });
        const RunOutcome r = h.Run("for (i = 0; i < 1e15; i++) {}\n" + tail);
        // Joined inside the loop body, since the thread holds a reference to this iteration's
        // harness.
        stopper.join();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.err, err);
    }
}

} // namespace
