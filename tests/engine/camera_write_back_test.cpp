/*
 * Tests how camera values are written back into the script text. ReportCameraChanged replaces or
 * inserts the position and direction clauses of the camera statement, while
 * ReportCameraPositionChanged touches only the position. Each one prints the old clause values to
 * stdout and calls the context's text-changed callback. The fixture counts callback calls in
 * notices and captures the log around each call. Scripts without a real camera statement,
 * animation mode and non-finite values must leave the text, the log and the counter untouched.
 * FindCameraStatement is also checked directly for the spans it reports.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/affine.h"
#include "engine/build_context.h"
#include "engine/camera_write_back.h"

namespace {

// The automatic camera's values: one tenth shows 17 significant digits, the direction 4.
const Vec3 kPosition{0.1, 0, -2.5};
const Vec3 kDirection{0.70710678, 0, 0.70710678};
// Written clauses have no spaces after commas; zero prints as 0.
const std::string kNewPosition = "0.10000000000000001,0,-2.5";
const std::string kNewDirection = "0.7071,0,0.7071";

struct WriteBack : ::testing::Test {
    WriteBack() {
        engine.context = &context;
        // The callback casts its data back to int and increments it, so pointing the data at
        // notices counts text changes.
        context.textChangedCallback = [](void* data) { ++*static_cast<int*>(data); };
        context.textChangedCallbackData = &notices;
    }

    // Runs one write-back on `script`; returns its result and keeps the log.
    bool Run(const std::string& script, bool zoom) {
        context.text = script.c_str();
        testing::internal::CaptureStdout();
        // zoom selects the position-only write-back, which leaves any direction clause alone.
        const bool result = zoom ? engine.ReportCameraPositionChanged(kPosition)
                                 : engine.ReportCameraChanged(kPosition, kDirection);
        log = testing::internal::GetCapturedStdout();
        return result;
    }

    BuildContext context;
    Affine engine;
    int notices = 0;
    std::string log;
};

TEST_F(WriteBack, ReportCamera_RewritesStatementAndLogsOldValues) {
    struct Case {
        const char* name;
        bool zoom;
        std::string script;
        std::string expected;
        std::string log;
    };
    const std::string p = kNewPosition;
    const std::string d = kNewDirection;
    const Case cases[] = {
        {"position only: direction follows it", false, "camera position(0, 0, -5) vertical(0, 1, 0);\r\n",
         "camera position(" + p + ") direction(" + d + ") vertical(0, 1, 0);\r\n",
         "camera changed:\nold position(0, 0, -5)\n"},
        {"both clauses replaced in place", false,
         "camera direction(1, 0, 0) position(1,2,3) vertical(0,1,0);",
         "camera direction(" + d + ") position(" + p + ") vertical(0,1,0);",
         "camera changed:\nold position(1,2,3)\nold direction(1, 0, 0)\n"},
        {"only fov: direction, then position, then fov", false, "camera fov(30);",
         "camera direction(" + d + ") position(" + p + ") fov(30);", "camera changed:\n"},
        {"zoom leaves the direction alone", true,
         "camera position(1, 2, 3) direction(0, 0, 1) vertical(0, 1, 0);",
         "camera position(" + p + ") direction(0, 0, 1) vertical(0, 1, 0);",
         "camera position changed:\nold position(1, 2, 3)\n"},
        {"zoom adds a missing position", true, "camera vertical(0, 1, 0);",
         "camera position(" + p + ") vertical(0, 1, 0);", "camera position changed:\n"},
        {"comments are not statements", false,
         "// camera position(9)\r\n# camera position(8)\r\n/* camera position(7) */\r\ncamera position(1, 1, "
         "1) "
         "vertical(0, 1, 0);",
         "// camera position(9)\r\n# camera position(8)\r\n/* camera position(7) */\r\ncamera position(" + p +
             ") direction(" + d + ") vertical(0, 1, 0);",
         "camera changed:\nold position(1, 1, 1)\n"},
        {"strings are not statements", true,
         "echo \"camera position(9)\";\r\necho 'camera \\' position(8)';\r\ncamera position(1, 1, 1) "
         "vertical(0, 1, 0);",
         "echo \"camera position(9)\";\r\necho 'camera \\' position(8)';\r\ncamera position(" + p +
             ") vertical(0, 1, 0);",
         "camera position changed:\nold position(1, 1, 1)\n"},
        {"a keyword inside another clause's parentheses", true, "camera fov(position(2)) position(3, 4, 5);",
         "camera fov(position(2)) position(" + p + ");", "camera position changed:\nold position(3, 4, 5)\n"},
        {"the next statement ends the camera statement", true,
         "camera vertical(0, 1, 0);\r\nlight position(1, 2, 3);",
         "camera position(" + p + ") vertical(0, 1, 0);\r\nlight position(1, 2, 3);",
         "camera position changed:\n"},
        {"the last position clause is the one in force", true, "camera position(1,1,1) position(2,2,2);",
         "camera position(1,1,1) position(" + p + ");", "camera position changed:\nold position(2,2,2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices = 0;
        EXPECT_TRUE(Run(c.script, c.zoom));
        EXPECT_EQ(context.text.Text(), c.expected);
        EXPECT_EQ(log, c.log);
        // Each successful write-back calls the callback exactly once, even when two clauses
        // change.
        EXPECT_EQ(notices, 1);
    }
}

TEST_F(WriteBack, ReportCamera_WithoutStatementChangesAndLogsNothing) {
    for (bool zoom : {false, true}) {
        // These scripts have no camera statement outside comments and strings: there is an
        // unterminated block comment, and one is empty text. All of them must return false and
        // change nothing.
        for (const char* script : {"x = 1;\r\n", "// camera position(1, 2, 3)\r\n", "echo \"camera\";",
                                   "/* camera position(1, 2, 3)", ""}) {
            SCOPED_TRACE(script);
            EXPECT_FALSE(Run(script, zoom));
            EXPECT_STREQ(context.text.Text(), script);
            EXPECT_EQ(log, "");
            EXPECT_EQ(notices, 0);
        }
    }
}

TEST_F(WriteBack, ReportCamera_InAnimationChangesAndLogsNothing) {
    // In animation mode neither write-back runs, with or without zoom.
    context.animation = true;
    const std::string script = "camera position(0, 0, -5) vertical(0, 1, 0);";
    for (bool zoom : {false, true}) {
        EXPECT_FALSE(Run(script, zoom));
        EXPECT_EQ(context.text.Text(), script);
        EXPECT_EQ(log, "");
        EXPECT_EQ(notices, 0);
    }
}

// The script would read inf and nan back as variables worth 0.
TEST_F(WriteBack, ReportCamera_NotFiniteChangesAndLogsNothing) {
    const std::string script = "camera position(0, 0, -5) vertical(0, 1, 0);";
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each call gets exactly one bad argument, either position or direction, and all three calls
    // must refuse before logging anything.
    for (const Vec3& bad : {Vec3{inf, inf, -inf}, Vec3{0, nan, 0}}) {
        context.text = script.c_str();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine.ReportCameraChanged(bad, kDirection));
        EXPECT_FALSE(engine.ReportCameraChanged(kPosition, bad));
        EXPECT_FALSE(engine.ReportCameraPositionChanged(bad));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(context.text.Text(), script);
        EXPECT_EQ(notices, 0);
    }
}

// cameraEnd is 6, the length of "camera". The stray ')' at index 22 makes the scan drop the
// position spans and find no direction.
TEST(FindCameraStatement, UnmatchedParenthesisForgetsThePosition) {
    CameraStatementSpans spans;
    const char* text = "camera position(1, 2) ) direction(0, 0, 1);";
    Corvex::FindCameraStatement(text, spans);
    EXPECT_EQ(spans.cameraEnd, 6);
    EXPECT_EQ(spans.positionStart, CameraStatementSpans::kNone);
    EXPECT_EQ(spans.positionEnd, CameraStatementSpans::kNone);
    EXPECT_EQ(spans.directionStart, CameraStatementSpans::kNone);

    // Spans cover the text between a clause's parentheses: position's "1, (2), 3" runs from index
    // 16 up to the ')' at 25, with the nested pair kept. direction's "0,0,1" runs from 37 to 42.
    // The text ends without a semicolon.
    Corvex::FindCameraStatement("camera position(1, (2), 3) direction(0,0,1)", spans);
    EXPECT_EQ(spans.positionStart, 16);
    EXPECT_EQ(spans.positionEnd, 25);
    EXPECT_EQ(spans.directionStart, 37);
    EXPECT_EQ(spans.directionEnd, 42);
}

} // namespace
