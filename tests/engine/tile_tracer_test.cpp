#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "engine/walker.h"
#include "tests/engine/render_scenes.h"

namespace {

using namespace render_scenes;

// The square [-2, 2]^2 in the plane z = 0, seen head-on from (0, 0, -5) in a 100 x 100 picture:
// pixel (50, 49) looks at its middle, and one pixel spans about 0.0466 on it.
struct ShadingScene {
    ShadingScene() {
        context.SetRequestedSize(100, 100);
        context.memoryBudget = 64 << 20;
        ResetScene(engine);
        engine.context = &context;
        square = Place(engine, FacingSquare(engine), {0, 0, 0}, {2, 2, 2});
        LookAt(engine, {0, 0, -5}, {0, 0, 0});
    }

    int Red(int x, int y) const { return context.pixels[std::uint64_t(99 - y) * context.stride + x * 3 + 2]; }

    BuildContext context;
    Affine engine;
    Digraph::Subset* square;
};

LightRecord& WhiteLight(Affine& e, Vec3 position, double diffuse, double specular = 0) {
    LightRecord& light = AddLight(e, position, diffuse);
    light.specular[0] = light.specular[1] = light.specular[2] = specular;
    return light;
}

// A spot light 3 in front of the square with cones of 5 and 10 degrees and an even beam.
void Spot(Affine& e, Vec3 axis) {
    LightRecord& l = WhiteLight(e, {0, 0, -3}, 0.5);
    l.kind = LightRecord::Spot;
    l.direction = axis;
    l.spotInner = std::cos(5 * M_PI / 180);
    l.spotOuter = std::cos(10 * M_PI / 180);
    l.beam = 0;
}

struct ShadingCase {
    const char* name;
    std::function<void(ShadingScene&)> setup;
    int x, y;
    int red;       // expected red byte
    int tolerance; // the smoothed normal is not exactly the plane's
};

TEST(TraceTile, ShadesPixelsAsLightsAndMaterialsSay) {
    const ShadingCase cases[] = {
        // Lambert with the light at the eye: 0.2 x material diffuse 1.7 = 0.34.
        {"diffuse",
         [](ShadingScene& s) {
             WhiteLight(s.engine, {0, 0, -5}, 0.2);
         },
         50, 49, 87, 1},
        // Phong: the view ray mirrors straight back into the light, 0.5 x specular 0.4.
        {"specular",
         [](ShadingScene& s) {
             WhiteLight(s.engine, {0, 0, -5}, 0, 0.5);
         },
         50, 49, 51, 1},
        {"ambient",
         [](ShadingScene& s) {
             s.engine.ambient[0] = 0.3;
             s.engine.materials.front().ambient[0] = 0.5;
         },
         50, 49, 38, 0},
        // The hit lies a cone width (about 0.035) in front of the square, a little nearer the light.
        {"inverse square",
         [](ShadingScene& s) {
             LightRecord& l = WhiteLight(s.engine, {0, 0, -2}, 0.8);
             l.attenuation[0] = 1;
             l.attenuation[2] = 0;
         },
         50, 49, 89, 2},
        {"no fall-off",
         [](ShadingScene& s) {
             WhiteLight(s.engine, {0, 0, -50}, 0.2);
         },
         50, 49, 87, 1},
        {"power near 3 as 3",
         [](ShadingScene& s) {
             s.engine.materials.front().power = 3.000001;
             WhiteLight(s.engine, {0, 0, -5}, 0.2);
         },
         50, 49, 87, 1},
        {"light behind the surface",
         [](ShadingScene& s) {
             WhiteLight(s.engine, {0, 0, 5}, 1);
         },
         50, 49, 0, 0},
        {"spot axis",
         [](ShadingScene& s) {
             Spot(s.engine, {0, 0, 1});
         },
         50, 49, 217, 1},
        // 20 degrees off the axis: outside the outer cone.
        {"outside the spot",
         [](ShadingScene& s) {
             Spot(s.engine, {0, 0, 1});
         },
         73, 49, 0, 0},
        // 7.1 degrees off the axis, two thirds of the way from the outer to the inner cone; the
        // cones are angles, whatever length the axis was written with.
        {"spot edge",
         [](ShadingScene& s) {
             Spot(s.engine, {0, 0, 2});
         },
         58, 49, 142, 3},
        // A small cube between the light and the point (-0.98, 0, 0) of the square.
        {"shadow",
         [](ShadingScene& s) {
             Place(s.engine, SolidCube(s.engine), {1, 0, -1.5}, {0.3, 0.3, 0.3});
             WhiteLight(s.engine, {3, 0, -3}, 0.5);
         },
         29, 49, 0, 0},
        {"shadows off",
         [](ShadingScene& s) {
             Place(s.engine, SolidCube(s.engine), {1, 0, -1.5}, {0.3, 0.3, 0.3});
             WhiteLight(s.engine, {3, 0, -3}, 0.5).shadows = 0;
         },
         29, 49, 130, 2},
    };
    for (const ShadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingScene scene;
        c.setup(scene);
        ASSERT_TRUE(scene.engine.Render());
        EXPECT_NEAR(scene.Red(c.x, c.y), c.red, c.tolerance);
    }
}

// A mirror square with a cube behind the camera, lit by ambient light only: a reflected ray from
// the middle of the square comes straight back and meets the cube; one from the edge misses it.
TEST(TraceTile, ReflectionsAddWhatTheReflectedRaysSee) {
    struct Case {
        int depth;
        int reflectBackground;
        int middle, edge;
    };
    const Case cases[] = {
        {1, 0, 51, 51},
        {2, 0, 102, 51},
        {2, 1, 102, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.reflectBackground));
        ShadingScene scene;
        Affine& e = scene.engine;
        Place(e, SolidCube(e), {0, 0, -8}, {1, 1, 1});
        e.ambient[0] = 0.2;
        e.background[0] = 0.5;
        e.tracingDepth = c.depth;
        e.reflectBackground = c.reflectBackground;
        ASSERT_TRUE(e.Render());
        EXPECT_EQ(scene.Red(50, 49), c.middle);
        EXPECT_NEAR(scene.Red(85, 49), c.edge, 1);
        EXPECT_EQ(scene.Red(0, 0), 128); // background seen directly
    }
}

TEST(TraceTile, CrossSectionShowsCutFaceTowardsCamera) {
    ShadingScene scene;
    Affine& e = scene.engine;
    // The cube alone, without the square.
    delete e.rootSet->edges;
    e.rootSet->edges = nullptr;
    Build(e, SolidCube(e));
    e.section = 1;
    e.sectionNormal = {0, 0, 1};
    e.sectionOffset = 0;
    WhiteLight(e, {0, 0, -5}, 0.2);
    ASSERT_TRUE(e.Render());
    // Lit head-on like the plain square, but 5 away, where the plane cuts the cube.
    EXPECT_NEAR(scene.Red(50, 49), 87, 1);
    EXPECT_NEAR(scene.context.depth[50 * 100 + 50], 5, 0.05);
    EXPECT_EQ(scene.context.depth[2 * 100 + 2], std::numeric_limits<float>::infinity());
}

// A hit exactly on the fixed point of a map lies on a node's centre at every level of the sphere
// tree, so the node stays near the ray however small it gets. The walk refines it no further than
// the other walks refine. Refined on, it ran out of states (and the tile's other rays lost their
// normals' rest) or, once the size underflowed and the children were all one point, never ended.
TEST(SmoothNormals, EndsAtAHitOnTheFixedPointOfAMap) {
    BuildContext context;
    context.SetRequestedSize(10, 10);
    Affine e;
    ResetScene(e);
    e.context = &context;
    // Three half-size copies along the x axis; the middle one's fixed point is the origin. With power
    // 2 the potential stays finite so near the set.
    SetNode* line = e.NewSet();
    AddSimilarities(e, line, 0.5, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    Build(e, line);
    e.materials.front().power = 2;
    e.Prepare();
    ASSERT_FALSE(e.stop) << e.errorText.Text();
    Walker& w = e.MainWalker();
    RayRecord ray{};
    ray.flags = RayRecord::Active;
    w.rayList = &ray;
    bool ok = false;
    EXPECT_TRUE(EndsWithoutStop(e, [&] { ok = e.SmoothNormals(w); }));
    EXPECT_TRUE(ok);
    for (float n : ray.normal) {
        EXPECT_TRUE(std::isfinite(n));
    }
}

} // namespace
