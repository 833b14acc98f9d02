#include "engine/corvex.h"

#include <algorithm>
#include <cmath>

#include "engine/list_sort.h"

namespace {

double NonNegative(double r2) {
    return r2 < 0 ? 0 : r2;
}

} // namespace

bool Corvex::Expand(double factor) {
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
        const bool ok = node->stalledRounds > kMaxStalledRounds || Subdivide(node);
        node->next = freeStates;
        freeStates = node;
        if (!ok) {
            if (side) {
                sideLast->next = freeStates;
                freeStates = side;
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

bool Corvex::ShareWeights() {
    if (!stack) {
        return true;
    }
    State* const base = stack->next;
    const double rho2 = stack->radius2;
    const double w = stack->weight;
    const double s = stack->dimension;
    if (!Expand(0.7)) {
        return false;
    }
    bool unweighted = false;
    for (State* n = stack; n != base; n = n->next) {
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
    for (State* n = stack; n != base; n = n->next) {
        if (n->radius2 > 0) {
            if (n->radius2 != lastRadius2) {
                lastRadius2 = n->radius2;
                l = std::log(n->radius2 / rho2) / 2;
                e = std::exp(l * s);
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
    for (State* n = stack; n != base; n = n->next) {
        if (d == 0) {
            n->weight = 1;
        } else if (n->radius2 != 0) {
            if (n->radius2 != lastRadius2) {
                lastRadius2 = n->radius2;
                raw = std::exp(std::log(n->radius2) * estimate / 2);
            }
            n->weight = raw;
            smallest = std::min(smallest, n->weight);
        } else {
            zeroSized = true;
        }
    }
    double total = 0;
    for (State* n = stack; n != base; n = n->next) {
        if (zeroSized && d != 0 && n->radius2 == 0) {
            n->weight = smallest / 10;
        }
        total += n->weight;
    }
    for (State* n = stack; n != base; n = n->next) {
        n->dimension = estimate;
        n->weight = w * n->weight / total;
    }
    return true;
}

void Corvex::SortFrontToBack(State* end, State* head) {
    State* first = head->next;
    if (first == end) {
        return;
    }
    const Vec3 ref = sortReference;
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

bool Corvex::IntersectRays() {
    if (!Reset()) {
        return !stop;
    }
    const auto lists = walk.Gather<IntersectRay>(rayList);
    RayRecord* const* const source = lists.rays;
    IntersectRay* const runs = lists.runs;
    IntersectRay* const spare = lists.spare;
    const std::uint32_t count = lists.count;
    // A ray's record may leave the walk before its end, so what it found is kept beside it.
    double* const hits = RayWalk::Grow(walk.hits, count);
    MaterialRecord** const hitMaterials = RayWalk::Grow(walk.materials, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const RayRecord& r = *source[i];
        runs[i] = {r.origin, r.dir, r.travelled, r.hit, r.footprint, i};
        hits[i] = r.hit;
    }

    // The running list is runs[begin, end); the rays waiting at the nodes below lie under it.
    std::uint32_t begin = 0;
    std::uint32_t end = count;
    MaterialRecord* const defaultMaterial = &materials.front();
    while (stack && !stop) {
        State* node = stack;
        const std::uint32_t waiting = node->rays == RayWalk::kNoRays ? begin : std::uint32_t(node->rays);
        node->rays = RayWalk::kNoRays;
        const Vec3 c = node->centre;
        const double radius = std::sqrt(NonNegative(node->radius2));

        if (section && std::fabs(sectionNormal.Dot(c) - sectionOffset) > radius) {
            // Off the section plane: nothing here is drawn.
            AddProgress(node->weight);
            PopState();
            begin = waiting;
            continue;
        }

        // Rays that pass the node stay at the front of the running list; those that need its
        // children gather in `spare`; a hit in a cross-section ends the ray's walk.
        const double eyeDistance2 = (c - eye).Length2();
        MaterialRecord* const material = node->material ? node->material : defaultMaterial;
        std::uint32_t passEnd = begin;
        std::uint32_t inside = 0;
        for (std::uint32_t k = begin; k < end; ++k) {
            IntersectRay& r = runs[k];
            const Vec3 toCentre = c - r.origin;
            const double d2 = pass == 0 ? eyeDistance2 : toCentre.Length2();
            const double t = toCentre.Dot(r.dir);
            // Width of the ray's cone at the node's depth.
            const double w = (t + r.travelled) * r.footprint * coneFactor;
            if (radius * subdivisionRatio >= w) {
                const double q = (radius + w) * (radius + w) + t * t - d2;
                if (q >= 0) {
                    const double sq = std::sqrt(q);
                    if (t - sq <= r.hit && t + sq >= 0) {
                        spare[inside++] = r;
                        continue;
                    }
                }
            } else {
                const double q = w * w + t * t - d2;
                if (q >= 0) {
                    const double near = t - std::sqrt(q);
                    if (near > 0 && near < r.hit) {
                        r.hit = near;
                        hits[r.index] = near;
                        hitMaterials[r.index] = material;
                        if (section) {
                            continue;
                        }
                    }
                }
            }
            if (passEnd != k) {
                runs[passEnd] = r;
            }
            ++passEnd;
        }

        if (!inside) {
            AddProgress(node->weight);
            begin = waiting;
            end = passEnd;
            PopState();
            continue;
        }

        State* const below = node->next;
        const double weight = node->weight;
        Expand(1);
        if (stack == below) {
            // Nothing took the node's place (pool limit or a node that cannot shrink).
            AddProgress(weight);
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
        if (pass == 0 && !section) {
            sortReference = eye;
            State head;
            head.next = stack;
            SortFrontToBack(below, &head);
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
