#include "engine/smoothing_walk.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/normal_kernels.h"
#include "engine/walker.h"

namespace {

using State = Corvex::State;

// A node's record: one byte for a node whose children were not walked (no ray near it, or none to
// be had). For a refined node: the length of its records with its subtree's, the number of its
// decisions, the decisions, one bit each (whether a child went on to the ray loop, 1, or was
// refined at once, 0), then its children's records, or in their place a part's index after its
// byte when the split left the children to a part.
enum : std::uint8_t { kLeaf = 0, kPart = 1, kRefined = 2 };
constexpr std::size_t kRefinedHeader = 9;

// The split leaves to a part the children of every node whose near rays are at most this share of
// the tile's...
constexpr std::uint32_t kPartShare = 32;
// ...and all children this deep.
constexpr int kSplitDepth = 2;
// A shared walk deeper than this goes back to the walk on one thread, whose stack has no bound.
constexpr int kMostDepth = 4096;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}

std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Moves the top node of the stack to the front of the side list, whose last node is `last`.
void SetAside(State*& stack, State*& side, State*& last) {
    State* const node = stack;
    stack = node->next;
    node->next = side;
    side = node;
    last = last ? last : node;
}

void PushBlock(State*& stack, State* side, State* last) {
    if (side) {
        last->next = stack;
        stack = side;
    }
}

// The near cluster's mean and spread as the walk on one thread computes them, from sums in its own
// order of the rays, and bounds on how far any other order could move its decisions.
class Cluster {
public:
    Cluster(const NormalColumns& rays, std::uint32_t begin, std::uint32_t end) {
        Vec3 sum;
        double sum2 = 0;
        Vec3 magnitude;
        for (std::uint32_t k = begin; k < end; ++k) {
            const Vec3 h{rays.x[k], rays.y[k], rays.z[k]};
            sum += h;
            sum2 += h.Length2();
            magnitude += Vec3{std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
        }
        const double n = end - begin;
        mean = sum * (1.0 / n);
        // The sum of one or two terms is the same in either order: the walk on one thread's
        // arithmetic then gives its very decisions.
        exact = end - begin <= 2;
        spread = std::max(0.0, 4 * (sum2 / n - mean.Length2()));
        // A sum of n terms in any order lies within n u / (1 - n u) of the sum of their magnitudes
        // from the exact one, so two orders' sums lie within twice that of each other.
        const double gamma = 2 * n * kUnit / (1 - n * kUnit);
        error = magnitude * (gamma / n) +
                Vec3{std::fabs(mean.x), std::fabs(mean.y), std::fabs(mean.z)} * (4 * kUnit);
        const double q = sum2 / n;
        const double qError = std::fabs(q) * (gamma + 4 * kUnit);
        double meanLow = 0;
        double meanHigh = 0;
        Bounds(mean, Vec3{}, meanLow, meanHigh);
        // The difference cancels: its rounding is bounded by its operands, not by itself.
        const double slack = 4 * kSlack * (std::fabs(q) + meanHigh);
        rootLow = std::sqrt(std::max(0.0, 4 * ((q - qError) - meanHigh) - slack));
        rootHigh = std::sqrt(std::max(0.0, 4 * ((q + qError) - meanLow) + slack));
        errorLength = std::sqrt(error.Length2()) * (1 + kSlack);
    }

    // Whether the walk on one thread leaves a child with its centre here and this limit to the ray
    // loop rather than refining it at once: `far`, unless rounding could turn that walk's
    // decision either way, when false is returned.
    bool Decide(const Vec3& centre, double limit, bool& far) const {
        if (exact) {
            const double m2 = (centre - mean).Length2();
            far = m2 + spread + 2 * std::sqrt(m2 * spread) > limit;
            return true;
        }
        // The test is (|centre - mean| + sqrt(spread))^2 > limit, with the mean anywhere within the
        // error and the spread within its bounds.
        const double d = std::sqrt((centre - mean).Length2());
        const double low = Square(std::max(0.0, d * (1 - kSlack) - errorLength) + rootLow) * (1 - kSlack);
        const double high = Square(d * (1 + kSlack) + errorLength + rootHigh) * (1 + kSlack);
        if (low > limit) {
            far = true;
            return true;
        }
        if (high <= limit) {
            far = false;
            return true;
        }
        return false;
    }

private:
    static constexpr double kUnit = 0x1p-53;
    // Room for the few roundings of the formulas themselves, well above them.
    static constexpr double kSlack = 32 * kUnit;

    static double Square(double v) { return v * v; }

    // The least and the most squared distance of `to` from a mean anywhere within the error.
    void Bounds(const Vec3& m, const Vec3& to, double& low, double& high) const {
        const double d[3] = {std::fabs(to.x - m.x), std::fabs(to.y - m.y), std::fabs(to.z - m.z)};
        const double e[3] = {error.x, error.y, error.z};
        low = 0;
        high = 0;
        for (int k = 0; k < 3; ++k) {
            low += Square(std::max(0.0, d[k] - e[k]));
            high += Square(d[k] + e[k]);
        }
        low *= 1 - kSlack;
        high *= 1 + kSlack;
    }

    Vec3 mean;
    double spread = 0;
    bool exact = false;
    Vec3 error;
    double errorLength = 0;
    double rootLow = 0;
    double rootHigh = 0;
};

// The walk over the node on top of the walker's stack for the rays [begin, count) of the columns;
// each call takes that node and its subtree off the stack. It follows SmoothNormals step by step,
// as a recursion instead of a loop, so that each node's records can follow its children's.
class SharedWalk {
public:
    SharedWalk(const Corvex& engine, Walker& walker, const NormalColumns& columns, const SmoothingPlan& p)
        : e(engine), w(walker), rays(columns), plan(p),
          k2(std::max(engine.smoothingRadius * engine.smoothingRadius, 1.0)),
          defaultMaterial(&engine.materials.front()) {}

    // Deciding and recording, into `out`; the split hands the children of the nodes at
    // `splitDepth`, or with at most `splitRays` near rays, to parts of `parts`.
    void Record(std::uint32_t begin, int depth);
    // Following the records at `at`, which it moves past the node's.
    void Replay(std::uint32_t begin, int depth, const std::uint8_t*& at);

    std::vector<std::uint8_t>* out = nullptr;
    std::vector<SmoothingPlan::Part>* parts = nullptr;
    std::uint32_t splitRays = 0;
    int splitDepth = 0;
    std::int32_t statesBelow = 0;
    bool failed = false;

private:
    // Sets the top child aside for the ray loop (`far`) or refines it at once; false, with the side
    // list back on the stack, when no states could be had.
    bool Settle(bool far, State*& side, State*& sideLast) {
        if (far) {
            SetAside(w.stack, side, sideLast);
            return true;
        }
        if (e.ShareWeights(w)) {
            return true;
        }
        PushBlock(w.stack, side, sideLast);
        failed = true;
        return false;
    }
    // Hands the stacked nodes above `below`, with the rays [begin, count), to a new part.
    void LeaveToPart(std::uint32_t begin, int depth, State* below);

    double Power(const State& node) const { return (node.material ? node.material : defaultMaterial)->power; }

    const Corvex& e;
    Walker& w;
    const NormalColumns rays;
    const SmoothingPlan& plan;
    const double k2;
    const MaterialRecord* const defaultMaterial;
};

void SharedWalk::Record(std::uint32_t begin, int depth) {
    State* const node = w.stack;
    State* const below = node->next;
    const std::uint32_t count = rays.count;
    // A walk on one thread with more states than the pool gives would have had to stop short.
    if (e.stop || depth > kMostDepth || statesBelow + w.peakInUse > Corvex::kStateLimit - 64) {
        failed = true;
        return;
    }
    const double weight = node->weight;
    const std::uint32_t nearCount =
        AddNodeContribution(rays, begin, count, node->centre, k2 * node->radius2, weight, Power(*node));
    if (!nearCount) {
        w.AddProgress(weight);
        w.PopState();
        out->push_back(kLeaf);
        return;
    }
    const std::uint32_t nearBegin = PartitionNear(rays, begin, count);
    const Cluster cluster(rays, nearBegin, count);
    if (!e.ShareWeights(w)) {
        failed = true;
        return;
    }
    if (w.stack == below) {
        w.AddProgress(weight);
        out->push_back(kLeaf);
        return;
    }

    const std::size_t at = out->size();
    out->push_back(kRefined);
    Put32(*out, 0);
    Put32(*out, 0);
    std::uint32_t decisions = 0;
    std::uint8_t bits = 0;
    State* side = nullptr;
    State* sideLast = nullptr;
    while (w.stack != below) {
        State* const child = w.stack;
        bool far = false;
        if (e.stop || !cluster.Decide(child->centre, k2 * child->radius2, far)) {
            PushBlock(w.stack, side, sideLast);
            failed = true;
            return;
        }
        bits = static_cast<std::uint8_t>(bits | int(far) << decisions % 8);
        if (++decisions % 8 == 0) {
            out->push_back(bits);
            bits = 0;
        }
        if (!Settle(far, side, sideLast)) {
            return;
        }
    }
    if (decisions % 8) {
        out->push_back(bits);
    }
    PushBlock(w.stack, side, sideLast);
    if (parts && side && (depth + 1 >= splitDepth || count - nearBegin <= splitRays)) {
        LeaveToPart(nearBegin, depth + 1, below);
    }
    while (w.stack != below) {
        Record(nearBegin, depth + 1);
        if (failed) {
            return;
        }
    }
    Set32(*out, at + 1, static_cast<std::uint32_t>(out->size() - at));
    Set32(*out, at + 5, decisions);
}

void SharedWalk::LeaveToPart(std::uint32_t begin, int depth, State* below) {
    SmoothingPlan::Part part;
    for (State* s = w.stack; s != below; s = s->next) {
        part.children.push_back(e.CloneState(*s));
    }
    part.rays.assign(rays.index + begin, rays.index + rays.count);
    part.statesBelow = statesBelow + w.inUse - static_cast<std::int32_t>(part.children.size());
    part.depth = depth;
    out->push_back(kPart);
    Put32(*out, static_cast<std::uint32_t>(parts->size()));
    parts->push_back(std::move(part));
    while (w.stack != below) {
        w.PopState();
    }
}

void SharedWalk::Replay(std::uint32_t begin, int depth, const std::uint8_t*& at) {
    State* const node = w.stack;
    State* const below = node->next;
    const std::uint32_t count = rays.count;
    if (e.stop) {
        failed = true;
        return;
    }
    const std::uint32_t nearCount =
        AddNodeContribution(rays, begin, count, node->centre, k2 * node->radius2, node->weight, Power(*node));
    if (!nearCount || *at == kLeaf) {
        w.PopState();
        at += *at == kLeaf ? 1 : Get32(at + 1);
        return;
    }
    const std::uint32_t nearBegin = PartitionNear(rays, begin, count);
    const std::uint32_t decisions = Get32(at + 5);
    const std::uint8_t* const bits = at + kRefinedHeader;
    const std::uint8_t* child = bits + (decisions + 7) / 8;
    // The records say what the walk on one thread found: the same children, which it had states for.
    if (!e.ShareWeights(w) || w.stack == below) {
        failed = true;
        return;
    }
    State* side = nullptr;
    State* sideLast = nullptr;
    for (std::uint32_t i = 0; w.stack != below; ++i) {
        if (i == decisions) {
            PushBlock(w.stack, side, sideLast);
            failed = true;
            return;
        }
        if (!Settle(bits[i / 8] >> i % 8 & 1, side, sideLast)) {
            return;
        }
    }
    PushBlock(w.stack, side, sideLast);
    if (w.stack != below && *child == kPart) {
        child = plan.parts[Get32(child + 1)].records.data();
    }
    while (w.stack != below) {
        Replay(nearBegin, depth + 1, child);
        if (failed) {
            return;
        }
    }
    at += Get32(at + 1);
}

// Columns of the given rays' hit points, with zero normals or, given `normals`, their own.
NormalColumns FillColumns(Walker& w, const SmoothingPlan& plan, const std::uint32_t* places, std::uint32_t n,
                          bool normals) {
    const NormalColumns c = w.walk.Columns(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const Vec3& p = plan.points[places[k]];
        c.x[k] = p.x;
        c.y[k] = p.y;
        c.z[k] = p.z;
        c.index[k] = places[k];
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        const RayRecord* const r = normals ? plan.rays[places[k]] : nullptr;
        c.nx[k] = r ? r->normal[0] : 0;
        c.ny[k] = r ? r->normal[1] : 0;
        c.nz[k] = r ? r->normal[2] : 0;
    }
    return c;
}

} // namespace

void Corvex::SplitSmoothing(Walker& w, SmoothingPlan& plan) const {
    plan.rays.clear();
    plan.points.clear();
    plan.records.clear();
    plan.parts.clear();
    plan.order.clear();
    plan.shared = false;
    // Room for every ray at once: growing by doubling would copy them and touch new pages again.
    const std::size_t most = std::size_t(w.tileX1 - w.tileX0) * std::size_t(w.tileY1 - w.tileY0);
    plan.rays.reserve(most);
    plan.points.reserve(most);
    for (std::int32_t y = w.tileY0; y < w.tileY1; ++y) {
        for (std::int32_t x = w.tileX0; x < w.tileX1; ++x) {
            RayRecord& r = w.RayAt(x, y);
            if (r.flags & RayRecord::Active) {
                plan.rays.push_back(&r);
                plan.points.push_back(r.origin);
            }
        }
    }
    const std::uint32_t n = static_cast<std::uint32_t>(plan.rays.size());
    if (n >= shareSmoothingFrom) {
        w.ReleaseStates();
        w.peakInUse = 0;
        if (!Reset(w)) {
            // The walk on one thread does nothing then either.
            return;
        }
        std::vector<std::uint32_t> places(n);
        std::iota(places.begin(), places.end(), 0u);
        SharedWalk walk(*this, w, FillColumns(w, plan, places.data(), n, false), plan);
        walk.out = &plan.records;
        walk.parts = &plan.parts;
        walk.splitRays = n / kPartShare;
        walk.splitDepth = kSplitDepth;
        walk.Record(0, 0);
        w.FlushProgress();
        if (!walk.failed && !stop) {
            plan.shared = true;
            plan.order.resize(plan.parts.size());
            std::iota(plan.order.begin(), plan.order.end(), 0u);
            std::stable_sort(plan.order.begin(), plan.order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return plan.parts[a].rays.size() > plan.parts[b].rays.size();
            });
            return;
        }
        // What the split found is of no use: the tile goes the one-thread way, from the start, its
        // progress reported as far as the split came.
        plan.records.clear();
        plan.parts.clear();
        w.tileShare = 0;
    }
    NormalsPass(w);
}

void Corvex::WalkSmoothingPart(Walker& w, SmoothingPlan& plan, std::uint32_t index) const {
    SmoothingPlan::Part& part = plan.parts[index];
    part.records.clear();
    part.ok = false;
    w.ReleaseStates();
    w.peakInUse = 0;
    // The first child on top, as on the walk on one thread's stack.
    for (std::size_t k = part.children.size(); k-- > 0;) {
        if (!PushCopy(w, *part.children[k])) {
            return;
        }
    }
    const std::uint32_t n = static_cast<std::uint32_t>(part.rays.size());
    SharedWalk walk(*this, w, FillColumns(w, plan, part.rays.data(), n, false), plan);
    // Recorded apart and moved in at the end: the parts lie side by side, and threads writing
    // their neighbours' lines would slow each other.
    std::vector<std::uint8_t> records;
    walk.out = &records;
    walk.statesBelow = part.statesBelow;
    while (w.stack && !walk.failed) {
        walk.Record(0, part.depth);
    }
    w.FlushProgress();
    part.records = std::move(records);
    part.ok = !walk.failed && !stop && part.statesBelow + w.peakInUse <= kStateLimit - 64;
}

void Corvex::ReplaySmoothing(Walker& w, const SmoothingPlan& plan, std::uint32_t chunk,
                             std::uint32_t chunks) const {
    // Chunks of about square blocks of samples share the fewest nodes, and so repeat the least.
    const std::uint32_t width = static_cast<std::uint32_t>(w.tileX1 - w.tileX0);
    const std::uint32_t height = static_cast<std::uint32_t>(w.tileY1 - w.tileY0);
    // The chunks across divide their number, so that the blocks cover the tile.
    const double square = std::sqrt(double(chunks) * width / height);
    std::uint32_t across = 1;
    for (std::uint32_t k = 2; k <= chunks; ++k) {
        if (chunks % k == 0 && std::fabs(k - square) < std::fabs(across - square)) {
            across = k;
        }
    }
    const std::uint32_t down = chunks / across;
    const std::uint32_t column = chunk % across;
    const std::uint32_t row = chunk / across;
    const std::uint32_t x0 = width * column / across;
    const std::uint32_t x1 = width * (column + 1) / across;
    const std::uint32_t y0 = height * row / down;
    const std::uint32_t y1 = height * (row + 1) / down;
    const RayRecord* const origin = &w.RayAt(w.tileX0, w.tileY0);
    std::vector<std::uint32_t> places;
    for (std::uint32_t k = 0; k < plan.rays.size(); ++k) {
        const std::uint64_t offset = static_cast<std::uint64_t>(plan.rays[k] - origin);
        const std::uint64_t x = offset % width;
        const std::uint64_t y = offset / width;
        if (x >= x0 && x < x1 && y >= y0 && y < y1) {
            places.push_back(k);
        }
    }
    if (places.empty() || !Reset(w)) {
        return;
    }
    const NormalColumns rays =
        FillColumns(w, plan, places.data(), static_cast<std::uint32_t>(places.size()), true);
    SharedWalk walk(*this, w, rays, plan);
    const std::uint8_t* at = plan.records.data();
    walk.Replay(0, 0, at);
    // The records hold every decision the replay needs, and states for it were to be had.
    assert(!walk.failed || stop);
    for (std::uint32_t k = 0; k < rays.count; ++k) {
        RayRecord& r = *plan.rays[rays.index[k]];
        r.normal[0] = rays.nx[k];
        r.normal[1] = rays.ny[k];
        r.normal[2] = rays.nz[k];
    }
}
