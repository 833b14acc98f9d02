/*
 * Tests camera setup on a small fixed scene. Each test builds a CameraScene, changes some engine
 * fields, runs Prepare and then SetupCamera, and checks the results: the view frame, the sample
 * spacing, where the lights end up, or the error text. Prepare must come first because several
 * checks read rootSet's centre and radius2, and the preparation fills those in. ZoomScene first
 * renders once so that a depth buffer exists. It then sets a visible selection rectangle and calls
 * SetupCamera again to test the zoom, capturing stdout to check the write-back log.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "tests/engine/render_scenes.h"

namespace {

using namespace render_scenes;

// A square [-1, 1]^2 at z = -1 seen from (0, 0, -5).
struct CameraScene {
    // The sample grid is set to the same 100 by 100 as the requested bitmap. At focal distance 1,
    // one sample therefore spans 2·tan(fov/2)/100, which the first test checks.
    CameraScene() {
        context.SetRequestedSize(100, 100);
        ResetScene(engine);
        engine.context = &context;
        Place(engine, FacingSquare(engine), {0, 0, -1}, {1, 1, 1});
        LookAt(engine, {0, 0, -5}, {0, 0, 0});
        engine.sampleWidth = 100;
        engine.sampleHeight = 100;
    }

    // An ASSERT inside a void helper only returns from the helper. A failed Prepare skips
    // SetupCamera, so callers that depend on it check stop again themselves.
    void SetUpCamera() {
        engine.Prepare();
        ASSERT_FALSE(engine.stop) << engine.errorText.Text();
        engine.SetupCamera();
    }

    BuildContext context;
    Affine engine;
};

// Mixing gtest's Test with the scene lets TEST_F bodies use engine and context directly, while
// loops can still build extra CameraScene objects on their own.
struct CameraFixture : ::testing::Test, CameraScene {};

// Compares the vectors component by component. The default 1e-9 suits exactly built frames;
// callers pass looser tolerances for positions derived from the depth buffer or from the bounding
// sphere.
void ExpectNear(const Vec3& a, const Vec3& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Looking from (0,0,-5) at the origin gives forward +z. The skewed vertical (0,2,1) loses its
// forward part and is normalised to up (0,1,0). Right is then up × forward = (1,0,0), which makes
// the frame left handed. Without stereo the focal distance is 1.
TEST_F(CameraFixture, SetupCamera_BuildsLeftHandedFrameAndSampleSize) {
    engine.vertical = {0, 2, 1}; // not perpendicular: straightened
    SetUpCamera();
    ASSERT_FALSE(engine.stop);
    ExpectNear(engine.forward, {0, 0, 1});
    ExpectNear(engine.up, {0, 1, 0});
    ExpectNear(engine.right, {1, 0, 0});
    EXPECT_EQ(engine.focalDistance, 1);
    EXPECT_NEAR(engine.pixelSize, 2 * std::tan(engine.fov / 2) / 100, 1e-15);
    EXPECT_EQ(engine.coneFactor, 0.8);
    EXPECT_EQ(engine.smoothingRadius, 2.5);
}

// Each case spoils one setting after Prepare and before SetupCamera, on a fresh scene. It then
// expects stop to be set and the given message. The added light lets the test check that a failed
// setup leaves the lights alone.
TEST_F(CameraFixture, SetupCamera_ReportsInvalidSettings) {
    struct Case {
        const char* name;
        void (*spoil)(Affine&, BuildContext&);
        const char* message;
    };
    // A vertical of (0,0,-3) is parallel to the view direction (0,0,1), so once its forward part
    // is removed nothing is left. That is why it fails just like a zero vertical.
    const Case cases[] = {
        {"zero width", [](Affine&, BuildContext& c) { c.requestedWidth = 0; }, "wrong bitmap size"},
        {"zero height", [](Affine&, BuildContext& c) { c.requestedHeight = 0; }, "wrong bitmap size"},
        {"zero direction",
         [](Affine& e, BuildContext&) {
             e.direction = {0, 0, 0};
         },
         "Invalid direction"},
        {"vertical along view",
         [](Affine& e, BuildContext&) {
             e.vertical = {0, 0, -3};
         },
         "Invalid vertical direction"},
        {"zero vertical",
         [](Affine& e, BuildContext&) {
             e.vertical = {0, 0, 0};
         },
         "Invalid vertical direction"},
        // The automatic camera standing in the scene's centre cannot aim.
        {"aim from centre",
         [](Affine& e, BuildContext&) {
             e.autoCamera = 1;
             e.position = e.rootSet->centre;
         },
         "Invalid direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, because each spoil changes engine or context state and a failed
        // setup leaves stop set.
        CameraScene fixture;
        fixture.engine.Prepare();
        c.spoil(fixture.engine, fixture.context);
        LightRecord light;
        light.attached = 0;
        light.position = {1, 1, 1};
        fixture.engine.lights.push_back(light);
        fixture.engine.SetupCamera();
        EXPECT_TRUE(fixture.engine.stop);
        EXPECT_STREQ(fixture.engine.errorText, c.message);
        // The lights stay as the script wrote them.
        ExpectNear(fixture.engine.lights[0].position, {1, 1, 1});
    }
}

// With autoCamera set, the camera is aimed at the bound's centre and moved back until the bounding
// sphere just fills the view: the distance is radius/sin(fov/2). The camera statement in
// context.text is where the new position and direction get written back.
TEST_F(CameraFixture, SetupCamera_AutomaticCameraFitsBoundingSphereAndWritesBack) {
    context.text = "camera position(0, 0, -20) vertical(0, 1, 0);";
    engine.autoCamera = 1;
    engine.position = {0, 0, -20};
    // The write-back prints the old clause values, so stdout is captured around Prepare and
    // SetupCamera.
    testing::internal::CaptureStdout();
    engine.Prepare();
    const double radius = std::sqrt(engine.rootSet->radius2);
    const Vec3 centre = engine.rootSet->centre;
    engine.SetupCamera();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(engine.stop);
    ExpectNear(engine.direction, {0, 0, 1}, 1e-6);
    EXPECT_NEAR((engine.position - centre).Length2(), std::pow(radius / std::sin(engine.fov / 2), 2), 1e-9);
    EXPECT_EQ(log, "camera changed:\nold position(0, 0, -20)\n");
    // The statement had no direction clause, so the write-back must have inserted one.
    EXPECT_NE(std::string(context.text.Text()).find("direction("), std::string::npos);
}

// The eyes sit at ±eyeSeparation/2 = ±0.2 along right (1,0,0) from the position (0,0,-5). In
// stereo mode the focal distance of 4 is kept, and pixelSize grows with it to 4·2·tan(fov/2)/100.
TEST_F(CameraFixture, SetupCamera_PlacesStereoEyesApart) {
    engine.stereo = 1;
    engine.eyeSeparation = 0.4;
    engine.focalDistance = 4;
    SetUpCamera();
    ExpectNear(engine.leftEye, {-0.2, 0, -5});
    ExpectNear(engine.rightEye, {0.2, 0, -5});
    EXPECT_EQ(engine.focalDistance, 4);
    EXPECT_NEAR(engine.pixelSize, 4 * 2 * std::tan(engine.fov / 2) / 100, 1e-15);
}

// Forward is (1,0,0) and up is (0,1,0), so right = up × forward = (0,0,-1). A camera-relative
// light's (x, y, z) is taken along right, up and forward.
TEST_F(CameraFixture, SetupCamera_MovesLightsIntoSceneCoordinates) {
    LookAt(engine, {0, 0, -5}, {1, 0, -5}); // looking along +x: right is -z
    LightRecord onCamera;
    onCamera.attached = 0;
    onCamera.position = {0, 0, 0};
    onCamera.direction = {0, 0, 1};
    onCamera.kind = LightRecord::Spot;
    LightRecord offset = onCamera;
    offset.position = {1, 2, 3};
    LightRecord sun;
    sun.direction = {0, -1, 0};
    sun.kind = LightRecord::Directional;
    engine.lights = {onCamera, offset, sun};
    SetUpCamera();
    ASSERT_FALSE(engine.stop);
    ExpectNear(engine.lights[0].position, {0, 0, -5});
    ExpectNear(engine.lights[0].direction, {1, 0, 0});
    // The offset (1,2,3) traced: (0,0,-5) + 1·(0,0,-1) + 2·(0,1,0) + 3·(1,0,0) = (3,2,-6).
    ExpectNear(engine.lights[1].position,
               Vec3{0, 0, -5} + Vec3{0, 0, -1} * 1 + Vec3{0, 2, 0} + Vec3{3, 0, 0});
    // The directional light becomes a point light 1000 bounding radii from the centre, on the side
    // its direction (0,-1,0) comes from. It gets attenuation (0,0,1) and shadows on.
    const LightRecord& s = engine.lights[2];
    EXPECT_EQ(s.kind, LightRecord::Point);
    ExpectNear(s.position, engine.rootSet->centre + Vec3{0, 1000 * std::sqrt(engine.rootSet->radius2), 0},
               1e-6);
    EXPECT_EQ(s.attenuation[0], 0);
    EXPECT_EQ(s.attenuation[1], 0);
    EXPECT_EQ(s.attenuation[2], 1);
    EXPECT_EQ(s.shadows, 1);

    // Converted once: setting the camera up again leaves the lights where they are.
    engine.SetupCamera();
    ExpectNear(engine.lights[0].position, {0, 0, -5});
    ExpectNear(engine.lights[1].direction, {1, 0, 0});
}

// A cross section turns shadows off for every light, cuts tracingDepth to 1 and sets coneFactor to
// 0.5 instead of 0.8. The section normal (0,0,3) is scaled to unit length.
TEST_F(CameraFixture, SetupCamera_CrossSectionTurnsOffShadowsAndReflections) {
    engine.section = 1;
    engine.sectionNormal = {0, 0, 3};
    engine.tracingDepth = 3;
    engine.lights.push_back(LightRecord());
    SetUpCamera();
    EXPECT_EQ(engine.lights[0].shadows, 0);
    EXPECT_EQ(engine.tracingDepth, 1);
    EXPECT_EQ(engine.coneFactor, 0.5);
    ExpectNear(engine.sectionNormal, {0, 0, 1});
}

// Renders the square once, so that a depth buffer exists for the zoom.
struct ZoomScene : CameraScene {
    // The render must succeed and leave depthValid set, because the zoom in SetupCamera reads the
    // depth under the selection. 64 << 20 is 67108864.
    void RenderFirst(int antialiasing) {
        context.memoryBudget = 64 << 20;
        context.text = "camera position(0, 0, -5) direction(0, 0, 1) vertical(0, 1, 0);";
        engine.antialiasing = antialiasing;
        ASSERT_TRUE(engine.Render());
        ASSERT_TRUE(context.depthValid);
    }
    // Returns the camera position after the zoom and keeps the captured log in the log field.
    Vec3 ZoomTo(BuildContext::Rect selection) {
        context.selection = selection;
        context.selectionVisible = true;
        testing::internal::CaptureStdout();
        engine.SetupCamera();
        log = testing::internal::GetCapturedStdout();
        return engine.position;
    }
    std::string log;
};

struct ZoomFixture : ::testing::Test, ZoomScene {};

// The square is 4 in front of the camera, so pixel is one pixel's width at that depth, about
// 0.0373. Pixels 40 to 59 are centred half a pixel below the image centre, which explains
// -0.5·pixel in x and y. The camera stops where 9.5 pixels fill halfTan: z = -1 -
// 19·0.0373/(2·0.443) ≈ -1.80.
TEST_F(ZoomFixture, SetupCamera_ZoomMovesTowardsSelectedSurface) {
    RenderFirst(1);
    // Pixels 40 to 59 of the square, which lies 4 in front of the camera: a patch
    // from -10 to +9 pixels of the centre, which the view, shrunk by 5 %, just holds once the
    // camera has moved up to it.
    const double pixel = 4 * engine.pixelSize;
    const double halfTan = 0.95 * std::tan(engine.fov / 2);
    const Vec3 p = ZoomTo({40, 40, 60, 60});
    EXPECT_NEAR(p.x, -0.5 * pixel, 0.01);
    EXPECT_NEAR(p.y, -0.5 * pixel, 0.01);
    EXPECT_NEAR(p.z, -1 - 19 * pixel / (2 * halfTan), 0.03);
    EXPECT_EQ(log.rfind("camera position changed:\nold position(0, 0, -5)\n", 0), 0u) << log;
}

// Both scenes use the same selection in image pixels, so whatever antialiasing the render used,
// the zoom must reach nearly the same position.
TEST_F(ZoomFixture, SetupCamera_ZoomFramesTheSameRegionWithAntialiasing) {
    RenderFirst(1);
    const Vec3 plain = ZoomTo({20, 30, 50, 60});
    ZoomScene other;
    other.RenderFirst(3);
    const Vec3 smooth = other.ZoomTo({20, 30, 50, 60});
    ExpectNear(plain, smooth, 0.05);
}

// Pixels 0 to 9 see only background, so the camera stays put and nothing is logged. Stereo also
// blocks the zoom. With autoCamera the automatic aim runs instead: the log starts with the full
// camera change and not a position-only one, and x stays on the axis.
TEST_F(ZoomFixture, SetupCamera_ZoomIgnoresBackgroundStereoAndAutomaticCamera) {
    RenderFirst(1);
    ExpectNear(ZoomTo({0, 0, 10, 10}), {0, 0, -5});
    EXPECT_EQ(log, "");
    engine.stereo = 1;
    engine.focalDistance = 5;
    ExpectNear(ZoomTo({40, 40, 60, 60}), {0, 0, -5});
    engine.stereo = 0;
    engine.autoCamera = 1;
    const Vec3 aimed = ZoomTo({40, 40, 60, 60});
    EXPECT_EQ(log.rfind("camera changed:", 0), 0u);
    EXPECT_EQ(log.find("camera position changed:"), std::string::npos);
    EXPECT_NEAR(aimed.x, 0, 1e-9);
}

} // namespace
