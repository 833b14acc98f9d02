/*
 * Checks a parsed graph and readies it for rendering: edge map indices become built transforms,
 * bound and weight records become spheres and measures, single-edge chains are folded into the
 * edges that lead into them, and unreachable sets are dropped before levels and spheres are
 * computed. Each failure calls Fail and returns at once.
 */
#include "engine/digraph.h"

#include <unordered_map>

namespace {

constexpr double kDegree = 0.017453292519943295;

std::int32_t CountEdges(const SetNode* set) {
    std::int32_t n = 0;
    for (const Digraph::Subset* e = set->edges; e; e = e->next) {
        ++n;
    }
    return n;
}

} // namespace

void Digraph::Prepare() {
    if (maps.empty()) {
        Fail("No maps found");
        return;
    }
    // Rotate angles are taken as degrees unless radians is set; kDegree is pi/180.
    if (!radians) {
        for (MapRecord& r : maps) {
            if (r.type == MapType::Rotate) {
                r.p[3] *= kDegree;
            }
        }
    }
    for (SetNode* s = rootSet; s; s = s->next) {
        // Minus one marks a sphere as not computed, so the first bound record in BuildMaps is
        // accepted.
        s->radius2 = -1;
        if (!s->edges) {
            Fail("Invalid set");
            return;
        }
        for (Subset* e = s->edges; e; e = e->next) {
            if (!e->target) {
                Fail("Invalid set");
                return;
            }
            // No measure until a weight record gives one.
            e->measure = -1;
        }
    }
    if (!BuildMaps()) {
        return;
    }
    // Unreachable sets are dropped before their picks are checked and their groups are numbered.
    PruneUnreachable();
    for (SetNode* s = rootSet; s; s = s->next) {
        // More picks than edges cannot be met; without a message the stop would look like a cancel.
        if (s->choose > 0 && CountEdges(s) < s->choose) {
            Fail("Invalid set");
            return;
        }
    }
    AssignGroupMultipliers();
    CollapseChains();
    if (stop) {
        return;
    }
    // Folding chains can leave bypassed sets with no path into them.
    PruneUnreachable();
    OrderSetsByLevel();
    ComputeBoundingSpheres();
}

bool Digraph::BuildMaps() {
    for (SetNode* s = rootSet; s; s = s->next) {
        for (Subset* e = s->edges; e; e = e->next) {
            if (e->map < 0 || static_cast<std::size_t>(e->map) >= maps.size()) {
                Fail("Invalid map");
                return false;
            }
            const MapRecord& r = maps[e->map];
            if (r.type == MapType::Bound) {
                SetNode* t = e->target;
                const double r2 = r.p[3] * r.p[3];
                // A bound gives the target set its sphere, keeping the smaller one when several
                // bound edges lead there (radii 3 then 2 leave radius2 at 4); the edge itself then
                // uses record 0.
                if (t->radius2 < 0 || t->radius2 > r2) {
                    t->centre = {r.p[0], r.p[1], r.p[2]};
                    t->radius2 = r2;
                }
                e->map = 0;
            } else if (r.type == MapType::Weight) {
                e->measure = r.p[0];
                e->map = 0;
            }
            if (!e->Build(maps[e->map])) {
                Fail("Invalid map");
                return false;
            }
        }
    }
    return true;
}

void Digraph::AssignGroupMultipliers() {
    std::unordered_map<std::int32_t, MulCongruential40> groups;
    for (SetNode* s = rootSet; s; s = s->next) {
        for (Subset* e = s->edges; e; e = e->next) {
            if (e->group <= 0) {
                continue;
            }
            // A group gets the seed's current value when first met and the seed then advances, so
            // all edges of one group share a multiplier.
            auto [it, isNew] = groups.try_emplace(e->group, seed);
            if (isNew) {
                seed.Next();
            }
            e->multiplier = it->second;
        }
    }
}

void Digraph::CollapseChains() {
    bool changed = true;
    while (changed && !stop) {
        changed = false;
        for (SetNode* s = rootSet; s; s = s->next) {
            for (Subset* e = s->edges; e; e = e->next) {
                SetNode* t = e->target;
                if (!t->edges) {
                    Fail("Invalid set");
                    return;
                }
                Subset* h = t->edges;
                // Only a target with a single edge that leaves it is bypassed; self-loops stay, so
                // a cycle of two single-edge sets ends as one self-loop.
                if (h->next || h == e || h->target == t) {
                    continue;
                }
                if (h->measure >= 0 && e->measure <= 0) {
                    e->measure = h->measure;
                }
                // A bounded set is kept so that its sphere still applies; its measure was passed
                // on all the same.
                if (t->radius2 >= 0) {
                    continue;
                }
                // Afterwards e maps x to e(h(x)) and leads where h led.
                e->Compose(*h);
                e->target = h->target;
                if (h->group > 0) {
                    if (e->group > 0) {
                        e->multiplier.Multiply(h->multiplier);
                    } else {
                        e->multiplier = h->multiplier;
                    }
                    e->group = h->group;
                }
                // A weight written after a product sits on the inner edge of the chain; the edge that
                // absorbs it must carry it, or the choice in the enclosing set ignores it.
                e->weight *= h->weight;
                changed = true;
            }
        }
    }
}
