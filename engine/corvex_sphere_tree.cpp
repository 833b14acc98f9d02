#include "engine/corvex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/list_sort.h"
#include "engine/simd.h"
#include "engine/walker.h"

namespace {

double NonNegative(double r2) {
    return r2 < 0 ? 0 : r2;
}

// What the intersection walk tests every ray of a node against.
struct NodeTest {
    Vec3 centre;
    Vec3 fromEye; // centre - eye
    double radius;
    double large;        // radius * subdivision ratio: a cone narrower than this needs the children
    double eyeDistance2; // |fromEye|^2: in the first pass every ray starts at the eye
    double coneFactor;
};

// The walk's lists as it partitions a node's running run.
template <class Ray> struct Partition {
    Ray* runs;
    Ray* spare;
    double* hits;
    const MaterialRecord** hitMaterials;
    const MaterialRecord* material;
    bool section; // a hit in a cross-section ends the ray's walk
    std::uint32_t passEnd;
    std::uint32_t inside;
};

// Puts ray k where the node's test sent it: rays that need the node's children gather in `spare`,
// the others stay at the front of the running run. Both places are written and only the right
// one moves on, as the outcome follows no pattern a branch predictor could learn.
template <class Ray>
inline void Place(Partition<Ray>& p, std::uint32_t k, bool inside, bool hit, double near) {
    const Ray& r = p.runs[k];
    if (hit) {
        p.hits[r.index] = near;
        p.hitMaterials[r.index] = p.material;
    }
    p.spare[p.inside] = r;
    p.runs[p.passEnd] = r;
    p.inside += inside;
    p.passEnd += !inside && !(hit && p.section);
}

// The node's test of a ray that reaches the node's depth t along its direction with a cone of
// width w, at squared distance d2 from the centre: inside when the ray needs the node's children,
// hit at distance `near` when the node is small enough to be taken as the surface and lies nearer
// than the ray's hit so far.
inline void TestRay(const NodeTest& n, double t, double d2, double w, double rayHit, bool& inside, bool& hit,
                    double& near) {
    inside = hit = false;
    if (n.large >= w) {
        const double q = (n.radius + w) * (n.radius + w) + t * t - d2;
        if (q >= 0) {
            const double sq = std::sqrt(q);
            inside = t - sq <= rayHit && t + sq >= 0;
        }
    } else {
        const double q = w * w + t * t - d2;
        if (q >= 0) {
            near = t - std::sqrt(q);
            hit = near > 0 && near < rayHit;
        }
    }
}

inline void TestRay(const NodeTest& n, const IntersectRay& r, double rayHit, bool& inside, bool& hit,
                    double& near) {
    const Vec3 toCentre = n.centre - r.origin;
    const double d2 = toCentre.Length2();
    const double t = toCentre.Dot(r.dir);
    // Width of the ray's cone at the node's depth.
    TestRay(n, t, d2, (t + r.travelled) * r.footprint * n.coneFactor, rayHit, inside, hit, near);
}

inline void TestRay(const NodeTest& n, const EyeRay& r, double rayHit, bool& inside, bool& hit,
                    double& near) {
    const double t = n.fromEye.Dot(r.dir);
    // A ray from the eye has travelled nothing yet; adding the zero keeps the arithmetic of the
    // other passes to the bit.
    TestRay(n, t, n.eyeDistance2, (t + 0.0) * r.footprint * n.coneFactor, rayHit, inside, hit, near);
}

#if QV_HAVE_AVX2_KERNELS
// The four 8-byte fields from double number `offset` on of four consecutive records, as four
// vectors of one field each.
template <class Ray>
[[gnu::target("avx2")]] inline void Transpose(const Ray* r, int offset, __m256d& a, __m256d& b, __m256d& c,
                                              __m256d& d) {
    const __m256d r0 = _mm256_loadu_pd(reinterpret_cast<const double*>(r) + offset);
    const __m256d r1 = _mm256_loadu_pd(reinterpret_cast<const double*>(r + 1) + offset);
    const __m256d r2 = _mm256_loadu_pd(reinterpret_cast<const double*>(r + 2) + offset);
    const __m256d r3 = _mm256_loadu_pd(reinterpret_cast<const double*>(r + 3) + offset);
    const __m256d lo01 = _mm256_unpacklo_pd(r0, r1);
    const __m256d hi01 = _mm256_unpackhi_pd(r0, r1);
    const __m256d lo23 = _mm256_unpacklo_pd(r2, r3);
    const __m256d hi23 = _mm256_unpackhi_pd(r2, r3);
    a = _mm256_permute2f128_pd(lo01, lo23, 0x20);
    b = _mm256_permute2f128_pd(hi01, hi23, 0x20);
    c = _mm256_permute2f128_pd(lo01, lo23, 0x31);
    d = _mm256_permute2f128_pd(hi01, hi23, 0x31);
}

// TestRay and Place on four rays at a time, with TestRay's arithmetic in the same order so that
// every outcome is the same to the bit; returns where it stopped.
template <class Ray>
[[gnu::target("avx2")]] std::uint32_t TestRaysAvx2(const NodeTest& n, Partition<Ray>& p, std::uint32_t begin,
                                                   std::uint32_t end) {
    const __m256d cx = _mm256_set1_pd(n.centre.x);
    const __m256d cy = _mm256_set1_pd(n.centre.y);
    const __m256d cz = _mm256_set1_pd(n.centre.z);
    const __m256d ex = _mm256_set1_pd(n.fromEye.x);
    const __m256d ey = _mm256_set1_pd(n.fromEye.y);
    const __m256d ez = _mm256_set1_pd(n.fromEye.z);
    const __m256d radius = _mm256_set1_pd(n.radius);
    const __m256d large = _mm256_set1_pd(n.large);
    const __m256d eyeDistance2 = _mm256_set1_pd(n.eyeDistance2);
    const __m256d cone = _mm256_set1_pd(n.coneFactor);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d infinity = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const __m256d allSet = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256i evenHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    std::uint32_t k = begin;
    for (; k + 4 <= end; k += 4) {
        const Ray* const r = p.runs + k;
        // Four records of 32 (or 64) bytes turned into vectors of their fields; the last 8 bytes
        // of a record hold the footprint and the ray's number.
        __m256d t;
        __m256d d2;
        __m256d travelled;
        __m256d tail;
        if constexpr (std::is_same_v<Ray, EyeRay>) {
            __m256d dx, dy, dz;
            Transpose(r, 0, dx, dy, dz, tail);
            t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ex, dx), _mm256_mul_pd(ey, dy)),
                              _mm256_mul_pd(ez, dz));
            d2 = eyeDistance2;
            travelled = zero;
        } else {
            __m256d ox, oy, oz, dx, dy, dz;
            Transpose(r, 0, ox, oy, oz, dx);
            Transpose(r, 4, dy, dz, travelled, tail);
            const __m256d tx = _mm256_sub_pd(cx, ox);
            const __m256d ty = _mm256_sub_pd(cy, oy);
            const __m256d tz = _mm256_sub_pd(cz, oz);
            t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(tx, dx), _mm256_mul_pd(ty, dy)),
                              _mm256_mul_pd(tz, dz));
            d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(tx, tx), _mm256_mul_pd(ty, ty)),
                               _mm256_mul_pd(tz, tz));
        }
        const __m256d hit =
            _mm256_setr_pd(p.hits[r[0].index], p.hits[r[1].index], p.hits[r[2].index], p.hits[r[3].index]);
        const __m256d footprint = _mm256_cvtps_pd(_mm256_castps256_ps128(
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(tail), evenHalves))));
        const __m256d w = _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(t, travelled), footprint), cone);
        const __m256d isLarge = _mm256_cmp_pd(large, w, _CMP_GE_OQ);
        const __m256d rw = _mm256_add_pd(radius, w);
        const __m256d t2 = _mm256_mul_pd(t, t);
        const __m256d q = _mm256_sub_pd(
            _mm256_add_pd(_mm256_blendv_pd(_mm256_mul_pd(w, w), _mm256_mul_pd(rw, rw), isLarge), t2), d2);
        const __m256d hasRoot = _mm256_cmp_pd(q, zero, _CMP_GE_OQ);
        // A large node in front of a ray that has no hit yet needs no square root to tell that the
        // ray meets its sphere: t + sqrt(q) >= 0 and t - sqrt(q) <= infinity hold whenever q >= 0.
        const __m256d needsRoot =
            _mm256_and_pd(hasRoot, _mm256_or_pd(_mm256_xor_pd(isLarge, allSet),
                                                _mm256_or_pd(_mm256_cmp_pd(t, zero, _CMP_LT_OQ),
                                                             _mm256_cmp_pd(hit, infinity, _CMP_NEQ_UQ))));
        int insideBits = _mm256_movemask_pd(_mm256_and_pd(isLarge, hasRoot));
        int hitBits = 0;
        alignas(32) double nears[4];
        if (!_mm256_testz_pd(needsRoot, needsRoot)) {
            // Lanes without a root take the square root of a negative number; the masks drop them.
            const __m256d sq = _mm256_sqrt_pd(q);
            const __m256d near = _mm256_sub_pd(t, sq);
            const __m256d inside =
                _mm256_and_pd(_mm256_and_pd(isLarge, hasRoot),
                              _mm256_and_pd(_mm256_cmp_pd(near, hit, _CMP_LE_OQ),
                                            _mm256_cmp_pd(_mm256_add_pd(t, sq), zero, _CMP_GE_OQ)));
            const __m256d hits = _mm256_andnot_pd(
                isLarge, _mm256_and_pd(hasRoot, _mm256_and_pd(_mm256_cmp_pd(near, zero, _CMP_GT_OQ),
                                                              _mm256_cmp_pd(near, hit, _CMP_LT_OQ))));
            insideBits = _mm256_movemask_pd(inside);
            hitBits = _mm256_movemask_pd(hits);
            _mm256_store_pd(nears, near);
        }
        for (std::uint32_t j = 0; j < 4; ++j) {
            Place(p, k + j, insideBits >> j & 1, hitBits >> j & 1, nears[j]);
        }
    }
    return k;
}
#endif

// The records a walk's rays start with.
void Fill(IntersectRay& to, const RayRecord& r, std::uint32_t i) {
    to = {r.origin, r.dir, r.travelled, r.footprint, i};
}

void Fill(EyeRay& to, const RayRecord& r, std::uint32_t i) {
    to = {r.dir, r.footprint, i};
}

} // namespace

bool Corvex::Expand(Walker& w, double factor) const {
    State*& stack = w.stack;
    if (stop || !stack) {
        return true;
    }
    State* const base = stack->next;
    const double limit = factor * stack->radius2;
    State* side = nullptr;
    State* sideLast = nullptr;
    while (stack != base && !stop) {
        State* node = stack;
        stack = node->next;
        if (NonNegative(node->radius2) < limit) {
            node->next = side;
            side = node;
            sideLast = sideLast ? sideLast : node;
            continue;
        }
        // A node that has not shrunk for many rounds never will (a map of its set onto itself
        // without contraction): it is dropped like a node the pool could not refine.
        const bool ok = node->stalledRounds > kMaxStalledRounds || Subdivide(w, node);
        w.ReturnState(node);
        if (!ok) {
            while (side) {
                State* const next = side->next;
                w.ReturnState(side);
                side = next;
            }
            return false;
        }
    }
    if (side) {
        sideLast->next = stack;
        stack = side;
    }
    return true;
}

bool Corvex::ShareWeights(Walker& w) const {
    if (!w.stack) {
        return true;
    }
    State* const base = w.stack->next;
    const double rho2 = w.stack->radius2;
    const double weight = w.stack->weight;
    const double s = w.stack->dimension;
    if (!Expand(w, 0.7)) {
        return false;
    }
    State* const top = w.stack;
    bool unweighted = false;
    for (State* n = top; n != base; n = n->next) {
        unweighted = unweighted || n->weight < 0;
    }
    if (!unweighted) {
        return true;
    }

    // One Newton step of Moran's equation sum (r_i / rho)^s = 1 for the dimension estimate. The
    // children of a self-similar set mostly share one size, so each logarithm and power is
    // computed once per run of equal sizes.
    double f = 0;
    double d = 0;
    double lastRadius2 = -1;
    double l = 0;
    double e = 0;
    for (State* n = top; n != base; n = n->next) {
        if (n->radius2 > 0) {
            if (n->radius2 != lastRadius2) {
                lastRadius2 = n->radius2;
                w.RatioPower(n->radius2 / rho2, s, l, e);
            }
            f += e;
            d += l * e;
        }
    }
    double estimate = 0;
    if (d != 0) {
        estimate = s - (f - 1) / d;
        if (!(estimate >= 0)) {
            estimate = 2;
        }
    }

    // Raw weights r_i^s; nodes of size 0 get a tenth of the smallest other weight.
    double smallest = 100000;
    bool zeroSized = false;
    lastRadius2 = 0;
    double raw = 0;
    for (State* n = top; n != base; n = n->next) {
        if (d == 0) {
            n->weight = 1;
        } else if (n->radius2 != 0) {
            if (n->radius2 != lastRadius2) {
                lastRadius2 = n->radius2;
                raw = w.SizePower(n->radius2, estimate);
            }
            n->weight = raw;
            smallest = std::min(smallest, n->weight);
        } else {
            zeroSized = true;
        }
    }
    double total = 0;
    for (State* n = top; n != base; n = n->next) {
        if (zeroSized && d != 0 && n->radius2 == 0) {
            n->weight = smallest / 10;
        }
        total += n->weight;
    }
    for (State* n = top; n != base; n = n->next) {
        n->dimension = estimate;
        n->weight = weight * n->weight / total;
    }
    return true;
}

void Corvex::SortFrontToBack(Walker& w, State* end, State* head) const {
    State* first = head->next;
    if (first == end) {
        return;
    }
    const Vec3 ref = w.sortReference;
    // A node's children are few: they are sorted by insertion in a small array, which is stable
    // like the list sort and so gives the same order. Longer lists, and keys that do not compare
    // (NaN), take the list sort.
    constexpr int kSmall = 32;
    State* small[kSmall];
    int n = 0;
    bool ordered = true;
    State* last = first;
    for (;; last = last->next) {
        last->sortKey = (last->centre - ref).Length2();
        ordered = ordered && last->sortKey == last->sortKey;
        if (n < kSmall) {
            small[n] = last;
        }
        ++n;
        if (last->next == end) {
            break;
        }
    }
    if (ordered && n <= kSmall) {
        for (int i = 1; i < n; ++i) {
            State* const node = small[i];
            int j = i;
            for (; j > 0 && node->sortKey < small[j - 1]->sortKey; --j) {
                small[j] = small[j - 1];
            }
            small[j] = node;
        }
        head->next = small[0];
        for (int i = 1; i < n; ++i) {
            small[i - 1]->next = small[i];
        }
        small[n - 1]->next = end;
        return;
    }
    last->next = nullptr;
    State* sorted =
        StableSortList(first, [](const State& a, const State& b) { return a.sortKey < b.sortKey; });
    head->next = sorted;
    State* tail = sorted;
    while (tail->next) {
        tail = tail->next;
    }
    tail->next = end;
}

bool Corvex::IntersectRays(Walker& w) const {
    // In the first pass every ray starts at the eye and has travelled nothing: its records need
    // neither, and the walk moves them at a little over half the size.
    const bool done = w.pass == 0 ? IntersectWalk<EyeRay>(w) : IntersectWalk<IntersectRay>(w);
    w.FlushProgress();
    return done;
}

template <class Ray> bool Corvex::IntersectWalk(Walker& w) const {
    if (!Reset(w)) {
        return !stop;
    }
    State*& stack = w.stack;
    const Vec3 eye = w.eye;
    const double smallest = kSmallestRelativeRadius * std::sqrt(NonNegative(stack->radius2));
    const auto [source, runs, spare, count] = w.walk.Gather<Ray>(w.rayList);
    // A ray's record may leave the walk before its end, so what it found is kept beside it.
    double* const hits = RayWalk::Grow(w.walk.hits, count);
    const MaterialRecord** const hitMaterials = RayWalk::Grow(w.walk.materials, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const RayRecord& r = *source[i];
        Fill(runs[i], r, i);
        hits[i] = r.hit;
    }

    // The running list is runs[begin, end); the rays waiting at the nodes below lie under it.
    std::uint32_t begin = 0;
    std::uint32_t end = count;
    const MaterialRecord* const defaultMaterial = &materials.front();
    while (stack && !stop) {
        State* node = stack;
        const std::uint32_t waiting = node->rays == RayWalk::kNoRays ? begin : std::uint32_t(node->rays);
        node->rays = RayWalk::kNoRays;
        const Vec3 c = node->centre;
        const double radius = std::sqrt(NonNegative(node->radius2));

        if (section && std::fabs(sectionNormal.Dot(c) - sectionOffset) > radius) {
            // Off the section plane: nothing here is drawn.
            w.AddProgress(node->weight);
            w.PopState();
            begin = waiting;
            continue;
        }

        const Vec3 fromEye = c - eye;
        const NodeTest test{c, fromEye, radius, radius * subdivisionRatio, fromEye.Length2(), coneFactor};
        Partition<Ray> part{
            runs,         spare, hits, hitMaterials, node->material ? node->material : defaultMaterial,
            section != 0, begin, 0};
        std::uint32_t k = begin;
#if QV_HAVE_AVX2_KERNELS
        if (HasAvx2()) {
            k = TestRaysAvx2(test, part, begin, end);
        }
#endif
        for (; k < end; ++k) {
            bool inside = false;
            bool hit = false;
            double near = 0;
            TestRay(test, runs[k], hits[runs[k].index], inside, hit, near);
            Place(part, k, inside, hit, near);
        }
        std::uint32_t passEnd = part.passEnd;
        std::uint32_t inside = part.inside;
        if (inside && radius < smallest) {
            // Too small to refine: the rays that needed it go on past it.
            PassInside(runs, spare, passEnd, inside);
        }

        if (!inside) {
            w.AddProgress(node->weight);
            begin = waiting;
            end = passEnd;
            w.PopState();
            continue;
        }

        State* const below = node->next;
        const double weight = node->weight;
        Expand(w, 1);
        if (stack == below) {
            // Nothing took the node's place (pool limit or a node that cannot shrink).
            w.AddProgress(weight);
            begin = waiting;
            end = passEnd;
            continue;
        }
        std::copy(spare, spare + inside, runs + passEnd);
        end = passEnd + inside;

        // Expand leaves the last found on top; the walk takes them in the order found.
        State* found = nullptr;
        State* lastNew = stack;
        while (stack != below) {
            State* n = stack;
            stack = n->next;
            n->next = found;
            found = n;
        }
        lastNew->next = below;
        stack = found;
        if (w.pass == 0 && !section) {
            w.sortReference = eye;
            State head;
            head.next = stack;
            SortFrontToBack(w, below, &head);
            stack = head.next;
        }
        double sum = 0;
        int children = 0;
        for (State* n = stack; n != below; n = n->next) {
            sum += NonNegative(n->radius2);
            ++children;
        }
        State* deepest = stack;
        for (State* n = stack; n != below; n = n->next) {
            n->rays = RayWalk::kNoRays;
            n->weight = sum > 0 ? weight * NonNegative(n->radius2) / sum : weight / children;
            deepest = n;
        }
        // The rays that passed the node wait at the child taken last.
        deepest->rays = static_cast<std::int32_t>(waiting);
        begin = passEnd;
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        RayRecord& r = *source[i];
        // A hit only ever shortens the distance.
        if (hits[i] < r.hit) {
            r.hit = hits[i];
            r.hitMaterial = hitMaterials[i];
            r.flags &= ~RayRecord::Background;
        }
    }
    return !stop;
}
