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

    // One Newton step of Moran's equation sum (r_i / rho)^s = 1 for the dimension estimate.
    double f = 0;
    double d = 0;
    for (State* n = stack; n != base; n = n->next) {
        if (n->radius2 > 0) {
            const double l = std::log(n->radius2 / rho2) / 2;
            const double e = std::exp(l * s);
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
    for (State* n = stack; n != base; n = n->next) {
        if (d == 0) {
            n->weight = 1;
        } else if (n->radius2 != 0) {
            n->weight = std::exp(std::log(n->radius2) * estimate / 2);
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
    State* last = first;
    for (;; last = last->next) {
        last->sortKey = (last->centre - ref).Length2();
        if (last->next == end) {
            break;
        }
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
    RayRecord* work = rayList;
    MaterialRecord* const defaultMaterial = &materials.front();
    while (stack && !stop) {
        State* node = stack;
        const Vec3 c = node->centre;
        const double radius = std::sqrt(NonNegative(node->radius2));

        if (section && std::fabs(sectionNormal.Dot(c) - sectionOffset) > radius) {
            // Off the section plane: nothing here is drawn.
            while (RayRecord* r = node->rays) {
                node->rays = r->next;
                r->next = work;
                work = r;
            }
            AddProgress(node->weight);
            PopState();
            continue;
        }

        const double eyeDistance2 = (c - eye).Length2();
        RayRecord* passOn = node->rays;
        RayRecord* inside = nullptr;
        for (RayRecord* r = work; r;) {
            RayRecord* next = r->next;
            const Vec3 toCentre = c - r->origin;
            const double d2 = pass == 0 ? eyeDistance2 : toCentre.Length2();
            const double t = toCentre.Dot(r->dir);
            // Width of the ray's cone at the node's depth.
            const double w = (t + r->travelled) * r->footprint * coneFactor;
            if (radius * subdivisionRatio >= w) {
                const double q = (radius + w) * (radius + w) + t * t - d2;
                if (q >= 0) {
                    const double sq = std::sqrt(q);
                    if (t - sq <= r->hit && t + sq >= 0) {
                        r->next = inside;
                        inside = r;
                        r = next;
                        continue;
                    }
                }
            } else {
                const double q = w * w + t * t - d2;
                if (q >= 0) {
                    const double near = t - std::sqrt(q);
                    if (near > 0 && near < r->hit) {
                        r->flags &= ~RayRecord::Background;
                        r->hit = near;
                        r->hitMaterial = node->material ? node->material : defaultMaterial;
                        if (section) {
                            r = next;
                            continue;
                        }
                    }
                }
            }
            r->next = passOn;
            passOn = r;
            r = next;
        }

        if (!inside) {
            AddProgress(node->weight);
            work = passOn;
            PopState();
            continue;
        }

        State* const below = node->next;
        const double weight = node->weight;
        Expand(1);
        if (stack == below) {
            // Nothing took the node's place (pool limit or a node that cannot shrink).
            AddProgress(weight);
            work = passOn;
            continue;
        }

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
        int count = 0;
        for (State* n = stack; n != below; n = n->next) {
            sum += NonNegative(n->radius2);
            ++count;
        }
        State* deepest = stack;
        for (State* n = stack; n != below; n = n->next) {
            n->rays = nullptr;
            n->weight = sum > 0 ? weight * NonNegative(n->radius2) / sum : weight / count;
            deepest = n;
        }
        deepest->rays = passOn;
        work = inside;
    }
    return !stop;
}
