#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "engine/out_of_memory.h"
#include "tests/engine/render_scenes.h"

namespace {

using namespace render_scenes;

// A square [-1, 1]^2 at z = -1 seen head-on from (0, 0, -5), 4 in front of the camera.
struct RenderScene {
    RenderScene() {
        context.SetRequestedSize(100, 100);
        context.memoryBudget = 64 << 20;
        ResetScene(engine);
        engine.context = &context;
        Place(engine, FacingSquare(engine), {0, 0, -1}, {1, 1, 1});
        LookAt(engine, {0, 0, -5}, {0, 0, 0});
    }

    // Blue, green, red (, alpha) of pixel (x, y), y counted from the top.
    const unsigned char* Pixel(int x, int y) const {
        return context.pixels + std::uint64_t(context.height - 1 - y) * context.stride +
               std::uint64_t(x) * (context.bitsPerPixel / 8);
    }
    float Depth(int x, int y) const { return context.depth[(context.height - 1 - y) * context.width + x]; }

    BuildContext context;
    Affine engine;
};

struct RenderFixture : ::testing::Test, RenderScene {};

TEST_F(RenderFixture, Render_HitsTheSquareInTheCentreAndLeavesCornersToTheBackground) {
    engine.ambient[0] = 0.5;
    engine.ambient[1] = 0.25;
    engine.background[2] = 1;
    ASSERT_TRUE(engine.Render());
    EXPECT_EQ(context.stage, BuildStage::Building);
    EXPECT_TRUE(context.depthValid);
    EXPECT_NEAR(context.progress, 100.0, 1e-9);
    ASSERT_EQ(context.bitsPerPixel, 24u);

    // Ambient 0.5 on the default material's ambient 1 gives 128; the corner shows pure blue.
    const unsigned char* centre = Pixel(50, 50);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 64);
    EXPECT_EQ(centre[2], 128);
    const unsigned char* corner = Pixel(2, 97);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);

    // The depth is the distance along the ray, a little more than 4 at the centre.
    EXPECT_NEAR(Depth(50, 50), 4.0, 0.05);
    EXPECT_EQ(Depth(2, 97), std::numeric_limits<float>::infinity());
}

TEST_F(RenderFixture, Render_FilterRoundsAndClampsEachComponent) {
    struct Case {
        double background[3];
        unsigned char expected[3]; // blue, green, red
    };
    const Case cases[] = {
        {{0.5, 1.7, -0.3}, {0, 255, 128}},
        {{0.0019, 0.002, 0.999}, {255, 1, 0}},
    };
    for (const Case& c : cases) {
        RenderScene fixture;
        Affine& engine = fixture.engine;
        const BuildContext& context = fixture.context;
        engine.antialiasing = 2;
        std::copy(c.background, c.background + 3, engine.background);
        ASSERT_TRUE(engine.Render());
        const unsigned char* Pixel = context.pixels + std::uint64_t(context.height - 1) * context.stride;
        const unsigned char* corner = Pixel;
        EXPECT_EQ(corner[0], c.expected[0]);
        EXPECT_EQ(corner[1], c.expected[1]);
        EXPECT_EQ(corner[2], c.expected[2]);
    }
}

TEST_F(RenderFixture, Render_HalfTransparentBackgroundGivesAlphaChannel) {
    engine.background[3] = 0.5;
    engine.antialiasing = 3;
    ASSERT_TRUE(engine.Render());
    ASSERT_EQ(context.bitsPerPixel, 32u);
    EXPECT_EQ(Pixel(0, 0)[3], 128);
    EXPECT_EQ(Pixel(50, 50)[3], 255);
}

TEST_F(RenderFixture, Render_StereoPairStillEndsAtFullProgress) {
    engine.stereo = 1;
    engine.eyeSeparation = 0.5;
    engine.focalDistance = 4;
    ASSERT_TRUE(engine.Render());
    EXPECT_NEAR(context.progress, 100.0, 1e-9);
    EXPECT_EQ(Depth(5, 50), std::numeric_limits<float>::infinity());
    EXPECT_NEAR(Depth(50, 50), std::sqrt(16 + 0.25 * 0.25), 0.05);
    EXPECT_STREQ(engine.PointTextAt(50, 50), "");
}

// The passes after the last ray has left are skipped, their share of the progress not.
TEST_F(RenderFixture, Render_TracingDepthBeyondTheLastRayStillEndsAtFullProgress) {
    engine.tracingDepth = 1000;
    ASSERT_TRUE(engine.Render());
    EXPECT_NEAR(context.progress, 100.0, 1e-9);
}

TEST_F(RenderFixture, Render_FailsWithoutImageWhenCameraIsInvalid) {
    engine.vertical = {0, 0, 1};
    EXPECT_FALSE(engine.Render());
    EXPECT_STREQ(engine.errorText, "Invalid vertical direction");
    EXPECT_EQ(context.stage, BuildStage::Analysing);
    EXPECT_EQ(context.pixels, nullptr);
}

TEST_F(RenderFixture, Render_ThrowsWhenBudgetCannotHoldBitmap) {
    context.memoryBudget = 1 << 20;
    try {
        engine.Render();
        FAIL() << "no exception";
    } catch (const OutOfMemory& e) {
        EXPECT_STREQ(e.what(), "not enough memory for bitmap");
    }
    EXPECT_EQ(context.pixels, nullptr);
    EXPECT_FALSE(context.depthValid);
}

TEST_F(RenderFixture, Render_StopRequestEndsRenderAndLeavesDepthInvalid) {
    // Large enough that it cannot finish before the request arrives.
    context.SetRequestedSize(2000, 2000);
    context.memoryBudget = 256 << 20;
    engine.antialiasing = 3;
    std::atomic<bool> started{false};
    std::thread stopper([&] {
        while (context.stage != BuildStage::Building) {
            std::this_thread::yield();
        }
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.stop = 1;
    });
    EXPECT_FALSE(engine.Render());
    stopper.join();
    EXPECT_TRUE(started);
    EXPECT_FALSE(context.depthValid);
    EXPECT_STREQ(engine.errorText, "");
    EXPECT_STREQ(engine.PointTextAt(1000, 1000), "");
}

std::atomic<int> g_startedThreads{0};

TEST_F(RenderFixture, Render_StartsEachThreadBesideTheCallerThroughTheHook) {
    context.renderThreads = 3;
    g_startedThreads = 0;
    context.threadStartCallback = [] { ++g_startedThreads; };
    ASSERT_TRUE(engine.Render());
    EXPECT_EQ(g_startedThreads, 2);
    EXPECT_NEAR(context.progress, 100.0, 1e-9);
}

Corvex* g_failingEngine = nullptr;
std::atomic<int> g_hookCalls{0};

// A thread that fails ends the render with its error, the other threads at their next stop check.
// The render lowers the stop it raised for them, but a user's stop asked for meanwhile stays.
TEST_F(RenderFixture, Render_FailingThreadEndsTheRenderAndKeepsAUsersStop) {
    context.SetRequestedSize(400, 400);
    context.renderThreads = 3;
    g_failingEngine = &engine;
    g_hookCalls = 0;
    context.threadStartCallback = [] {
        if (g_hookCalls++ == 0) {
            throw std::runtime_error("no thread for you");
        }
        while (!g_failingEngine->stop) {
            std::this_thread::yield();
        }
        g_failingEngine->stop = 1;
    };
    try {
        engine.Render();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no thread for you");
    }
    EXPECT_EQ(engine.stop, 1);
    EXPECT_FALSE(context.depthValid);
}

TEST_F(RenderFixture, PointTextAt_GivesScenePointUnderPixel) {
    EXPECT_STREQ(engine.PointTextAt(50, 50), ""); // nothing rendered yet
    ASSERT_TRUE(engine.Render());
    // The centre pixel looks at the square's middle; the cone width puts the hit a little in front.
    const std::string centre = engine.PointTextAt(50, 49).Text();
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(centre.c_str(), "(%lf,%lf,%lf)", &x, &y, &z), 3) << centre;
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_NEAR(z, -1, 0.05);
    EXPECT_EQ(centre.size(), std::string("( 0.000000, 0.000000,-1.000000)").size());
    EXPECT_STREQ(engine.PointTextAt(0, 0), " ");
    EXPECT_STREQ(engine.PointTextAt(100, 0), "");
}

struct TileCase {
    std::int32_t width, height, antialiasing;
    double alpha;
    std::int64_t budget;
    std::int32_t tileWidth, tileHeight;
};

TEST(AllocateRays, SizesTilesFromTheBudget) {
    // A budget of 1156000 leaves 95 % of it, 1098200 bytes: the 100 x 100 x 3 picture (with 4
    // bytes per row) takes 30400 and the rest holds 91 x 91 rays of 128 bytes, more than a tile.
    // Tiles split the picture evenly into sides of at most 48 samples and a sample more, a
    // multiple of the antialiasing factor.
    const TileCase cases[] = {
        {320, 240, 1, 1, std::int64_t(1) << 32, 46, 48},
        {100, 100, 1, 1, 1156000, 34, 34},
        {500, 500, 2, 1, 8551579, 50, 50},
        {10, 10, 3, 1, std::int64_t(1) << 32, 30, 30},
        {5000, 40, 1, 0.5, std::int64_t(1) << 32, 49, 40},
        {2000, 2000, 1, 1, std::int64_t(1) << 34, 49, 49},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        BuildContext context;
        context.memoryBudget = c.budget;
        context.renderThreads = 1;
        Affine engine;
        engine.context = &context;
        engine.antialiasing = c.antialiasing;
        engine.background[3] = c.alpha;
        engine.sampleWidth = static_cast<std::uint32_t>(c.width * c.antialiasing);
        engine.sampleHeight = static_cast<std::uint32_t>(c.height * c.antialiasing);
        engine.AllocateRays();
        EXPECT_EQ(engine.tileWidth, c.tileWidth);
        EXPECT_EQ(engine.tileHeight, c.tileHeight);
        EXPECT_EQ(engine.rayBytes, 128u * c.tileWidth * c.tileHeight);
        ASSERT_NE(engine.rays, nullptr);
    }
}

TEST(AllocateRays, ThreadsShareTheBudgetAndKeepTheTiles) {
    struct Case {
        std::int32_t size;
        std::int64_t budget;
        std::int32_t threads;
        std::int32_t tileSide;
        std::uint64_t arrays; // tiles in flight, each with its own rays
    };
    // The 2000 x 2000 picture takes 12008000 bytes; 1048600 more hold three of its tiles' rays.
    const Case cases[] = {
        {2000, std::int64_t(1) << 34, 8, 49, 8},
        {2000, 13743790, 8, 49, 3},
        {2000, 13743790, 2, 49, 2},
        {40, std::int64_t(1) << 34, 8, 40, 1}, // one tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " on " + std::to_string(c.threads));
        BuildContext context;
        context.memoryBudget = c.budget;
        context.renderThreads = c.threads;
        Affine engine;
        engine.context = &context;
        engine.sampleWidth = engine.sampleHeight = static_cast<std::uint32_t>(c.size);
        engine.AllocateRays();
        EXPECT_EQ(engine.tileWidth, c.tileSide);
        EXPECT_EQ(engine.tileHeight, c.tileSide);
        EXPECT_EQ(engine.rayBytes, c.arrays * 128 * c.tileSide * c.tileSide);
    }
}

TEST(AllocateRays, RefusesBudgetWithoutRoomBesideBitmap) {
    BuildContext context;
    Affine engine;
    engine.context = &context;
    engine.sampleWidth = 100;
    engine.sampleHeight = 100;
    // 30400 bytes of picture and 1 MiB of room must stay below 95 % of the budget.
    for (std::int64_t budget : {std::int64_t(0), std::int64_t(-5), std::int64_t((30400 + 1048576) / 0.95)}) {
        context.memoryBudget = budget;
        EXPECT_THROW(engine.AllocateRays(), OutOfMemory);
    }
    context.memoryBudget = std::int64_t((30400 + 1048576) / 0.95) + 2;
    EXPECT_NO_THROW(engine.AllocateRays());
}

} // namespace
