/*
 * Tests DetectFractalType, the pre-scan that picks the engine from the map names in the text and
 * reads the animation settings, and CreateEngine, which builds a Mebius or Affine engine or
 * returns null. Detect runs the pre-scan with cerr captured, and the PreScan table compares the
 * returned type, error text, animation flag and frame rate. In the rows, 0 is the affine result, 1
 * the Möbius one and -2 a refusal. The last test checks that substitutions that double at every
 * level stop both the pre-scan and a full run with one identical error.
 */
#include "script/engine_factory.h"

#include "engine/affine.h"
#include "engine/build_context.h"
#include "engine/mebius.h"
#include "tests/script/parse_support.h"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// What one pre-scan yields: the returned type, the text written to cerr, and the context's
// animation flag and fps afterwards.
struct Detection {
    std::int32_t type = 0;
    std::string err;
    bool animation = false;
    float fps = 0;
};

// Runs the pre-scan over `script` with a context whose animation flag and frame rate start from
// values that no script here gives, so that a failed pass shows that it left them alone.
Detection Detect(const std::string& script) {
    BuildContext context;
    context.text.Assign(script.c_str());
    // A successful scan overwrites both values: rows without save_frame or fps expect false and 0.
    context.animation = true;
    context.fps = -1;
    std::stringstream err;
    Detection d;
    {
        // The redirect's scope limits the capture to the DetectFractalType call.
        StreamRedirect redirect(std::cerr, err.rdbuf());
        d.type = DetectFractalType(context);
    }
    d.err = err.str();
    d.animation = context.animation;
    d.fps = context.fps;
    return d;
}

// One table row: the script plus the expected type, animation flag, fps and cerr text.
struct DetectionCase {
    const char* name;
    std::string script;
    std::int32_t type;
    bool animation;
    float fps;
    std::string err;
};

// Makes gtest print only the row name for a failing case instead of the struct's bytes.
void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.name;
}

class PreScan : public testing::TestWithParam<DetectionCase> {};

// Maps count even in skipped text. save_frame outside comments marks an animation without ever
// running. The last fps wins even inside a loop that never runs, fps accepts only a plain number,
// and an fps inside a := substitution counts. scale with one or three arguments and the
// six-argument rotate are affine, while scale(1, 2) is refused.
TEST_P(PreScan, DecidesTheEngineAndReadsTheAnimationSettings) {
    const DetectionCase& c = GetParam();
    const Detection d = Detect(c.script);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.err, c.err);
    EXPECT_EQ(d.animation, c.animation);
    EXPECT_EQ(d.fps, c.fps);
}

const std::string kConflict = "set A = 0.5 A;\n"
                              "\n"
                              "set B = matrix(1, 0, 0, 0, 1, 0, 0, 0, 1) B;\n"
                              "\n"
                              "\n"
                              "\n"
                              "set C =   stretch(1, 0, 0, 0.5) C;\n";

// The failed rows expect the context's starting values (animation set, fps -1).
INSTANTIATE_TEST_SUITE_P(
    EngineFactory, PreScan,
    testing::Values(
        DetectionCase{"EmptyScriptIsAffine", "", 0, false, 0, ""},
        DetectionCase{"MapsOfBothFamiliesGiveNoHint",
                      "set A = id() translate(1, 0) reflect(0, 0, 1) scale(2) rotate(30) "
                      "rotate(0, 0, 1, 30) rotate_v(1, 0, 0, 0, 1, 0) weight(2) bound(0, 0, 0, 1) "
                      "empty() 0.5 A;",
                      0, false, 0, ""},
        DetectionCase{"ThreeScalesAreAffine", "x = 1; set A = scale(1, 2, 3) A;", 0, false, 0, ""},
        DetectionCase{"SixArgumentRotateIsAffine", "set A = rotate(0, 0, 1, 30, 2, 1) A;", 0, false, 0, ""},
        DetectionCase{"PlaneMapIsAffine", "set A = affine2d(0.5, 0, 0, 0.5, 0, 0) A;", 0, false, 0, ""},
        DetectionCase{"InverseIsMoebius", "set A = inverse() A;", 1, false, 0, ""},
        DetectionCase{"StretchIsMoebius", "set A = stretch(1, 0, 0, 0.5) A;", 1, false, 0, ""},
        DetectionCase{"MoebiusMapsAgree",
                      "set A = stretch(1, 0, 0, 0.5) A + stretch(0, 1, 0, 0.5) A + inverse(0, 0, 0, 2) A;", 1,
                      false, 0, ""},
        DetectionCase{"MapsInSkippedTextCount", "if (0) { set A = inverse() A; }", 1, false, 0, ""},
        DetectionCase{
            "MixedFamiliesAreRefused", kConflict, -2, true, -1,
            "error: line 7:11: Can't detect fractal type: map 'matrix' conficts with map 'stretch'\n"},
        DetectionCase{"MalformedMapIsRefused", "set A = 0.5 A;\n  set B = scale(1, 2) B;", -2, true, -1,
                      "error: line 2:11: wrong number of arguments in map\n"},
        DetectionCase{"TabIsOneColumn", "\tx = stretch(1);", -2, true, -1,
                      "error: line 1:6: wrong number of arguments in map\n"},
        DetectionCase{"StrayCharacterIsRefused", "x = 1;\n x = $;", -2, true, -1,
                      "error: line 2:6: unexpected char: '$'\n"},
        DetectionCase{"SaveFrameMakesAnAnimation", "if (0) save_frame();", 0, true, 0, ""},
        DetectionCase{"SaveFrameInACommentDoesNot", "// save_frame();\n/* save_frame(); */ x = 1;", 0, false,
                      0, ""},
        DetectionCase{"LastFpsWins", "fps(25);\nwhile (0) fps(29.97);", 0, false, 29.97f, ""},
        DetectionCase{"FpsTakesOnlyANumber", "fps(5 * 6);", -2, true, -1,
                      "error: line 1:7: expecting ')', found '*'\n"},
        DetectionCase{"FpsInASubstitutionCounts", "rate := fps(12);\nrate;", 0, false, 12, ""}),
    CaseName());

// CreateEngine hands back a Digraph, so the concrete engine is checked with dynamic_cast.
TEST(EngineFactory, CreatesTheEngineThatTheScriptNeeds) {
    BuildContext context;
    context.text.Assign("set A = inverse(0, 0, 0, 2) A;");
    std::unique_ptr<Digraph> moebius = CreateEngine(context);
    EXPECT_NE(dynamic_cast<Mebius*>(moebius.get()), nullptr);

    context.text.Assign("set A = scale(0.5) A;");
    std::unique_ptr<Digraph> affine = CreateEngine(context);
    EXPECT_NE(dynamic_cast<Affine*>(affine.get()), nullptr);

    context.text.Assign("set A = scale(0.5, 1) A;");
    std::stringstream err;
    // This redirect lasts to the end of the test; on refusal CreateEngine gives null and cerr
    // holds the pre-scan's message, pointing at scale in column 9.
    StreamRedirect redirect(std::cerr, err.rdbuf());
    EXPECT_EQ(CreateEngine(context), nullptr);
    EXPECT_EQ(err.str(), "error: line 1:9: wrong number of arguments in map\n");
}

// Each level uses the one below twice, so the last would read 2^60 copies of the first body. Where
// the bound is crossed depends on its size; the use that crosses it is reported by both passes.
TEST(EngineFactory, BothPassesEndOnSubstitutionsThatNeverStopGrowing) {
    // N0's body alone is malformed, yet the only error expected is the expansion bound, so
    // expansion is stopped before any body is parsed.
    std::string script = "N0 := 0.5 +;\n";
    for (int i = 1; i <= 60; ++i)
        script +=
            "N" + std::to_string(i) + " := N" + std::to_string(i - 1) + " N" + std::to_string(i - 1) + ";\n";
    script += "x = N60 1;\n";
    const Detection d = Detect(script);
    EXPECT_EQ(d.type, -2);
    // rfind(..., 0) == 0 tests only the prefix, since the line and column depend on where the
    // bound is crossed.
    EXPECT_EQ(d.err.rfind("error: line ", 0), 0u) << d.err;
    const std::string message = ": substitutions expand too far\n";
    ASSERT_GT(d.err.size(), message.size());
    EXPECT_EQ(d.err.substr(d.err.size() - message.size()), message);

    // The full run must fail with exactly the pre-scan's text, so both passes report the same
    // place.
    RunHarness h;
    const RunOutcome r = h.Run(script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, d.err);
}

} // namespace
