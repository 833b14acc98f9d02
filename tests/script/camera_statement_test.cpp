/*
 * Tests the script's camera statement by parsing into an Affine engine with ParseInto, which
 * returns the error text and an empty string on success. The tests check what each attribute
 * stores and that an omitted direction turns on automatic aiming with a fifty-degree field of
 * view. They also check that fov follows the angle unit and that a statement in an untaken branch
 * writes nothing. The error tables feed the shared ParseErrors suite, each row giving the expected
 * message with its line and column.
 */
#include "engine/affine.h"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields start at values opposite to the expected results, so each expectation shows that the
// statement overwrote them.
TEST(CameraStatement, WithoutDirectionAimsAutomaticallyAtFiftyDegrees) {
    Affine engine;
    engine.stereo = 1;
    engine.fov = 1;
    engine.autoCamera = 0;
    // With no direction attribute, autoCamera is turned on and stereo is cleared, even though both
    // were preset the other way.
    EXPECT_EQ(ParseInto(engine, "camera position(0, 0, -5) vertical(0, 1, 0);"), "");
    EXPECT_EQ(engine.position.z, -5);
    EXPECT_EQ(engine.vertical.y, 1);
    EXPECT_EQ(engine.autoCamera, 1);
    EXPECT_EQ(engine.stereo, 0);
    // 50 × 0.017453292519943295 = 0.8726646259944445, fifty degrees held in radians.
    EXPECT_DOUBLE_EQ(engine.fov, 0.8726646259944445);
}

TEST(CameraStatement, StoresEveryAttributeTheLastOneWinning) {
    Affine engine;
    // position is given twice, and the later (4, 5, 6) replaces (1, 2, 3); stereo(0.2, 4) supplies
    // the eye separation and then the focal distance.
    EXPECT_EQ(ParseInto(engine, "camera position(1, 2, 3) direction(0, 0, 1) vertical(0, 1, 0) fov(30) "
                                "stereo(0.2, 4) position(4, 5, 6);"),
              "");
    EXPECT_EQ(engine.position.x, 4);
    EXPECT_EQ(engine.position.z, 6);
    EXPECT_EQ(engine.direction.z, 1);
    // Giving a direction keeps automatic aiming off.
    EXPECT_EQ(engine.autoCamera, 0);
    // fov is written in degrees and stored in radians, so 30 becomes 30 × π/180.
    EXPECT_DOUBLE_EQ(engine.fov, 30 * 0.017453292519943295);
    EXPECT_EQ(engine.stereo, 1);
    EXPECT_EQ(engine.eyeSeparation, 0.2);
    EXPECT_EQ(engine.focalDistance, 4);
}

TEST(CameraStatement, FieldOfViewFollowsTheAngleUnit) {
    Affine engine;
    // With radians on, fov(1.5) is stored unconverted.
    engine.radians = 1;
    EXPECT_EQ(ParseInto(engine, "camera position(0, 0, -5) direction(0, 0, 1) vertical(0, 1, 0) fov(1.5);"),
              "");
    EXPECT_EQ(engine.fov, 1.5);
}

TEST(CameraStatement, SkippedStatementLeavesTheCameraAlone) {
    Affine engine;
    EXPECT_EQ(ParseInto(engine,
                        "if (0) camera position(1, 1, 1) direction(1, 0, 0) vertical(0, 0, 1) stereo(1, 1);"),
              "");
    // After the skipped statement these match a freshly made engine, so none of its attributes
    // were written.
    EXPECT_EQ(engine.position.z, -5);
    EXPECT_EQ(engine.direction.z, 1);
    EXPECT_EQ(engine.stereo, 0);
}

// The missing-attribute errors point at the camera keyword (2:3 here because of the two-space
// indent, 1:8 after "if (0) "). NoPositionSkipped shows that this check also runs in an untaken
// branch. Argument-count errors instead point at the opening parenthesis of the attribute.
INSTANTIATE_TEST_SUITE_P(
    CameraStatement, ParseErrors,
    testing::Values(ParseErrorCase{"NoPosition", "x = 1;\n  camera direction(0, 0, 1) vertical(0, 1, 0);",
                                   "error: line 2:3: camera position required"},
                    ParseErrorCase{"NoPositionSkipped", "if (0) camera direction(0, 0, 1) vertical(0, 1, 0);",
                                   "error: line 1:8: camera position required"},
                    ParseErrorCase{"NoVertical", "camera position(0, 0, 1) fov(20);",
                                   "error: line 1:1: camera vertical direction required"},
                    ParseErrorCase{"NoAttribute", "camera;", "error: line 1:7: unexpected token: ;"},
                    ParseErrorCase{"ShortVector", "camera position(0, 0) vertical(0, 1, 0);",
                                   "error: line 1:16: too few arguments in function call"},
                    ParseErrorCase{"LongFov", "camera position(0, 0, 1) vertical(0, 1, 0) fov(1, 2);",
                                   "error: line 1:47: too many arguments in function call"}),
    CaseName());

// The field of view lies strictly between 0 and 180 degrees, in either angle unit.
#define QV_FOV(angle) "camera position(0, 0, 1) vertical(0, 1, 0) fov(" angle ");"
// Column 44 is where fov starts in the QV_FOV text; the radian variant adds the 15 characters of
// "angles radian; " to give 59.
const char* const kFovError = "error: line 1:44: fov must be between 0 and 180 degrees";
const char* const kRadianFovError = "error: line 1:59: fov must be between 0 and 180 degrees";
// NaN from 0 / 0 fails the range check, 30 radians lies beyond 180 degrees, and PI radians equals
// 180, so all three are rejected. Narrow and Wide sit just inside the range and are accepted.
// Skipped shows that the range check, unlike the position check, is not applied in an untaken
// branch.
INSTANTIATE_TEST_SUITE_P(
    FieldOfView, ParseErrors,
    testing::Values(
        ParseErrorCase{"Zero", QV_FOV("0"), kFovError}, ParseErrorCase{"Negative", QV_FOV("-40"), kFovError},
        ParseErrorCase{"Straight", QV_FOV("180"), kFovError},
        ParseErrorCase{"Reflex", QV_FOV("200"), kFovError}, ParseErrorCase{"Huge", QV_FOV("1e9"), kFovError},
        ParseErrorCase{"NotANumber", QV_FOV("0 / 0"), kFovError},
        ParseErrorCase{"ThirtyRadians", "angles radian;\n" QV_FOV("30"),
                       "error: line 2:44: fov must be between 0 and 180 degrees"},
        ParseErrorCase{"PiRadians", "angles radian; " QV_FOV("PI"), kRadianFovError},
        ParseErrorCase{"Narrow", QV_FOV("0.001"), ""}, ParseErrorCase{"Wide", QV_FOV("179.9"), ""},
        ParseErrorCase{"Skipped", "if (0) " QV_FOV("0"), ""}),
    CaseName());
#undef QV_FOV

} // namespace
