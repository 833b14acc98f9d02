/*
 * Tests the scene and setting statements of the script language and the material attributes that
 * follow a build. Most tests run ParseInto on a fresh affine engine and read the light records,
 * material and settings it leaves. Table suites compare the whole error text, position included.
 * The last tests run full scripts through RunHarness: they render a set of three half-size copies
 * of itself under a camera, check for lit pixels, and count the frames that save_frame passes to
 * the context's frame callback.
 */
#include "engine/affine.h"
#include "engine/material_record.h"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// pi / 180, the radians in one degree. Spot angles are converted with it when the engine reads
// degrees.
constexpr double kDegree = 0.017453292519943295;

// Only a position is given, so the light is a Point light. color(1) sets diffuse and specular on
// every channel. The other fields keep their defaults: attenuation starts 1 and ends 0, shadows
// on, beam 10, attached.
TEST(LightStatement, PointLightKeepsItsDefaults) {
    Affine engine;
    EXPECT_EQ(ParseInto(engine, "light position(0, 10, 0) color(1);"), "");
    ASSERT_EQ(engine.lights.size(), 1u);
    const LightRecord& l = engine.lights[0];
    EXPECT_EQ(l.kind, LightRecord::Point);
    EXPECT_EQ(l.position.y, 10);
    EXPECT_EQ(l.diffuse[2], 1);
    EXPECT_EQ(l.specular[0], 1);
    EXPECT_EQ(l.attenuation[0], 1);
    EXPECT_EQ(l.attenuation[2], 0);
    EXPECT_EQ(l.shadows, 1);
    EXPECT_EQ(l.beam, 10);
    EXPECT_EQ(l.attached, 1);
}

// A light with both a position and a direction is a Spot. In color(1, 0.5, 0, 2) the fourth value
// scales the first three, giving 2, 1 and 0 for both diffuse and specular. The spot angles are
// stored as cosines: in degrees spotInner is cos(10 * kDegree), about 0.985.
TEST(LightStatement, SpotTakesScaledColourAndConeCosines) {
    for (const bool radians : {false, true}) {
        Affine engine;
        engine.radians = radians;
        EXPECT_EQ(ParseInto(engine, "light position(0, 10, 0) direction(0, -1, 0) color(1, 0.5, 0, 2) "
                                    "spot_angles(10, 20) attenuation(0, 1, 2) beam_distribution(4) "
                                    "shadows(0) attachment(0);"),
                  "");
        ASSERT_EQ(engine.lights.size(), 1u);
        const LightRecord& l = engine.lights[0];
        // engine.radians decides whether the 10 and 20 are read as radians or as degrees.
        const double unit = radians ? 1 : kDegree;
        EXPECT_EQ(l.kind, LightRecord::Spot);
        EXPECT_EQ(l.diffuse[0], 2);
        EXPECT_EQ(l.specular[1], 1);
        EXPECT_EQ(l.specular[2], 0);
        EXPECT_DOUBLE_EQ(l.spotInner, std::cos(10 * unit));
        EXPECT_DOUBLE_EQ(l.spotOuter, std::cos(20 * unit));
        EXPECT_EQ(l.attenuation[1], 1);
        EXPECT_EQ(l.attenuation[2], 2);
        EXPECT_EQ(l.beam, 4);
        EXPECT_EQ(l.shadows, 0);
        EXPECT_EQ(l.attached, 0);
    }
}

// A light with only a direction is Directional. Unlike color, diffuse(1) leaves specular black,
// and specular(0.5) leaves diffuse black.
TEST(LightStatement, DirectionalLightWithDiffuseOnlyKeepsBlackSpecular) {
    Affine engine;
    EXPECT_EQ(
        ParseInto(engine, "light direction(1, -1, 0) diffuse(1); light position(0, 0, 1) specular(0.5);"),
        "");
    ASSERT_EQ(engine.lights.size(), 2u);
    EXPECT_EQ(engine.lights[0].kind, LightRecord::Directional);
    EXPECT_EQ(engine.lights[0].diffuse[1], 1);
    EXPECT_EQ(engine.lights[0].specular[1], 0);
    EXPECT_EQ(engine.lights[1].diffuse[1], 0);
    EXPECT_EQ(engine.lights[1].specular[1], 0.5);
}

TEST(LightStatement, SkippedLightIsNeitherAddedNorTested) {
    Affine engine;
    // This light has no color, so running it would fail with "color required". Inside if (0) it is
    // neither checked nor added.
    EXPECT_EQ(ParseInto(engine, "if (0) light position(1, 2, 3);"), "");
    EXPECT_TRUE(engine.lights.empty());
}

// clear_lights drops the point light given before it, so only the directional light remains.
// background_opacity writes the fourth background value. reflect_background(2) reads back as 1 and
// reflect_background(0) as 0. The second ParseInto works on the same engine and changes only what
// it names.
TEST(SceneStatements, ClearLightsAmbientAndBackground) {
    Affine engine;
    EXPECT_EQ(ParseInto(engine, "light position(0, 1, 0) color(1); clear_lights(); light direction(0, 0, 1) "
                                "color(1); ambient(0.1, 0.2, 0.3); background(1, 1, 1); "
                                "background_opacity(0.5); reflect_background(2);"),
              "");
    ASSERT_EQ(engine.lights.size(), 1u);
    EXPECT_EQ(engine.lights[0].kind, LightRecord::Directional);
    EXPECT_EQ(engine.ambient[2], 0.3);
    EXPECT_EQ(engine.background[0], 0);
    EXPECT_EQ(engine.background[2], 0);
    EXPECT_EQ(engine.background[3], 0.5);
    EXPECT_EQ(engine.reflectBackground, 1);
    EXPECT_EQ(ParseInto(engine, "background(0.25); reflect_background(0);"), "");
    EXPECT_EQ(engine.background[1], 0.25);
    EXPECT_EQ(engine.reflectBackground, 0);
}

TEST(SettingStatements, WriteTheEngineAndTheContext) {
    // RunHarness supplies a context for screen_size to write. precision takes zero or two values.
    // section takes a normal and an offset and turns sectioning on. screen_size cuts 640.9 and
    // 480.2 down to 640 and 480.
    RunHarness h;
    EXPECT_EQ(ParseInto(h.engine, "angles radian; tracing_depth(3); antialiasing(2); precision(); "
                                  "precision(1, 2); section(0, 1, 0, 0.5); screen_size(640.9, 480.2); "
                                  "if (0) fps(1); fps(29.97);"),
              "");
    EXPECT_EQ(h.engine.radians, 1);
    EXPECT_EQ(h.engine.tracingDepth, 3);
    EXPECT_EQ(h.engine.antialiasing, 2);
    EXPECT_EQ(h.engine.section, 1);
    EXPECT_EQ(h.engine.sectionNormal.y, 1);
    EXPECT_EQ(h.engine.sectionOffset, 0.5);
    EXPECT_EQ(h.context.requestedWidth, 640);
    EXPECT_EQ(h.context.requestedHeight, 480);
    EXPECT_EQ(ParseInto(h.engine, "angles degree;"), "");
    EXPECT_EQ(h.engine.radians, 0);
}

TEST(SettingStatements, SkippedSettingsChangeNothing) {
    // Nothing inside if (0) takes effect, and antialiasing(0) raises no error there, although
    // ZeroAntialiasing shows it does when run. The engine keeps depth 1, antialiasing 1 and no
    // section, and the context keeps the harness's width of 24.
    RunHarness h;
    EXPECT_EQ(ParseInto(h.engine,
                        "if (0) { angles radian; tracing_depth(3); antialiasing(0); section(0, 1, 0, 1); "
                        "screen_size(64, 48); ambient(1); background(1); background_opacity(0.5); "
                        "reflect_background(1); clear_lights(); }"),
              "");
    EXPECT_EQ(h.engine.radians, 0);
    EXPECT_EQ(h.engine.tracingDepth, 1);
    EXPECT_EQ(h.engine.antialiasing, 1);
    EXPECT_EQ(h.engine.section, 0);
    EXPECT_EQ(h.context.requestedWidth, 24);
    EXPECT_EQ(h.engine.ambient[0], 0);
    EXPECT_EQ(h.engine.background[0], 0);
    EXPECT_EQ(h.engine.background[3], 1);
    EXPECT_EQ(h.engine.reflectBackground, 0);
}

TEST(LightStatement, RepeatedAttributesKeepTheLastAndColoursTakeEveryForm) {
    Affine engine;
    // The later position wins, so x is 4. diffuse takes three plain values. The fourth specular
    // value scales the others: 1, 0.5 and 0.25 become 2, 1 and 0.5.
    EXPECT_EQ(ParseInto(engine, "light position(1, 2, 3) color(1) position(4, 5, 6) diffuse(0.1, 0.2, 0.3) "
                                "specular(1, 0.5, 0.25, 2);"),
              "");
    ASSERT_EQ(engine.lights.size(), 1u);
    const LightRecord& l = engine.lights[0];
    EXPECT_EQ(l.position.x, 4);
    EXPECT_EQ(l.diffuse[2], 0.3);
    EXPECT_EQ(l.specular[0], 2);
    EXPECT_EQ(l.specular[2], 0.5);
}

// attributes is written after "build A; ". expected lists diffuse, specular, ambient, reflection,
// shininess and power, in that order.
struct MaterialCase {
    const char* name;
    const char* attributes;
    MaterialRecord expected;
};

// Failures then show the row's name instead of its bytes.
void PrintTo(const MaterialCase& c, std::ostream* out) {
    *out << c.name;
}

class MaterialAttributes : public testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialAttributes, FillTheBuildsOwnMaterial) {
    Affine engine;
    ASSERT_EQ(ParseInto(engine, std::string("build A; ") + GetParam().attributes + ";"), "");
    ASSERT_NE(engine.rootSet, nullptr);
    ASSERT_NE(engine.rootSet->edges, nullptr);
    // The attributes land on the material of the root set's edges. In the rows, color sets
    // diffuse, specular and ambient alike, and a later diffuse overrides only diffuse. metall sets
    // diffuse and specular and clears ambient. The fourth ambient value scales the first three, so
    // 1, 0.5 and 0 become 0.5, 0.25 and 0.
    const MaterialRecord& m = *engine.rootSet->edges->material;
    const MaterialRecord& e = GetParam().expected;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(m.diffuse[i], e.diffuse[i]) << i;
        EXPECT_DOUBLE_EQ(m.specular[i], e.specular[i]) << i;
        EXPECT_DOUBLE_EQ(m.ambient[i], e.ambient[i]) << i;
    }
    EXPECT_EQ(m.reflection, e.reflection);
    EXPECT_EQ(m.shininess, e.shininess);
    EXPECT_EQ(m.power, e.power);
}

// A material written by attributes starts as diffuse 1, specular 0.4, ambient 1, reflection 1,
// shininess 5, power 3.
INSTANTIATE_TEST_SUITE_P(
    SceneStatements, MaterialAttributes,
    testing::Values(
        MaterialCase{
            "WeightAloneKeepsTheStart", "weight(2)", {{1, 1, 1}, {0.4, 0.4, 0.4}, {1, 1, 1}, 1, 5, 3}},
        MaterialCase{"DiffuseGrey", "diffuse(0.5)", {{0.5, 0.5, 0.5}, {0.4, 0.4, 0.4}, {1, 1, 1}, 1, 5, 3}},
        MaterialCase{
            "SpecularRgb", "specular(0.1, 0.2, 0.3)", {{1, 1, 1}, {0.1, 0.2, 0.3}, {1, 1, 1}, 1, 5, 3}},
        MaterialCase{"AmbientScaled",
                     "ambient(1, 0.5, 0, 0.5)",
                     {{1, 1, 1}, {0.4, 0.4, 0.4}, {0.5, 0.25, 0}, 1, 5, 3}},
        MaterialCase{"MetallSpelling",
                     "metall(0.3, 0.6, 0.9)",
                     {{0.3, 0.6, 0.9}, {0.3, 0.6, 0.9}, {0, 0, 0}, 1, 5, 3}},
        MaterialCase{"LaterAttributesWin",
                     "color(0.2) diffuse(0.7) shininess 12.5 shininess 7",
                     {{0.7, 0.7, 0.7}, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, 1, 7, 3}},
        MaterialCase{"ExpressionsInParentheses",
                     "reflection(1 / 4) power(2 * 3)",
                     {{1, 1, 1}, {0.4, 0.4, 0.4}, {1, 1, 1}, 0.25, 5, 6}}),
    CaseName());

class SceneErrors : public testing::TestWithParam<ParseErrorCase> {};

TEST_P(SceneErrors, EndTheRunWithTheirPosition) {
    Affine engine;
    EXPECT_EQ(ParseInto(engine, GetParam().script), GetParam().error);
    EXPECT_TRUE(engine.lights.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SceneStatements, SceneErrors,
    testing::Values(
        ParseErrorCase{"NoPositionOrDirection", "light color(1);",
                       "error: line 1:7: position or direction required"},
        ParseErrorCase{"NoColour", "x = 1;\nlight  position(1, 2, 3);", "error: line 2:8: color required"},
        ParseErrorCase{"NoAttribute", "light;", "error: line 1:6: unexpected token: ;"},
        ParseErrorCase{"TwoColourValues", "light position(0, 0, 0) diffuse(0.5, 0.5);",
                       "error: line 1:32: wrong number of arguments, should be 1,3 or 4"},
        ParseErrorCase{"FiveColourValues", "ambient(1, 2, 3, 4, 5);",
                       "error: line 1:8: too many arguments in function call"},
        ParseErrorCase{"EmptyColour", "background();",
                       "error: line 1:11: too few arguments in function call"},
        ParseErrorCase{"ClearLightsTakesNothing", "clear_lights(1);",
                       "error: line 1:14: expecting ')', found '1'"},
        ParseErrorCase{"OpacityCount", "background_opacity(1, 2);",
                       "error: line 1:19: too many arguments in function call"},
        ParseErrorCase{"PrecisionCount", "precision(1, 2, 3);",
                       "error: line 1:10: too many arguments in function call"},
        ParseErrorCase{"SignedFps", "fps(-5);", "error: line 1:5: unexpected token: -"},
        ParseErrorCase{"AnglesUnit", "angles grad;", "error: line 1:8: unexpected token: grad"},
        ParseErrorCase{"ZeroAntialiasing", "  antialiasing(0);",
                       "error: line 1:3: antialiasing must be at least 1"},
        ParseErrorCase{"SectionCount", "section(0, 0, 1);",
                       "error: line 1:8: too few arguments in function call"},
        ParseErrorCase{"ShininessIsBare", "build A; shininess(4);", "error: line 1:19: unexpected token: ("},
        ParseErrorCase{"TracingDepthTakesAnInteger", "tracing_depth(2.5);",
                       "error: line 1:15: expecting integer, found '2.5'"},
        ParseErrorCase{"TracingDepthTakesNoExpression", "tracing_depth(1 + 1);",
                       "error: line 1:17: expecting ')', found '+'"},
        ParseErrorCase{"LiteralRequiredAlsoWhenSkipped", "n = 2;\nif (0) tracing_depth(n);",
                       "error: line 2:22: expecting integer, found 'n'"},
        ParseErrorCase{"SignedAntialiasing", "antialiasing(-2);",
                       "error: line 1:14: expecting integer, found '-'"},
        ParseErrorCase{"FpsTakesNoExpression", "fps(2 * 3);", "error: line 1:7: expecting ')', found '*'"},
        ParseErrorCase{"SaveFrameTakesNothing", "save_frame(1);",
                       "error: line 1:12: expecting ')', found '1'"},
        ParseErrorCase{"ScreenSizeCount", "screen_size(640);",
                       "error: line 1:12: too few arguments in function call"},
        ParseErrorCase{"AnglesNeedAUnit", "angles;", "error: line 1:7: unexpected token: ;"},
        ParseErrorCase{"ClearLightsNeedsParentheses", "clear_lights;",
                       "error: line 1:13: expecting '(', found ';'"},
        ParseErrorCase{"ReflectBackgroundCount", "reflect_background();",
                       "error: line 1:19: too few arguments in function call"},
        ParseErrorCase{"LightPositionCount", "light position(1, 2) color(1);",
                       "error: line 1:15: too few arguments in function call"},
        ParseErrorCase{"LightDirectionCount", "light direction(1, 2, 3, 4) color(1);",
                       "error: line 1:16: too many arguments in function call"},
        ParseErrorCase{"SpotAnglesCount", "light position(0, 0, 0) color(1) spot_angles(10);",
                       "error: line 1:45: too few arguments in function call"},
        ParseErrorCase{"AttenuationCount", "light position(0, 0, 0) color(1) attenuation(1, 0);",
                       "error: line 1:45: too few arguments in function call"},
        ParseErrorCase{"BeamCount", "light position(0, 0, 0) color(1) beam_distribution();",
                       "error: line 1:51: too few arguments in function call"},
        ParseErrorCase{"ShadowsCount", "light position(0, 0, 0) color(1) shadows(1, 0);",
                       "error: line 1:41: too many arguments in function call"},
        ParseErrorCase{"AttachmentCount", "light position(0, 0, 0) color(1) attachment();",
                       "error: line 1:44: too few arguments in function call"},
        ParseErrorCase{"MaterialColourCount", "build A; specular(0.5, 0.5);",
                       "error: line 1:18: wrong number of arguments, should be 1,3 or 4"},
        ParseErrorCase{"ReflectionCount", "build A; reflection(0.5, 1);",
                       "error: line 1:20: too many arguments in function call"},
        ParseErrorCase{"PowerCount", "build A; power();",
                       "error: line 1:15: too few arguments in function call"},
        ParseErrorCase{"SignedShininess", "build A; shininess -3;", "error: line 1:20: unexpected token: -"},
        ParseErrorCase{"MaterialWithoutBuild", "x = 1; metal(0.5);",
                       "error: line 1:8: expecting EOF, found 'metal'"}),
    CaseName());

// T is the union of three half-size copies of itself: one at the origin, one moved by (1, 0, 0)
// and one by (0, 1, 0).
const std::string kTriangle =
    "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T + translate(0, 1, 0) scale(0.5) T;\n";
// The camera sits at z = -4 over the middle of the set and looks along +z.
const std::string kCamera = "camera position(0.5, 0.5, -4) direction(0, 0, 1) vertical(0, 1, 0);\n";

// Each row is read for width * 3 values starting at y * stride, so any values past the picture's
// width are skipped. The scan stops at the first nonzero value.
bool AnyLitPixel(const BuildContext& c) {
    for (std::uint32_t y = 0; y < c.height; ++y)
        for (std::uint32_t x = 0; x < c.width * 3; ++x)
            if (c.pixels[y * c.stride + x] != 0)
                return true;
    return false;
}

// Both runs reuse one harness, and Run replaces the script text each time. Without a light the
// picture stays all zero. The light of strength 40 sits behind the camera at z = -6.
TEST(SceneStatements, LightMakesTheRenderVisible) {
    RunHarness h;
    RunOutcome dark = h.Run(kTriangle + "build T;\n" + kCamera);
    ASSERT_TRUE(dark.ok) << dark.err;
    EXPECT_FALSE(AnyLitPixel(h.context));
    RunOutcome lit = h.Run(kTriangle + "build T; color(1, 0.8, 0.6) shininess 20;\n" + kCamera +
                           "light position(0.5, 0.5, -6) color(40);\n");
    ASSERT_TRUE(lit.ok) << lit.err;
    EXPECT_TRUE(AnyLitPixel(h.context));
}

// frames counts the callback's calls. accept is what the callback returns, and false makes
// save_frame fail with "can't save frame".
struct FrameLog {
    int frames = 0;
    bool accept = true;
};

// Matches the frame callback's shape. data is the FrameLog stored in frameCallbackData.
bool CountFrame(void* data) {
    auto* log = static_cast<FrameLog*>(data);
    ++log->frames;
    return log->accept;
}

// Each of the two loop passes builds, lights and saves, giving two frames. After the run no lights
// and no root set remain, yet the engine still holds one material. The save_frame under if (0)
// delivers nothing.
TEST(SaveFrame, DeliversFramesAndEmptiesTheSceneBetweenThem) {
    RunHarness h;
    FrameLog log;
    h.context.frameCallback = CountFrame;
    h.context.frameCallbackData = &log;
    const RunOutcome r = h.Run(kCamera + "for (i = 0; i < 2; i++) {\n" + kTriangle +
                               "build T; metal(0.5);\nlight position(0, 0, -5) color(1);\nsave_frame();\n}\n"
                               "if (0) save_frame();\n");
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(log.frames, 2);
    EXPECT_TRUE(h.engine.lights.empty());
    EXPECT_EQ(h.engine.materials.size(), 1u);
    EXPECT_EQ(h.engine.rootSet, nullptr);
}

struct FrameErrorCase {
    const char* name;
    const char* script;
    // The value the callback returns for this row. Only the Refused row passes false.
    bool accept;
    const char* error;
};

class SaveFrameErrors : public testing::TestWithParam<FrameErrorCase> {};

TEST_P(SaveFrameErrors, EndTheRunAtTheKeyword) {
    RunHarness h;
    FrameLog log;
    log.accept = GetParam().accept;
    h.context.frameCallback = CountFrame;
    h.context.frameCallbackData = &log;
    const RunOutcome r = h.Run(GetParam().script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, GetParam().error) << r.out << h.engine.errorText.Text();
}

INSTANTIATE_TEST_SUITE_P(
    SaveFrame, SaveFrameErrors,
    testing::Values(
        FrameErrorCase{"NothingBuilt", "camera position(0, 0, -4) vertical(0, 1, 0);\n save_frame();", true,
                       "error: line 2:2: no set defined!\n"},
        FrameErrorCase{"NothingBuiltSinceTheLastFrame",
                       "camera position(0, 0, -4) vertical(0, 1, 0);\nset T = scale(0.5) T + translate(1, 0, "
                       "0) scale(0.5) T; build T; "
                       "save_frame();\nsave_frame();",
                       true, "error: line 3:1: no set defined!\n"},
        FrameErrorCase{"UndefinedSet", "camera position(0, 0, -4) vertical(0, 1, 0);\nbuild B; save_frame();",
                       true,
                       "error: set 'B' is used but not defined\nerror: line 2:10: undefined sets found\n"},
        FrameErrorCase{"NoCamera",
                       "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T; build T; save_frame();", true,
                       "error: line 1:66: camera statement not found\n"},
        FrameErrorCase{"Refused",
                       "camera position(0, 0, -4) vertical(0, 1, 0);\nset T = scale(0.5) T + translate(1, 0, "
                       "0) scale(0.5) T; build T; save_frame();",
                       false, "error: line 2:66: can't save frame\n"}),
    CaseName());

} // namespace
