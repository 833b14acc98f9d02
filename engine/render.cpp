#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/build_context.h"
#include "engine/corvex.h"
#include "engine/large_block.h"
#include "engine/out_of_memory.h"
#include "engine/walker.h"

namespace {

constexpr std::uint64_t kRayBytes = sizeof(RayRecord);
// Tiles of at most 48 x 48 rays keep every core busy on small pictures (the default 320 x 240
// takes 35 tiles), fit the walks' lists in the caches, cost few page faults to set up and bound
// the time between two stop checks. Tiles this small cost nothing on one thread against larger
// ones, whose walks over the top of the sphere tree they repeat: their rays stay in the caches.
constexpr std::uint64_t kMaxTileSide = 48;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// One output byte from the sum of a pixel's samples of one colour component. A colour that is not
// a number (a script may give NaN for any of them) comes out black.
unsigned char ToByte(double sum, double scale) {
    double v = sum * scale;
    if (!(v >= 0)) {
        v = 0;
    }
    const double rounded = v + 0.5;
    return rounded >= 255 ? 255 : static_cast<unsigned char>(rounded);
}

void ResetRay(RayRecord& r) {
    r.flags = RayRecord::Active | RayRecord::Background;
    r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 0;
}

// Hands the tiles out from a shared counter. Each thread traces the tiles it takes whole, in a ray
// array of its own, with the same walks as on one thread: a tile's picture never depends on which
// thread traced it or on how many there are.
class TileScheduler {
public:
    explicit TileScheduler(Corvex& engine) : e(engine) {
        const std::uint32_t tw = static_cast<std::uint32_t>(e.tileWidth);
        const std::uint32_t th = static_cast<std::uint32_t>(e.tileHeight);
        rows = static_cast<std::uint32_t>(CeilDiv(e.sampleHeight, th));
        tileCount = static_cast<std::uint32_t>(CeilDiv(e.sampleWidth, tw)) * rows;
        traversals = e.Traversals();
        middle = e.sampleWidth / 2;
    }

    // Traces tiles into the given ray array until none is left, a stop request arrives or a thread
    // fails.
    void Work(Walker& w, RayRecord* rays) {
        while (!e.stop) {
            const std::uint32_t tile = nextTile.fetch_add(1, std::memory_order_relaxed);
            if (tile >= tileCount) {
                break;
            }
            try {
                if (!Trace(w, rays, tile)) {
                    break;
                }
            } catch (...) {
                Fail(std::current_exception());
                break;
            }
            finishedTiles.fetch_add(1, std::memory_order_relaxed);
        }
        w.FlushProgress();
    }

    // A helper thread's whole life: the caller's hook, then tiles. Its clock goes to the render's, as
    // the thread ends with it.
    void Help(Walker& w, RayRecord* rays) {
        try {
            if (e.context->threadStartCallback) {
                e.context->threadStartCallback();
            }
        } catch (...) {
            Fail(std::current_exception());
        }
        Work(w, rays);
        timespec used{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) == 0) {
            e.context->helperProcessorTime +=
                std::uint64_t(used.tv_sec) * 10000000 + std::uint64_t(used.tv_nsec) / 100;
        }
    }

    // Starts a thread running f(args...) into `pool`; false when none was started. A system that
    // gives no more threads leaves the render to those it has; any other failure ends the render.
    template <class F, class... Args>
    bool StartThread(std::vector<std::jthread>& pool, F&& f, Args&&... args) {
        try {
            pool.emplace_back(std::forward<F>(f), std::forward<Args>(args)...);
            return true;
        } catch (const std::system_error&) {
            return false;
        } catch (...) {
            Fail(std::current_exception());
            return false;
        }
    }

    // Keeps the first failure and ends every thread's walks at their next stop check. The render's
    // own bit of the stop flag does it, so that a user's stop, asked for before or after, stays.
    void Fail(std::exception_ptr error) {
        {
            const std::lock_guard lock(mutex);
            if (!failure) {
                failure = error;
            }
        }
        e.stop.fetch_or(Corvex::kStopRenderFailed);
    }

    // After every thread has ended: lowers the render's own stop bit and throws the first failure.
    // True when every tile was traced.
    bool End() {
        e.stop.fetch_and(static_cast<unsigned char>(~Corvex::kStopRenderFailed));
        if (failure) {
            std::rethrow_exception(failure);
        }
        return finishedTiles.load() == tileCount;
    }

private:
    // Every pass of each eye over the tile, then the background and the box filter; false after a
    // stop request.
    bool Trace(Walker& w, RayRecord* rays, std::uint32_t tile) {
        const std::uint32_t tw = static_cast<std::uint32_t>(e.tileWidth);
        const std::uint32_t th = static_cast<std::uint32_t>(e.tileHeight);
        // Columns outer, rows inner.
        const std::uint32_t x0 = tile / rows * tw;
        const std::uint32_t y0 = tile % rows * th;
        const std::uint32_t x1 = std::min(x0 + tw, e.sampleWidth);
        const std::uint32_t y1 = std::min(y0 + th, e.sampleHeight);
        w.rays = rays;
        w.tileX0 = static_cast<std::int32_t>(x0);
        w.tileX1 = static_cast<std::int32_t>(x1);
        w.tileY0 = static_cast<std::int32_t>(y0);
        w.tileY1 = static_cast<std::int32_t>(y1);
        const double share = 100.0 * (x1 - x0) / e.sampleWidth * (y1 - y0) / e.sampleHeight;
        // The right half of a stereo pair shows the right eye's view: a tile wholly in it needs no
        // left eye.
        const bool leftEye = !e.stereo || x0 <= middle;
        const std::int32_t eyes = e.stereo && leftEye ? 2 : 1;
        const std::int32_t depth = std::max(e.tracingDepth, 1);
        // Each walk of a pass gets an equal part of the tile's share; a stereo pair's eyes half each.
        w.tileShare = share / eyes / (double(depth) * traversals);

        e.ResetTile(w);
        for (std::int32_t eye = 0; eye < eyes; ++eye) {
            const bool rightEye = e.stereo && (!leftEye || eye == 1);
            w.eye = !e.stereo ? e.position : rightEye ? e.rightEye : e.leftEye;
            if (eye == 1) {
                e.SwitchToRightEye(w, middle);
            }
            e.CastPrimaryRays(w);
            // The left eye's colours in the right half of a stereo pair are traced again from the
            // right eye: they need no shading.
            const std::int32_t shadeX1 =
                e.stereo && !rightEye ? static_cast<std::int32_t>(middle) + 1 : w.tileX1;
            for (std::int32_t pass = 0; pass < depth; ++pass) {
                w.pass = pass;
                if (!e.IntersectPass(w) || (!e.section && !e.NormalsPass(w)) || !e.ShadePass(w, shadeX1)) {
                    return false;
                }
                if (pass + 1 < depth && !AnyActive(w)) {
                    // Every ray of the tile has ended: the eye's remaining passes would walk nothing.
                    // Their share of the progress is what those empty walks would have reported.
                    w.FlushProgress();
                    if (e.context) {
                        e.context->progress.fetch_add(share / eyes * double(depth - pass - 1) / depth,
                                                      std::memory_order_relaxed);
                    }
                    break;
                }
            }
        }
        if (e.stop) {
            return false;
        }
        e.FinishTile(w);
        return true;
    }

    static bool AnyActive(const Walker& w) {
        for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
            for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
                if (w.RayAt(x, y).flags & RayRecord::Active) {
                    return true;
                }
            }
        }
        return false;
    }

    Corvex& e;
    std::uint32_t rows = 0;
    std::uint32_t tileCount = 0;
    std::uint32_t middle = 0;
    int traversals = 1;
    std::atomic<std::uint32_t> nextTile{0};
    std::atomic<std::uint32_t> finishedTiles{0};
    std::mutex mutex;
    std::exception_ptr failure;
};

} // namespace

bool Corvex::AllocRayArray(std::uint64_t bytes) {
    // The last render's block serves again when it has the size wanted, as between the frames of
    // an animation: its pages are in place already, and touching fresh ones costs far more than
    // tracing them at small sizes.
    if (rays && rayBytes == bytes) {
        return true;
    }
    FreeRayArray();
    // Records aligned to cache lines take two lines each instead of three, and the walks are
    // bound by fetching them.
    // Each record is cleared when its tile starts, by the thread that takes it: clearing every
    // tile in flight here would hold up the threads and a stop request.
    void* const block = AllocateLargeBlock(bytes);
    if (!block) {
        return false;
    }
    rays = static_cast<RayRecord*>(block);
    rayBytes = bytes;
    return true;
}

void Corvex::FreeRayArray() {
    std::free(rays);
    rays = nullptr;
    rayBytes = 0;
}

void Corvex::AllocateRays() {
    const double budget = static_cast<double>(std::max<std::int64_t>(context->memoryBudget, 0)) * 0.95;
    const std::uint64_t b = static_cast<std::uint64_t>(budget);
    const std::uint64_t a = static_cast<std::uint64_t>(antialiasing);
    const std::uint64_t bytesPerPixel = background[3] < 1 ? 4 : 3;
    const std::uint64_t estimate = (std::uint64_t(sampleWidth) * bytesPerPixel + 4) * sampleHeight;
    if (estimate + 1048576 >= b) {
        throw OutOfMemory("not enough memory for bitmap");
    }
    const std::uint64_t rest = b - estimate;

    const std::uint64_t side =
        std::min(static_cast<std::uint64_t>(std::sqrt(static_cast<double>(rest / kRayBytes))), kMaxTileSide);
    const std::uint64_t columns = a * sampleWidth / (side + 1) + 1;
    // A tile never needs to be wider or taller than the picture: the rest would be allocated and
    // never touched.
    const std::uint64_t width = std::min<std::uint64_t>(a * CeilDiv(sampleWidth, columns), sampleWidth);
    const std::uint64_t fit = std::min(rest / (kRayBytes * width), kMaxTileSide);
    const std::uint64_t rows = a * sampleHeight / (fit + 1) + 1;
    const std::uint64_t height = std::min<std::uint64_t>(a * CeilDiv(sampleHeight, rows), sampleHeight);
    // A tile holds one a x a block of samples at least, however little of the budget that leaves.
    if (kRayBytes * width * height > b) {
        throw OutOfMemory("not enough memory for bitmap");
    }
    tileWidth = static_cast<std::int32_t>(width);
    tileHeight = static_cast<std::int32_t>(height);

    // Every tile in flight has rays of its own: as many as there are threads, tiles and room for.
    // One tile always fits, and the layout is the same whatever their number.
    const std::uint64_t tileBytes = kRayBytes * width * height;
    const std::uint64_t tiles = CeilDiv(sampleWidth, width) * CeilDiv(sampleHeight, height);
    std::uint64_t slots =
        std::min<std::uint64_t>({RenderThreads(), tiles, std::max<std::uint64_t>(rest / tileBytes, 1)});
    while (!AllocRayArray(tileBytes * slots)) {
        if (slots == 1) {
            throw OutOfMemory("can't allocate array of rays");
        }
        slots = 1;
    }
}

std::uint32_t Corvex::RenderThreads() const {
    if (context && context->renderThreads > 0) {
        return static_cast<std::uint32_t>(context->renderThreads);
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

bool Corvex::Render() {
    if (!context) {
        Fail("wrong bitmap size");
        return false;
    }
    BuildContext& ctx = *context;
    // A factor below 1 would leave no samples per pixel and divide by zero in the filter.
    antialiasing = std::max(antialiasing, 1);
    const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);
    const std::uint32_t w = static_cast<std::uint32_t>(std::max(ctx.requestedWidth, 0));
    const std::uint32_t h = static_cast<std::uint32_t>(std::max(ctx.requestedHeight, 0));
    // Samples are counted in 32 bits: a count that wrapped would size the tiles and the box filter
    // for a far smaller picture than the one drawn.
    const std::uint64_t samplesWide = std::uint64_t(a) * w;
    const std::uint64_t samplesHigh = std::uint64_t(a) * h;
    if (samplesWide > std::numeric_limits<std::int32_t>::max() ||
        samplesHigh > std::numeric_limits<std::int32_t>::max()) {
        throw OutOfMemory("not enough memory for bitmap");
    }
    sampleWidth = static_cast<std::uint32_t>(samplesWide);
    sampleHeight = static_cast<std::uint32_t>(samplesHigh);
    ctx.stage = BuildStage::Analysing;

    // The camera's zoom reads the last image's depths, so they stay valid until it is set up.
    Prepare();
    if (!stop) {
        SetupCamera();
    }
    ctx.depthValid = false;
    if (stop) {
        return false;
    }

    ctx.stage = BuildStage::Building;
    AllocateRays();
    // What a stopped render's walkers had not yet reported belongs to no picture.
    MainWalker().FlushProgress();
    for (const std::unique_ptr<Walker>& helper : helpers) {
        helper->FlushProgress();
    }
    ctx.progress = 0;

    const std::uint32_t bits = background[3] < 1 ? 32 : 24;
    // Each tile clears its own part of the depth buffer as it starts (ResetTile).
    ctx.AllocateBitmap(w, static_cast<std::int32_t>(h), static_cast<std::int32_t>(bits));
    // One thread for each ray array: AllocateRays made as many as there are threads, tiles and room.
    const std::uint64_t tileRays = std::uint64_t(tileWidth) * tileHeight;
    const std::uint64_t threads = std::max<std::uint64_t>(rayBytes / (kRayBytes * tileRays), 1);
    TileScheduler scheduler(*this);
    while (helpers.size() + 1 < threads) {
        helpers.push_back(std::make_unique<Walker>(*this));
    }
    const auto help = [this, &scheduler, tileRays](std::uint64_t k) {
        scheduler.Help(*helpers[k - 1], rays + k * tileRays);
    };
    std::vector<std::jthread> pool;
    for (std::uint64_t k = 1; k < threads && scheduler.StartThread(pool, help, k); ++k) {
    }
    scheduler.Work(MainWalker(), rays);
    pool.clear();
    if (!scheduler.End()) {
        return false;
    }
    ctx.depthValid = !stop;
    return true;
}

void Corvex::ResetTile(Walker& w) const {
    RayRecord* const first = &w.RayAt(w.tileX0, w.tileY0);
    RayRecord* const end = first + std::int64_t(w.tileY1 - w.tileY0) * (w.tileX1 - w.tileX0);
    for (RayRecord* r = first; r != end; ++r) {
        *r = RayRecord{};
        r->flags = RayRecord::Active | RayRecord::Background;
    }
    // The tile's pixels show no surface until a ray finds one. Each thread clears its own tiles':
    // one thread clearing the whole buffer first would hold up the others, as its pages are new.
    if (context && context->depth) {
        const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);
        const std::uint64_t width = context->width;
        for (std::uint32_t row = static_cast<std::uint32_t>(w.tileY0) / a;
             row < static_cast<std::uint32_t>(w.tileY1) / a; ++row) {
            float* const line = context->depth + row * width;
            std::fill(line + static_cast<std::uint32_t>(w.tileX0) / a,
                      line + static_cast<std::uint32_t>(w.tileX1) / a,
                      std::numeric_limits<float>::infinity());
        }
    }
}

void Corvex::SwitchToRightEye(Walker& w, std::uint32_t middle) const {
    // The right half shows the right eye's view; the left eye's background samples take whatever
    // the right eye sees there.
    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (static_cast<std::uint32_t>(x) > middle || (r.flags & RayRecord::Background)) {
                ResetRay(r);
            } else {
                r.flags &= ~RayRecord::Active;
            }
        }
    }
}

void Corvex::FinishTile(Walker& w) const {
    BuildContext& ctx = *context;
    const float backgroundColour[4] = {static_cast<float>(background[0]), static_cast<float>(background[1]),
                                       static_cast<float>(background[2]), static_cast<float>(background[3])};
    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (r.flags & RayRecord::Background) {
                std::copy(backgroundColour, backgroundColour + 4, r.colour);
            }
        }
    }

    const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);
    const std::uint32_t pixelBytes = ctx.bitsPerPixel / 8;
    const double scale = 255.0 / (double(a) * a);
    const std::uint32_t x0 = static_cast<std::uint32_t>(w.tileX0);
    const std::uint32_t x1 = static_cast<std::uint32_t>(w.tileX1);
    const std::uint32_t tw = x1 - x0;
    for (std::uint32_t row = static_cast<std::uint32_t>(w.tileY0); row < static_cast<std::uint32_t>(w.tileY1);
         row += a) {
        unsigned char* out =
            ctx.pixels + std::uint64_t(x0 / a) * pixelBytes + std::uint64_t(row / a) * ctx.stride;
        for (std::uint32_t col = x0; col < x1; col += a) {
            double sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sx = 0; sx < a; ++sx) {
                const RayRecord* r =
                    &w.RayAt(static_cast<std::int32_t>(col + sx), static_cast<std::int32_t>(row));
                for (std::uint32_t sy = 0; sy < a; ++sy, r += tw) {
                    sum[0] += r->colour[0];
                    sum[1] += r->colour[1];
                    sum[2] += r->colour[2];
                    sum[3] += r->colour[3];
                }
            }
            out[0] = ToByte(sum[2], scale);
            out[1] = ToByte(sum[1], scale);
            out[2] = ToByte(sum[0], scale);
            if (pixelBytes == 4) {
                out[3] = ToByte(sum[3], scale);
            }
            out += pixelBytes;
        }
    }
}

RefString Corvex::PointTextAt(std::int32_t x, std::int32_t y) const {
    if (!context) {
        return RefString();
    }
    const BuildContext& ctx = *context;
    if (!ctx.depth || !ctx.depthValid || stereo) {
        return RefString();
    }
    const std::int64_t w = ctx.width;
    const std::int64_t h = ctx.height;
    // The view may ask about a point outside the picture while the mouse leaves it.
    if (x < 0 || y < 0 || x >= w || y >= h) {
        return RefString();
    }
    const std::int64_t row = h - 1 - y;
    const double z = ctx.depth[row * w + x];
    if (z >= std::numeric_limits<float>::infinity()) {
        return RefString(" ");
    }
    const double pixel = pixelSize * antialiasing;
    Vec3 t{static_cast<double>(x - w / 2) * pixel, static_cast<double>(row - h / 2) * pixel, focalDistance};
    t.Normalize();
    t = t * z;
    const Vec3 p = position + right * t.x + up * t.y + forward * t.z;
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "(%9.6f,%9.6f,%9.6f)", p.x, p.y, p.z);
    return RefString(buffer);
}
