#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "engine/random.h"
#include "engine/simd.h"
#include "tests/engine/render_scenes.h"

namespace {

using namespace render_scenes;

// Rendered pictures of the sample scenes are kept as BMP files. Set QV_UPDATE_REFERENCE_IMAGES=1
// to write them anew after an intended change of the renderer.
const std::string kReferenceDir = std::string(QV_FIXTURES_DIR) + "/render/";

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(f);
    }
    return bytes;
}

void Render(const Scene& scene, BuildContext& context, std::int32_t width, std::int32_t height,
            std::unique_ptr<Affine>& engine) {
    context.SetRequestedSize(width, height);
    context.memoryBudget = 64 << 20;
    engine = Make(scene, context);
    ASSERT_TRUE(engine->Render()) << engine->errorText.Text();
}

TEST(RenderReference, ScenesMatchTheirReferenceImages) {
    const bool update = std::getenv("QV_UPDATE_REFERENCE_IMAGES") != nullptr;
    for (const Scene& scene : All()) {
        SCOPED_TRACE(scene.name);
        BuildContext context;
        std::unique_ptr<Affine> engine;
        Render(scene, context, 96, 72, engine);
        const std::string path = kReferenceDir + scene.name + ".bmp";
        if (update) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            EXPECT_TRUE(context.WriteBmp(f));
            std::fclose(f);
            continue;
        }
        const std::vector<unsigned char> reference = ReadFile(path);
        ASSERT_GT(reference.size(), 54u) << path;
        const std::uint32_t offset =
            reference[10] | reference[11] << 8 | reference[12] << 16 | reference[13] << 24;
        const std::uint32_t bytes = context.stride * context.height;
        ASSERT_EQ(reference.size(), offset + bytes) << "size or depth changed";

        // Rounding differences between compilers move a few samples across an edge; a real change
        // of the renderer moves many.
        const std::uint32_t pixelBytes = context.bitsPerPixel / 8;
        int differing = 0;
        double total = 0;
        for (std::uint32_t y = 0; y < context.height; ++y) {
            for (std::uint32_t x = 0; x < context.width; ++x) {
                const unsigned char* a = context.pixels + y * context.stride + x * pixelBytes;
                const unsigned char* b = reference.data() + offset + y * context.stride + x * pixelBytes;
                int worst = 0;
                for (std::uint32_t k = 0; k < pixelBytes; ++k) {
                    const int d = std::abs(a[k] - b[k]);
                    worst = std::max(worst, d);
                    total += d;
                }
                differing += worst > 24;
            }
        }
        const double pixels = double(context.width) * context.height;
        EXPECT_LT(differing, 0.01 * pixels);
        EXPECT_LT(total / (pixels * pixelBytes), 1.0);
    }
}

// Threads trace the same tiles with the same walks, so the picture and its depths are the same to the
// byte whatever their number: for one tile, for tiles in flight side by side, and for tiles that take
// turns in fewer ray arrays than threads when the budget holds no more.
TEST(RenderReference, PicturesAreTheSameToTheByteOnAnyNumberOfThreads) {
    struct Size {
        std::int32_t width, height;
        std::int64_t budget;
    };
    // The last budget holds the rays of fewer tiles than threads: seven of the twelve tiles of
    // 160 x 120, three of the antialiased scene's.
    const Size sizes[] = {{48, 36, 64 << 20}, {96, 72, 64 << 20}, {400, 60, 64 << 20}, {160, 120, 1651000}};
    for (const Scene& scene : All()) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(scene.name + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
            std::vector<unsigned char> first;
            std::vector<float> firstDepth;
            for (std::int32_t threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(threads);
                BuildContext context;
                context.SetRequestedSize(size.width, size.height);
                context.memoryBudget = size.budget;
                context.renderThreads = threads;
                std::unique_ptr<Affine> engine = Make(scene, context);
                ASSERT_TRUE(engine->Render()) << engine->errorText.Text();
                const std::vector<unsigned char> picture(context.pixels,
                                                         context.pixels + context.stride * context.height);
                const std::vector<float> depth(context.depth, context.depth + context.width * context.height);
                if (threads == 1) {
                    first = picture;
                    firstDepth = depth;
                    continue;
                }
                EXPECT_TRUE(picture == first);
                EXPECT_EQ(std::memcmp(depth.data(), firstDepth.data(), depth.size() * sizeof(float)), 0);
            }
        }
    }
}

// An engine keeps its ray arrays, and the context its picture and depth buffers, from render to
// render: what a stopped render of one scene left in them must not show in the next scene's.
TEST(RenderReference, RenderingAfterAStoppedOneGivesTheSamePicture) {
    const auto scene = [](const std::string& name) {
        for (const Scene& s : All()) {
            if (s.name == name) {
                return s;
            }
        }
        return Scene{};
    };
    const auto setUp = [](BuildContext& context) {
        context.SetRequestedSize(160, 120);
        context.memoryBudget = 64 << 20;
        context.renderThreads = 3;
    };
    const auto picture = [](const BuildContext& context) {
        return std::make_pair(
            std::vector<unsigned char>(context.pixels, context.pixels + context.stride * context.height),
            std::vector<float>(context.depth, context.depth + context.width * context.height));
    };
    for (const auto& [stopped, next] :
         {std::pair("reflection", "stereo"), std::pair("stereo", "reflection")}) {
        SCOPED_TRACE(std::string(stopped) + " stopped, then " + next);
        BuildContext freshContext;
        setUp(freshContext);
        ASSERT_TRUE(Make(scene(next), freshContext)->Render());
        const auto fresh = picture(freshContext);

        BuildContext context;
        setUp(context);
        std::unique_ptr<Affine> engine = Make(scene(stopped), context);
        std::thread stopper([&] {
            while (context.progress < 30) {
                std::this_thread::yield();
            }
            engine->stop = 1;
        });
        EXPECT_FALSE(engine->Render());
        stopper.join();
        // The next scene on the same engine, as the run driver builds each run's.
        engine->lights.clear();
        engine->stereo = 0;
        engine->ClearSets();
        engine->maps.clear();
        ResetScene(*engine);
        scene(next).build(*engine);
        ASSERT_TRUE(engine->Render()) << engine->errorText.Text();
        const auto again = picture(context);
        EXPECT_TRUE(again.first == fresh.first);
        EXPECT_EQ(std::memcmp(again.second.data(), fresh.second.data(), fresh.second.size() * sizeof(float)),
                  0);
    }
}

// The walks' AVX2 kernels and their plain versions do the same arithmetic in the same order, so
// they must give every ray the same normal, hit, origin and colour to the bit, which the pictures'
// bytes alone could hide. The last tile's rays stay in the ray array after a render on one thread.
// (Without AVX2 both runs take the plain versions.)
TEST(RenderReference, VectorAndPlainKernelsAgreeToTheBit) {
    struct Restore {
        ~Restore() { EnableAvx2Kernels(true); }
    } restore;
    struct RayResult {
        float normal[3];
        float colour[4];
        double hit;
        Vec3 origin;
    };
    for (const Scene& scene : All()) {
        SCOPED_TRACE(scene.name);
        std::vector<unsigned char> pictures[2];
        std::vector<RayResult> rays[2];
        for (int plain = 0; plain < 2; ++plain) {
            EnableAvx2Kernels(plain == 0);
            BuildContext context;
            context.renderThreads = 1;
            std::unique_ptr<Affine> engine;
            Render(scene, context, 128, 96, engine);
            pictures[plain].assign(context.pixels, context.pixels + context.stride * context.height);
            for (std::uint64_t k = 0; k < std::uint64_t(engine->tileWidth) * engine->tileHeight; ++k) {
                const RayRecord& r = engine->rays[k];
                RayResult result{};
                std::memcpy(result.normal, r.normal, sizeof r.normal);
                std::memcpy(result.colour, r.colour, sizeof r.colour);
                result.hit = r.hit;
                result.origin = r.origin;
                rays[plain].push_back(result);
            }
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        ASSERT_EQ(rays[0].size(), rays[1].size());
        EXPECT_EQ(std::memcmp(rays[0].data(), rays[1].data(), rays[0].size() * sizeof(RayResult)), 0);
    }
}

// The attractor x -> scale x + o_i drawn by the chaos game and projected through a camera built
// here from the same position and target, without the engine's camera code.
struct Silhouette {
    double scale;
    std::vector<Vec3> offsets;
    Vec3 position, target;
};

std::vector<bool> ChaosGame(const Silhouette& s, std::int32_t width, std::int32_t height, double fov) {
    Vec3 forward = s.target - s.position;
    forward.Normalize();
    Vec3 up = Vec3{0, 1, 0} - forward * forward.y;
    up.Normalize();
    const Vec3 right = up.Cross(forward);
    const double pixel = 2 * std::tan(fov / 2) / height;

    std::vector<bool> covered(std::size_t(width) * height, false);
    MulCongruential40 random = MulCongruential40::DefaultSeed();
    Vec3 p{0, 0, 0};
    for (int i = 0; i < 2000000; ++i) {
        random.Next();
        const Vec3& o = s.offsets[std::size_t(random.Value() * s.offsets.size())];
        p = p * s.scale + o;
        if (i < 100) {
            continue; // let the point settle onto the attractor
        }
        const Vec3 v = p - s.position;
        const double z = v.Dot(forward);
        const long x = std::lround(v.Dot(right) / z / pixel + width / 2);
        const long y = std::lround(v.Dot(up) / z / pixel + height / 2);
        if (x >= 0 && y >= 0 && x < width && y < height) {
            covered[std::size_t(y) * width + x] = true;
        }
    }
    return covered;
}

TEST(RenderReference, SilhouetteMatchesChaosGameProjection) {
    std::vector<Vec3> menger;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                if ((i == 0) + (j == 0) + (k == 0) <= 1) {
                    menger.push_back(Vec3{double(i), double(j), double(k)} * (2.0 / 3));
                }
            }
        }
    }
    const Silhouette shapes[] = {
        {0.5,
         {{0.5, 0.5, 0.5}, {0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5}},
         {2.0, 1.2, -3.0},
         {}},
        {1.0 / 3, menger, {2.2, 1.8, -3.0}, {}},
    };
    const char* names[] = {"sierpinski", "menger"};
    const std::int32_t width = 240;
    const std::int32_t height = 180;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(names[n]);
        const Scene* scene = nullptr;
        const std::vector<Scene> scenes = All();
        for (const Scene& s : scenes) {
            scene = s.name == names[n] ? &s : scene;
        }
        ASSERT_NE(scene, nullptr);
        BuildContext context;
        std::unique_ptr<Affine> engine;
        Render(*scene, context, width, height, engine);
        ASSERT_EQ(engine->position, shapes[n].position);

        const std::vector<bool> points = ChaosGame(shapes[n], width, height, engine->fov);
        int rendered = 0;
        int missed = 0;
        int extra = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const bool hit = std::isfinite(context.depth[i]);
            rendered += hit;
            missed += points[i] && !hit;
            extra += hit && !points[i];
        }
        ASSERT_GT(rendered, 1000);
        EXPECT_LT(missed, 0.03 * rendered);
        EXPECT_LT(extra, 0.03 * rendered);
    }
}

} // namespace
