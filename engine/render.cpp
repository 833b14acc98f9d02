#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/build_context.h"
#include "engine/corvex.h"
#include "engine/out_of_memory.h"

namespace {

constexpr std::uint64_t kRayBytes = sizeof(RayRecord);
// Tiles of at most 320 x 320 rays (12.5 MiB) keep the walks' passes over a tile's ray lists within
// the caches, cost few page faults to set up, and bound the time between two stop checks, while
// the default 320 x 240 picture still takes one tile.
constexpr std::uint64_t kMaxTileSide = 320;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// One output byte from the sum of a pixel's samples of one colour component.
unsigned char ToByte(double sum, double scale) {
    double v = sum * scale;
    if (v < 0) {
        v = 0;
    }
    const double rounded = v + 0.5;
    return rounded >= 255 ? 255 : static_cast<unsigned char>(rounded);
}

void ResetRay(RayRecord& r) {
    r.flags = RayRecord::Active | RayRecord::Background;
    r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 0;
}

} // namespace

bool Corvex::AllocRayArray(std::uint64_t bytes) {
    FreeRayArray();
    // Records aligned to cache lines take two lines each instead of three, and the walks are
    // bound by fetching them.
    void* block = nullptr;
    if (posix_memalign(&block, 64, bytes) != 0) {
        return false;
    }
    std::memset(block, 0, bytes);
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
    if (!AllocRayArray(kRayBytes * width * height)) {
        throw OutOfMemory("can't allocate array of rays");
    }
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
    ctx.progress = 0;

    const std::uint32_t bits = background[3] < 1 ? 32 : 24;
    ctx.AllocateBitmap(w, static_cast<std::int32_t>(h), static_cast<std::int32_t>(bits));
    if (ctx.depth) {
        std::fill(ctx.depth, ctx.depth + std::uint64_t(w) * h, std::numeric_limits<float>::infinity());
    }
    const std::uint32_t pixelBytes = bits / 8;
    const float backgroundColour[4] = {static_cast<float>(background[0]), static_cast<float>(background[1]),
                                       static_cast<float>(background[2]), static_cast<float>(background[3])};
    const double scale = 255.0 / (double(a) * a);

    for (std::uint32_t x0 = 0; x0 < sampleWidth; x0 += static_cast<std::uint32_t>(tileWidth)) {
        for (std::uint32_t y0 = 0; y0 < sampleHeight; y0 += static_cast<std::uint32_t>(tileHeight)) {
            const std::uint32_t x1 = std::min(x0 + static_cast<std::uint32_t>(tileWidth), sampleWidth);
            const std::uint32_t y1 = std::min(y0 + static_cast<std::uint32_t>(tileHeight), sampleHeight);
            tileX0 = static_cast<std::int32_t>(x0);
            tileX1 = static_cast<std::int32_t>(x1);
            tileY0 = static_cast<std::int32_t>(y0);
            tileY1 = static_cast<std::int32_t>(y1);
            const std::uint32_t tw = x1 - x0;
            const std::uint64_t count = std::uint64_t(tw) * (y1 - y0);
            const double share = 100.0 * tw / sampleWidth * (y1 - y0) / sampleHeight;

            for (std::uint64_t k = 0; k < count; ++k) {
                ResetRay(rays[k]);
            }
            if (!stereo) {
                eye = position;
                tileShare = share;
                if (!TraceTile()) {
                    return false;
                }
            } else {
                eye = leftEye;
                tileShare = share / 2;
                if (!TraceTile()) {
                    return false;
                }
                // The right half shows the right eye's view; the left eye's background samples take
                // whatever the right eye sees there.
                const std::uint32_t middle = sampleWidth / 2;
                for (std::uint32_t y = y0; y < y1; ++y) {
                    RayRecord* row = rays + std::uint64_t(y - y0) * tw;
                    for (std::uint32_t x = x0; x < x1; ++x) {
                        RayRecord& r = row[x - x0];
                        if (x > middle || (r.flags & RayRecord::Background)) {
                            ResetRay(r);
                        } else {
                            r.flags &= ~RayRecord::Active;
                        }
                    }
                }
                eye = rightEye;
                tileShare = share / 2;
                if (!TraceTile()) {
                    return false;
                }
            }

            for (std::uint64_t k = 0; k < count; ++k) {
                if (rays[k].flags & RayRecord::Background) {
                    std::copy(backgroundColour, backgroundColour + 4, rays[k].colour);
                }
            }

            for (std::uint32_t row = y0; row < y1; row += a) {
                unsigned char* out =
                    ctx.pixels + std::uint64_t(x0 / a) * pixelBytes + std::uint64_t(row / a) * ctx.stride;
                ctx.pixelCursor = out;
                for (std::uint32_t col = x0; col < x1; col += a) {
                    double sum[4] = {0, 0, 0, 0};
                    for (std::uint32_t sx = 0; sx < a; ++sx) {
                        const RayRecord* r = rays + (col + sx - x0) + std::uint64_t(row - y0) * tw;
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
    }
    ctx.depthValid = !stop;
    return true;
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
