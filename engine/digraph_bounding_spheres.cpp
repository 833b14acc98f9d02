#include "engine/digraph.h"

#include <algorithm>
#include <cmath>

#include "engine/walker.h"

namespace {

constexpr int kMaxCentreSweeps = 1000;
constexpr std::int32_t kMaxFitStates = 10000;

} // namespace

void Digraph::ComputeBoundingSpheres() {
    // Every edge is followed while spheres are fitted. Reversed, the list ascends in level: a set's
    // targets are fitted before it, and the sets of a cycle stand together.
    randomChoice = 0;
    rootSet = ReverseSetList(rootSet);
    for (SetNode* first = rootSet; first && !stop;) {
        SetNode* end = first;
        while (end && end->level == first->level) {
            end = end->next;
        }
        for (SetNode* s = first; s != end; s = s->next) {
            s->visited = 0;
            if (s->radius2 < 0) {
                s->centre = {};
            }
        }
        if (!FitCentres(first, end)) {
            break;
        }
        for (SetNode* s = first; s != end; s = s->next) {
            if (s->radius2 < 0) {
                s->radius2 = kUnboundedRadius2;
            }
        }
        bool fitted = false;
        while (!fitted && !stop) {
            fitted = true;
            for (SetNode* s = first; s != end && !stop; s = s->next) {
                if (!s->visited) {
                    s->visited = FitRadius(s) ? 1 : 0;
                    fitted = fitted && s->visited;
                }
            }
        }
        first = end;
    }
    rootSet = ReverseSetList(rootSet);
    randomChoice = 1;
}

bool Digraph::FitCentres(SetNode* first, SetNode* end) {
    // Fixed-point iteration of each sphere-less set's centre as the mean image of its targets'
    // centres; later sets of a sweep already see the new centres of earlier ones.
    for (int sweep = 0; sweep < kMaxCentreSweeps; ++sweep) {
        bool moved = false;
        for (SetNode* s = first; s != end; s = s->next) {
            if (s->radius2 >= 0) {
                continue;
            }
            Vec3 sum;
            int n = 0;
            for (Subset* e = s->edges; e; e = e->next) {
                Vec3 image;
                e->Apply(e->target->centre, image);
                // An inversion sends its own centre to infinity, which says nothing about where
                // the set lies; averaged in, it would make every centre NaN and the sweep would
                // count NaN as settled.
                if (std::isfinite(image.x) && std::isfinite(image.y) && std::isfinite(image.z)) {
                    sum += image;
                    ++n;
                }
            }
            if (n == 0) {
                continue;
            }
            Vec3 centre = sum * (1.0 / n);
            if (centre.Length2() < 1e-24) {
                centre = {};
            }
            moved = moved || (centre - s->centre).Length2() > 1e-6;
            s->centre = centre;
        }
        if (!moved) {
            return true;
        }
    }
    Fail("Set is void");
    return false;
}

bool Digraph::FitRadius(SetNode* set) {
    const Vec3 c = set->centre;
    const double r0 = set->radius2;
    Walker& w = MainWalker();
    State*& stack = w.stack;
    if (!Reset(w)) {
        return true;
    }
    // During the fit a node's weight holds its sort value: the square of the farthest distance
    // from c that its sphere reaches.
    auto* root = static_cast<DigraphState*>(stack);
    root->set = set;
    root->centre = c;
    root->radius2 = r0;
    root->progressRadius2 = r0;
    root->weight = r0;
    double lower = 0;

    while (!stop) {
        while (stack && stack->weight <= lower) {
            w.PopState();
        }
        if (!stack) {
            break;
        }
        State* top = stack;
        if (top->stalledRounds > kMaxStalledRounds) {
            // The widest node no longer shrinks (a map onto itself, or images that stay no proper
            // sphere): the bound cannot improve. Dropping it instead would lose its part of the
            // set, and a tree of such nodes is too large to walk to its end.
            break;
        }
        State* below = top->next;
        stack = below;
        Subdivide(w, top);
        w.ReturnState(top);

        for (State* s = stack; s != below; s = s->next) {
            const double d2 = (s->centre - c).Length2();
            const double r2 = s->radius2;
            const double dr = 2 * std::sqrt(d2 * r2);
            s->weight = d2 + r2 + dr;
            if (d2 > r2) {
                lower = std::max(lower, d2 + r2 - dr);
            }
        }

        std::int32_t count = 0;
        State* largest = nullptr;
        State* beforeLargest = nullptr;
        for (State *s = stack, *prev = nullptr; s; prev = s, s = s->next) {
            ++count;
            if (!largest || s->weight > largest->weight) {
                largest = s;
                beforeLargest = prev;
            }
        }
        if (largest && largest->weight < set->radius2) {
            set->radius2 = largest->weight;
        }
        if (count > kMaxFitStates || set->radius2 < 0.95 * r0 || set->radius2 < 1.02 * lower) {
            break;
        }
        if (beforeLargest) {
            beforeLargest->next = largest->next;
            largest->next = stack;
            stack = largest;
        }
    }

    if (stop) {
        // A user's stop leaves no message behind.
        return false;
    }
    const double r2 = set->radius2;
    if (r2 < 1.02 * lower && r2 > lower) {
        set->radius2 = 1.02 * lower;
        return true;
    }
    if (r2 < 0.95 * r0) {
        return false;
    }
    if (lower > 0 && r2 < kUnboundedRadius2) {
        return true;
    }
    if (lower > 0) {
        // Some node of the tree stays an image that is no proper sphere however deep it goes (an
        // inversion or stretch whose pole the set's sphere keeps holding). Every walk of the render
        // would refine such nodes without end, so the build stops here and asks for a bound.
        Fail("Set is unbounded: give it a bound");
        return false;
    }
    Fail("Set is void");
    return false;
}
