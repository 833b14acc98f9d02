#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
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
#include "engine/smoothing_walk.h"
#include "engine/walker.h"

namespace {

constexpr std::uint64_t kRayBytes = sizeof(RayRecord);
// Tiles of at most 320 x 320 rays (12.5 MiB) keep the walks' passes over a tile's ray lists within
// the caches, cost few page faults to set up, and bound the time between two stop checks, while
// the default 320 x 240 picture still takes one tile.
constexpr std::uint64_t kMaxTileSide = 320;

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

} // namespace

namespace {

// Rows of a tile that one task traces: a fixed share of the tile, whatever the number of threads,
// so that every picture is the same on any number of them.
constexpr std::uint32_t kStripsPerTile = 16;

// One step of a tile's tracing. Steps over rows run as one task per strip, all at once. The
// smoothing walk takes the whole tile, since its clusters of near rays span it: one task walks it,
// or, when threads would otherwise wait for it, one task splits it, a task walks each part and a
// task each chunk of its rays.
struct Step {
    enum Kind : std::uint8_t { Intersect, Normals, Shade, Finish } kind;
    std::int32_t pass;
    bool rightEye;
    bool first; // the eye's first step: its primary rays are cast
};

// A tile being traced in one of the ray arrays.
struct TileSlot {
    RayRecord* rays = nullptr;
    std::int32_t tile = -1; // -1: idle
    std::uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double share = 0; // percent of the picture
    bool leftEye = false;
    // The steps are the passes of each eye, then the background and the filter; they are counted,
    // not listed, as a tracing depth may run to billions of passes that end early.
    std::uint32_t eyes = 1;
    std::uint64_t stepCount = 0;
    std::uint64_t step = 0;
    Step current{};
    bool anyActive = false; // a ray of the tile is still on its way after the pass
    // How long the tile's last smoothing walk took: the next, of the other eye or the next pass,
    // takes about as long, and the tile's other steps should not hold it up.
    double smoothingSeconds = 0;
    // Before the first smoothing walk, the rays that hit something in the strips intersected so far
    // tell how long it will take.
    std::uint64_t hits = 0;
    std::uint32_t stripsIntersected = 0;
    std::uint32_t strips = 0;
    std::uint32_t tasks = 0;
    std::uint32_t handed = 0;
    std::uint32_t done = 0;
    // The smoothing walk's stage (split, parts, chunks of rays), its plan and its start.
    enum : std::uint8_t { Split, Parts, Chunks } smoothing = Split;
    bool smoothingAlone = false; // the parts could not give the one-thread normals
    SmoothingPlan plan;
    std::chrono::steady_clock::time_point smoothingStart;
};

struct Task {
    TileSlot* slot = nullptr;
    std::uint32_t strip = 0; // or the part, or the chunk of rays
    bool share = false;      // a smoothing walk's split: the walk is to be shared
    bool anyActive = false;
    std::uint32_t hits = 0; // of the eye's first intersection
};

// The least rays that a chunk of a shared smoothing walk takes.
constexpr std::uint64_t kLeastChunkRays = 2048;

// Hands out the tiles from a shared counter and each tile's steps to the threads, keeping as many
// tiles in flight as there are ray arrays.
class TileScheduler {
public:
    TileScheduler(Corvex& engine, std::uint32_t slots, std::uint32_t threadCount)
        : e(engine), slotsInUse(slots), threads(threadCount) {
        const std::uint32_t tw = static_cast<std::uint32_t>(e.tileWidth);
        const std::uint32_t th = static_cast<std::uint32_t>(e.tileHeight);
        columns = CeilDiv(e.sampleWidth, tw);
        rows = CeilDiv(e.sampleHeight, th);
        tileCount = columns * rows;
        const std::uint32_t a = static_cast<std::uint32_t>(e.antialiasing);
        stripHeight = a * static_cast<std::uint32_t>(CeilDiv(CeilDiv(th, a), kStripsPerTile));
        traversals = e.Traversals();
        middle = e.sampleWidth / 2;
        slotList.resize(slots);
        for (std::uint32_t k = 0; k < slots; ++k) {
            slotList[k].rays = e.rays + std::uint64_t(k) * tw * th;
        }
        for (TileSlot& slot : slotList) {
            StartNextTile(slot);
        }
    }

    // Runs tasks until the picture is done, a stop request arrives or a task fails.
    void Work(Walker& w) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (failure || e.stop) {
                break;
            }
            Task task;
            if (Take(task)) {
                lock.unlock();
                try {
                    Run(w, task);
                } catch (...) {
                    lock.lock();
                    Fail(std::current_exception());
                    break;
                }
                w.FlushProgress();
                lock.lock();
                Finish(task);
                continue;
            }
            if (finishedTiles == tileCount) {
                break;
            }
            // Sleeps until a task is done or a stop comes: no thread spins for work.
            const std::uint64_t seen = changes;
            wake.wait(lock, [&] { return changes != seen; });
        }
        wake.notify_all();
    }

    bool Complete() const { return finishedTiles == tileCount; }
    std::exception_ptr Failure() const { return failure; }
    bool StoppedOthers() const { return stoppedOthers; }

private:
    void Fail(std::exception_ptr error) {
        if (!failure) {
            failure = error;
            ++changes;
            // The other threads' walks end at the stop flag; the caller lowers it again.
            stoppedOthers = e.stop.exchange(1) == 0;
        }
    }

    void StartNextTile(TileSlot& slot) {
        slot.tile = -1;
        if (nextTile >= tileCount) {
            return;
        }
        const std::uint32_t i = nextTile++;
        const std::uint32_t tw = static_cast<std::uint32_t>(e.tileWidth);
        const std::uint32_t th = static_cast<std::uint32_t>(e.tileHeight);
        // Columns outer, rows inner.
        slot.tile = static_cast<std::int32_t>(i);
        slot.x0 = i / rows * tw;
        slot.y0 = i % rows * th;
        slot.x1 = std::min(slot.x0 + tw, e.sampleWidth);
        slot.y1 = std::min(slot.y0 + th, e.sampleHeight);
        slot.share = 100.0 * (slot.x1 - slot.x0) / e.sampleWidth * (slot.y1 - slot.y0) / e.sampleHeight;
        // The right half of a stereo pair shows the right eye's view: a tile wholly in it needs no
        // left eye.
        slot.leftEye = !e.stereo || slot.x0 <= middle;
        slot.eyes = e.stereo && slot.leftEye ? 2 : 1;
        slot.stepCount = slot.eyes * StepsPerEye() + 1;
        slot.step = 0;
        slot.smoothingSeconds = 0;
        slot.hits = 0;
        slot.stripsIntersected = 0;
        slot.strips = static_cast<std::uint32_t>(CeilDiv(slot.y1 - slot.y0, stripHeight));
        BeginStep(slot);
    }

    std::uint64_t StepsPerEye() const {
        return std::uint64_t(std::max(e.tracingDepth, 1)) * (e.section ? 2 : 3);
    }

    Step StepAt(const TileSlot& slot, std::uint64_t s) const {
        if (s + 1 == slot.stepCount) {
            return {Step::Finish, 0, false, false};
        }
        const std::uint64_t perEye = StepsPerEye();
        const std::uint64_t perPass = e.section ? 2 : 3;
        const bool rightEye = e.stereo && (!slot.leftEye || s >= perEye);
        const std::uint64_t within = s % perEye;
        const std::int32_t pass = static_cast<std::int32_t>(within / perPass);
        const std::uint64_t k = within % perPass;
        const Step::Kind kind = k == 0 ? Step::Intersect : k + 1 == perPass ? Step::Shade : Step::Normals;
        return {kind, pass, rightEye, within == 0};
    }

    void BeginStep(TileSlot& slot) {
        slot.current = StepAt(slot, slot.step);
        slot.tasks = slot.current.kind == Step::Normals ? 1 : slot.strips;
        slot.smoothing = TileSlot::Split;
        slot.handed = 0;
        slot.done = 0;
        slot.anyActive = false;
    }

    // The smoothing walks first, as each holds up a whole tile; then the strips of the tile whose
    // smoothing took longest, or before any smoothing of the tile with the most hits to smooth,
    // which is likely to hold up the end of the picture; then of the oldest.
    bool Take(Task& task) {
        TileSlot* best = nullptr;
        const auto before = [](const TileSlot& a, const TileSlot& b) {
            const bool wholeA = a.current.kind == Step::Normals;
            const bool wholeB = b.current.kind == Step::Normals;
            if (wholeA != wholeB) {
                return wholeA;
            }
            if (a.smoothingSeconds != b.smoothingSeconds) {
                return a.smoothingSeconds > b.smoothingSeconds;
            }
            const double hitsA = ExpectedHits(a);
            const double hitsB = ExpectedHits(b);
            if (hitsA != hitsB) {
                return hitsA > hitsB;
            }
            return a.tile < b.tile;
        };
        for (TileSlot& slot : slotList) {
            if (slot.tile < 0 || slot.handed == slot.tasks) {
                continue;
            }
            if (!best || before(slot, *best)) {
                best = &slot;
            }
        }
        if (!best) {
            return false;
        }
        task = {best, best->handed++};
        task.share = best->current.kind == Step::Normals && best->smoothing == TileSlot::Split &&
                     ShareSmoothing(*best);
        return true;
    }

    // A tile none of whose strips is being intersected yet comes first with one strip, to find out.
    static double ExpectedHits(const TileSlot& slot) {
        if (slot.stripsIntersected == 0) {
            return slot.handed == 0 ? std::numeric_limits<double>::infinity() : 0;
        }
        return double(slot.hits) * slot.strips / slot.stripsIntersected;
    }

    void Finish(const Task& task) {
        TileSlot& slot = *task.slot;
        slot.anyActive = slot.anyActive || task.anyActive;
        if (slot.current.kind == Step::Intersect && slot.current.first) {
            slot.hits += task.hits;
            ++slot.stripsIntersected;
        }
        if (++slot.done < slot.tasks) {
            return;
        }
        if (slot.current.kind == Step::Normals && NextSmoothingStage(slot)) {
            ++changes;
            wake.notify_all();
            return;
        }
        const Step& done = slot.current;
        const std::int32_t depth = std::max(e.tracingDepth, 1);
        if (done.kind == Step::Shade && done.pass + 1 < depth && !slot.anyActive) {
            // Every ray of the tile has ended: the eye's remaining passes would walk nothing. Their
            // share of the progress is what those empty walks would have reported.
            const double eyes = slot.eyes;
            if (e.context) {
                e.context->progress.fetch_add(slot.share / eyes * double(depth - done.pass - 1) / depth,
                                              std::memory_order_relaxed);
            }
            // On to the next eye's first step, or after the last eye to the finishing step.
            const std::uint64_t perEye = StepsPerEye();
            slot.step = (slot.step / perEye + 1) * perEye - 1;
        }
        if (++slot.step < slot.stepCount) {
            BeginStep(slot);
        } else {
            ++finishedTiles;
            StartNextTile(slot);
        }
        ++changes;
        wake.notify_all();
    }

    // After the last task of a stage of a smoothing walk, the next stage's tasks, if any.
    bool NextSmoothingStage(TileSlot& slot) {
        SmoothingPlan& plan = slot.plan;
        slot.handed = 0;
        slot.done = 0;
        if (slot.smoothing == TileSlot::Split && plan.shared) {
            slot.smoothing = TileSlot::Parts;
            slot.tasks = static_cast<std::uint32_t>(plan.parts.size());
            if (slot.tasks > 0) {
                return true;
            }
        }
        if (slot.smoothing == TileSlot::Parts) {
            slot.smoothing = TileSlot::Chunks;
            slot.smoothingAlone = !std::all_of(plan.parts.begin(), plan.parts.end(),
                                               [](const SmoothingPlan::Part& part) { return part.ok; });
            // Twice as many chunks as threads even out their uneven costs; more would each walk the
            // top of the tree again.
            const std::uint64_t chunks = CeilDiv(plan.rays.size(), kLeastChunkRays);
            slot.tasks = slot.smoothingAlone
                             ? 1
                             : static_cast<std::uint32_t>(std::min<std::uint64_t>(chunks, 2 * threads));
            return true;
        }
        slot.tasks = 1;
        slot.smoothingSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - slot.smoothingStart).count();
        // A shared walk's records can take megabytes; the tile's other steps need none of them.
        std::vector<std::uint8_t>().swap(plan.records);
        std::vector<SmoothingPlan::Part>().swap(plan.parts);
        return false;
    }

    // Whether a tile's smoothing walk is worth sharing. A shared walk costs about twice the work, so
    // it pays only while threads would otherwise wait for it: when no tiles are left to start and
    // there are at least three threads for each walk under way or coming that is about as long. A
    // tile's coming walk counts once half its strips have told how many rays hit: the first ones
    // are no guide.
    bool ShareSmoothing(const TileSlot& own) const {
        if (threads < 2 || tileCount - nextTile >= threads || double(own.hits) < e.shareSmoothingFrom) {
            return false;
        }
        std::uint32_t walks = 0;
        for (const TileSlot& slot : slotList) {
            const Step::Kind kind = slot.current.kind;
            const bool known = kind == Step::Normals || 2 * slot.stripsIntersected >= slot.strips;
            walks += slot.tile >= 0 && (kind == Step::Intersect || kind == Step::Normals) && known &&
                     2 * ExpectedHits(slot) >= double(own.hits);
        }
        return threads >= 3 * walks;
    }

    void Run(Walker& w, Task& task) {
        TileSlot& slot = *task.slot;
        const Step& step = slot.current;
        w.rays = slot.rays;
        w.tileX0 = static_cast<std::int32_t>(slot.x0);
        w.tileX1 = static_cast<std::int32_t>(slot.x1);
        w.tileY0 = static_cast<std::int32_t>(slot.y0);
        w.tileY1 = static_cast<std::int32_t>(slot.y1);
        if (step.kind == Step::Normals) {
            w.rowBegin = w.tileY0;
            w.rowEnd = w.tileY1;
        } else {
            w.rowBegin = static_cast<std::int32_t>(slot.y0 + task.strip * stripHeight);
            w.rowEnd = static_cast<std::int32_t>(std::min(slot.y0 + (task.strip + 1) * stripHeight, slot.y1));
        }
        w.pass = step.pass;
        w.eye = !e.stereo ? e.position : step.rightEye ? e.rightEye : e.leftEye;
        // Each walk of a pass gets an equal part of its rows' share; a stereo pair's eyes half each.
        const double rowsShare = slot.share * (w.rowEnd - w.rowBegin) / (slot.y1 - slot.y0);
        const double eyes = e.stereo && slot.leftEye ? 2 : 1;
        w.tileShare = rowsShare / eyes / (double(std::max(e.tracingDepth, 1)) * traversals);

        if (step.kind == Step::Finish) {
            if (!e.stop) {
                e.FinishRows(w);
            }
            return;
        }
        if (step.first) {
            if (step.rightEye && slot.leftEye) {
                e.SwitchToRightEye(w, middle);
            } else {
                e.ResetRows(w);
            }
            e.CastPrimaryRays(w);
        }
        switch (step.kind) {
        case Step::Intersect:
            e.IntersectPass(w);
            if (step.first) {
                task.hits = CountActive(w);
            }
            break;
        case Step::Normals:
            switch (slot.smoothing) {
            case TileSlot::Split:
                slot.smoothingStart = std::chrono::steady_clock::now();
                if (task.share) {
                    e.SplitSmoothing(w, slot.plan);
                } else {
                    slot.plan.shared = false;
                    e.NormalsPass(w);
                }
                break;
            case TileSlot::Parts:
                e.WalkSmoothingPart(w, slot.plan, slot.plan.order[task.strip]);
                break;
            case TileSlot::Chunks:
                if (slot.smoothingAlone) {
                    // The split and the parts have reported the walk's progress as far as they came.
                    w.tileShare = 0;
                    e.NormalsPass(w);
                } else {
                    e.ReplaySmoothing(w, slot.plan, task.strip, slot.tasks);
                }
                break;
            }
            break;
        case Step::Shade:
            // The left eye's colours in the right half of a stereo pair are traced again from the
            // right eye: they need no shading.
            e.ShadePass(w, e.stereo && !step.rightEye ? static_cast<std::int32_t>(middle) + 1 : w.tileX1);
            if (step.pass + 1 < std::max(e.tracingDepth, 1)) {
                task.anyActive = CountActive(w) > 0;
            }
            break;
        case Step::Finish:
            break;
        }
    }

    static std::uint32_t CountActive(const Walker& w) {
        std::uint32_t count = 0;
        for (std::int32_t y = w.rowBegin; y < w.rowEnd; ++y) {
            for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
                count += (w.RayAt(x, y).flags & RayRecord::Active) != 0;
            }
        }
        return count;
    }

    Corvex& e;
    std::uint32_t slotsInUse;
    std::uint32_t threads;
    std::mutex mutex;
    std::condition_variable wake;
    // Counts the changes that may bring new tasks; threads out of work wait for it to move. Guarded
    // by the mutex.
    std::uint64_t changes = 0;
    std::vector<TileSlot> slotList;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t tileCount = 0;
    std::uint32_t nextTile = 0;
    std::uint32_t finishedTiles = 0;
    std::uint32_t stripHeight = 1;
    std::uint32_t middle = 0;
    int traversals = 1;
    std::exception_ptr failure;
    bool stoppedOthers = false;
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
    // Each tile clears its own part of the depth buffer as it starts (ResetRows).
    ctx.AllocateBitmap(w, static_cast<std::int32_t>(h), static_cast<std::int32_t>(bits));
    const std::uint32_t slots =
        static_cast<std::uint32_t>(rayBytes / (kRayBytes * std::uint64_t(tileWidth) * tileHeight));
    // More threads than the tiles in flight have strips would mostly wait.
    const std::uint32_t threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        RenderThreads(), std::uint64_t(std::max<std::uint32_t>(slots, 1)) * kStripsPerTile));
    TileScheduler scheduler(*this, std::max<std::uint32_t>(slots, 1), threads);
    while (helpers.size() + 1 < threads) {
        helpers.push_back(std::make_unique<Walker>(*this));
    }
    std::vector<std::jthread> pool;
    for (std::uint64_t k = 0; k + 1 < threads; ++k) {
        Walker& helper = *helpers[k];
        try {
            pool.emplace_back([&ctx, &scheduler, &helper] {
                if (ctx.threadStartCallback) {
                    ctx.threadStartCallback();
                }
                scheduler.Work(helper);
                // The thread ends with the render, so its whole clock is the render's.
                timespec used{};
                if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) == 0) {
                    ctx.helperProcessorTime +=
                        std::uint64_t(used.tv_sec) * 10000000 + std::uint64_t(used.tv_nsec) / 100;
                }
            });
        } catch (const std::system_error&) {
            // The system gives no more threads: the render goes on with those it has.
            break;
        }
    }
    scheduler.Work(MainWalker());
    pool.clear();
    if (scheduler.StoppedOthers()) {
        stop = 0;
    }
    if (const std::exception_ptr failure = scheduler.Failure()) {
        std::rethrow_exception(failure);
    }
    if (!scheduler.Complete()) {
        return false;
    }
    ctx.depthValid = !stop;
    return true;
}

void Corvex::ResetRows(Walker& w) const {
    // The rows are one run of the ray array.
    RayRecord* const first = &w.RayAt(w.tileX0, w.rowBegin);
    RayRecord* const end = first + std::int64_t(w.rowEnd - w.rowBegin) * (w.tileX1 - w.tileX0);
    for (RayRecord* r = first; r != end; ++r) {
        *r = RayRecord{};
        r->flags = RayRecord::Active | RayRecord::Background;
    }
    // The rows' pixels show no surface until a ray finds one. Each tile's threads clear their own:
    // one thread clearing the whole buffer first would hold up the others, as its pages are new.
    if (context && context->depth) {
        const std::uint32_t a = static_cast<std::uint32_t>(antialiasing);
        const std::uint64_t width = context->width;
        for (std::uint32_t row = static_cast<std::uint32_t>(w.rowBegin) / a;
             row < static_cast<std::uint32_t>(w.rowEnd) / a; ++row) {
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
    for (std::int32_t y = w.rowBegin; y < w.rowEnd; ++y) {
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

void Corvex::FinishRows(Walker& w) const {
    BuildContext& ctx = *context;
    const float backgroundColour[4] = {static_cast<float>(background[0]), static_cast<float>(background[1]),
                                       static_cast<float>(background[2]), static_cast<float>(background[3])};
    for (std::int32_t y = w.rowBegin; y < w.rowEnd; ++y) {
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
    for (std::uint32_t row = static_cast<std::uint32_t>(w.rowBegin);
         row < static_cast<std::uint32_t>(w.rowEnd); row += a) {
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
