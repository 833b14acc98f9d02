#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "engine/smoothing_walk.h"
#include "engine/walker.h"
#include "tests/engine/render_scenes.h"

namespace {

using namespace render_scenes;

std::vector<float> Normals(const RayRecord* rays, std::size_t count) {
    std::vector<float> normals;
    for (std::size_t k = 0; k < count; ++k) {
        normals.insert(normals.end(), rays[k].normal, rays[k].normal + 3);
    }
    return normals;
}

// A smoothing walk split into parts that other walkers take, and replayed in chunks, gives every
// ray the very normal of the walk on one thread, for every scene and however many chunks there are.
TEST(SharedSmoothing, GivesTheNormalsOfTheWalkOnOneThread) {
    for (const Scene& scene : All()) {
        SCOPED_TRACE(scene.name);
        BuildContext context;
        context.SetRequestedSize(96, 72);
        context.memoryBudget = 64 << 20;
        context.renderThreads = 1;
        std::unique_ptr<Affine> engine = Make(scene, context);
        // The render sets up the camera and the ray array of the one tile.
        ASSERT_TRUE(engine->Render()) << engine->errorText.Text();
        if (engine->section) {
            continue; // a cut face has no smoothing walk
        }
        Walker w(*engine);
        w.rays = engine->rays;
        w.tileX1 = engine->tileWidth;
        w.tileY1 = engine->tileHeight;
        w.rowEnd = engine->tileHeight;
        w.eye = engine->stereo ? engine->leftEye : engine->position;
        engine->ResetRows(w);
        engine->CastPrimaryRays(w);
        engine->IntersectPass(w);
        const std::size_t count = std::size_t(engine->tileWidth) * engine->tileHeight;
        const std::vector<RayRecord> traced(engine->rays, engine->rays + count);
        engine->NormalsPass(w);
        const std::vector<float> expected = Normals(engine->rays, count);

        engine->shareSmoothingFrom = 1;
        std::copy(traced.begin(), traced.end(), engine->rays);
        SmoothingPlan plan;
        engine->SplitSmoothing(w, plan);
        ASSERT_TRUE(plan.shared);
        EXPECT_FALSE(plan.parts.empty());
        Walker other(*engine);
        other.rays = w.rays;
        other.tileX1 = w.tileX1;
        other.tileY1 = w.tileY1;
        for (std::uint32_t part : plan.order) {
            engine->WalkSmoothingPart(other, plan, part);
            ASSERT_TRUE(plan.parts[part].ok);
        }
        for (std::uint32_t chunks : {1u, 3u, 16u}) {
            SCOPED_TRACE(chunks);
            std::copy(traced.begin(), traced.end(), engine->rays);
            for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
                engine->ReplaySmoothing(chunk % 2 ? other : w, plan, chunk, chunks);
            }
            const std::vector<float> normals = Normals(engine->rays, count);
            EXPECT_EQ(std::memcmp(normals.data(), expected.data(), normals.size() * sizeof(float)), 0);
        }
    }
}

} // namespace
