/*
 * Builds and walks a directed graph of sets as a sphere tree. The sets form one singly linked list
 * headed by rootSet, and each set holds its own linked list of Subset edges to target sets.
 * Subdivide pushes one child state per edge, or per randomly chosen edge, and ChildState gives the
 * child its geometry. PruneUnreachable and OrderSetsByLevel rework that list in place and keep
 * rootSet at its head. InternMap keeps a table of distinct map records, with slot 0 holding a
 * default record.
 */
#include "engine/digraph.h"

#include <algorithm>
#include <utility>

#include "engine/list_sort.h"
#include "engine/walker.h"

Digraph::Digraph() = default;

Digraph::~Digraph() {
    Digraph::ClearSets();
}

// The root state starts at the root set's sphere and the seed stream. Its progress size starts at
// its own size, so the first refinement that shrinks it resets the stall count.
bool Digraph::Reset(Walker& w) const {
    if (!Corvex::Reset(w)) {
        return false;
    }
    auto* root = static_cast<DigraphState*>(w.stack);
    root->Reset();
    root->set = rootSet;
    if (rootSet) {
        root->centre = rootSet->centre;
        root->radius2 = rootSet->radius2;
    }
    root->stream = seed;
    root->stalledRounds = 0;
    root->progressRadius2 = root->radius2;
    return true;
}

// The base fills no geometry, so Subdivide gives each child an unbounded radius.
bool Digraph::ChildState(Walker&, const State&, const Subset&) const {
    return false;
}

// The first call creates rootSet as well. Each new set goes in right after the root, so the
// returned set is never the root itself.
SetNode* Digraph::NewSet() {
    if (!rootSet) {
        rootSet = new SetNode();
    }
    auto* set = new SetNode();
    set->next = rootSet->next;
    rootSet->next = set;
    return set;
}

// Capacity grows in steps of 64 as the size reaches each multiple of 64. A record equal to one
// already held returns that index, so equal maps share one number.
std::int32_t Digraph::InternMap(const MapRecord& record) {
    if (maps.size() % 64 == 0) {
        maps.reserve(maps.size() + 64);
    }
    // Slot 0 is taken by a default record, so a record equal to it interns as 0.
    if (maps.empty()) {
        maps.push_back(MapRecord());
    }
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (MapRecord::Equals(maps[i], record)) {
            return static_cast<std::int32_t>(i);
        }
    }
    maps.push_back(record);
    return static_cast<std::int32_t>(maps.size() - 1);
}

// Deletes every set in the list along with its edges, and leaves the graph empty.
void Digraph::ClearSets() {
    for (SetNode* set = rootSet; set;) {
        SetNode* next = set->next;
        Subset* edge = set->edges;
        delete set;
        while (edge) {
            Subset* following = edge->next;
            delete edge;
            edge = following;
        }
        set = next;
    }
    rootSet = nullptr;
}

bool Digraph::Subdivide(Walker& w, State* state) const {
    auto* parent = static_cast<DigraphState*>(state);
    SetNode* set = parent->set;
    if (!set) {
        // A root state of an engine without sets: nothing to draw.
        return true;
    }

    // Draws set->choose edges without replacement, each with odds in proportion to its weight
    // among the edges not yet drawn.
    const bool choosing = randomChoice && set->choose > 0;
    // The marks of the choice live in the walker, by the edges' places in the set's list, so that
    // walks on several threads share the graph unchanged.
    unsigned char* chosen = nullptr;
    if (choosing) {
        std::size_t edges = 0;
        for (const Subset* e = set->edges; e; e = e->next) {
            ++edges;
        }
        w.chosen.assign(edges, 0);
        chosen = w.chosen.data();
        MulCongruential40 draw = parent->stream;
        for (std::int32_t k = 0; k < set->choose; ++k) {
            draw.Next();
            if (draw == MulCongruential40{}) {
                // A zero stream stays zero: take the edges in their order instead.
                for (std::size_t i = 0; i < edges; ++i) {
                    if (!chosen[i]) {
                        chosen[i] = 1;
                        break;
                    }
                }
                continue;
            }
            double total = 0;
            std::size_t i = 0;
            for (const Subset* e = set->edges; e; e = e->next, ++i) {
                if (!chosen[i]) {
                    total += e->weight;
                }
            }
            // Example: with unchosen weights 1 and 3 and a draw of 0.5, the threshold is 2. The
            // running sum passes it at the second edge, so that edge is drawn.
            const double threshold = draw.Value() * total;
            double sum = 0;
            i = 0;
            for (const Subset* e = set->edges; e; e = e->next, ++i) {
                if (!chosen[i]) {
                    sum += e->weight;
                    if (sum >= threshold) {
                        chosen[i] = 1;
                        break;
                    }
                }
            }
        }
    }

    double measure = 0;
    bool noMeasure = false;
    std::size_t place = 0;
    for (const Subset* e = set->edges; e; e = e->next, ++place) {
        if (!choosing || chosen[place]) {
            noMeasure = noMeasure || e->measure < 0;
            measure += e->measure;
        }
    }
    // One edge without a measure voids them all. Each child then gets weight -1, which leaves the
    // sharing to ShareWeights.
    if (noMeasure) {
        measure = 0;
    }

    int children = 0;
    place = 0;
    for (const Subset* e = set->edges; e; e = e->next, ++place) {
        if (choosing && !chosen[place]) {
            continue;
        }
        // When the pool runs dry, the children pushed so far stay on the stack and the caller gets
        // false.
        if (!w.PushState()) {
            return false;
        }
        auto* child = static_cast<DigraphState*>(w.stack);
        if (!ChildState(w, *parent, *e)) {
            child->radius2 = kUnboundedRadius2;
        }
        child->set = e->target;
        child->weight = measure > 0 ? e->measure * parent->weight / measure : -1;
        // A material already on the parent wins over the edge's own material.
        child->material = parent->material ? parent->material : e->material;
        child->stream = parent->stream;
        if (e->group > 0) {
            child->stream.Multiply(e->multiplier);
        }
        // Sizes within a relative 1e-9 count as equal, so rounding noise of isometries is no progress.
        if (child->radius2 < parent->progressRadius2 * (1 - 1e-9)) {
            child->stalledRounds = 0;
            child->progressRadius2 = child->radius2;
        } else {
            child->stalledRounds = parent->stalledRounds + 1;
            child->progressRadius2 = parent->progressRadius2;
        }
        ++children;
    }
    // A lone child carries the parent's whole weight, even when the measure gave it another share
    // or none.
    if (children == 1) {
        w.stack->weight = parent->weight;
    }
    return true;
}

// Marks the targets reachable from the set but not the set itself, which the caller marks.
void Digraph::MarkReachable(SetNode* set) {
    // An explicit stack: script-built chains can be far deeper than the call stack.
    std::vector<SetNode*> pending{set};
    while (!pending.empty()) {
        SetNode* s = pending.back();
        pending.pop_back();
        for (Subset* e = s->edges; e; e = e->next) {
            if (e->target && !e->target->visited) {
                e->target->visited = 1;
                pending.push_back(e->target);
            }
        }
    }
}

// Unmarked sets are unlinked and deleted along with their edges. The root is never removed,
// because the loop starts past it.
void Digraph::PruneUnreachable() {
    if (!rootSet) {
        return;
    }
    for (SetNode* s = rootSet; s; s = s->next) {
        s->visited = 0;
    }
    rootSet->visited = 1;
    MarkReachable(rootSet);
    for (SetNode* prev = rootSet; prev->next;) {
        SetNode* s = prev->next;
        if (s->visited) {
            prev = s;
            continue;
        }
        prev->next = s->next;
        for (Subset* e = s->edges; e;) {
            Subset* following = e->next;
            delete e;
            e = following;
        }
        delete s;
    }
}

// Each finished set counts n up by one and takes the larger of n and its targets' levels. Targets
// already visited, cycles included, add their current level. Example: for root→A→B, B gets 1, A
// gets 2 and the root gets 3, and the call returns 3.
std::int32_t SetNode::ComputeLevel(SetNode* set, std::int32_t n) {
    // The recursive walk (visit each unvisited target, then take the largest target level) run on
    // an explicit stack of frames, so that a chain of any length fits.
    struct Frame {
        SetNode* set;
        Digraph::Subset* edge;
        std::int32_t m;
    };
    std::vector<Frame> frames;
    set->visited = 1;
    frames.push_back({set, set->edges, 0});
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.edge) {
            SetNode* target = f.edge->target;
            if (!target->visited) {
                target->visited = 1;
                frames.push_back({target, target->edges, 0});
                continue;
            }
            f.m = std::max(f.m, target->level);
            f.edge = f.edge->next;
            continue;
        }
        ++n;
        f.set->level = std::max(n, f.m);
        frames.pop_back();
        if (!frames.empty()) {
            Frame& caller = frames.back();
            // Does what the return of the recursive call would do: folds the finished child's
            // level into the caller and moves the caller on to its next edge.
            caller.m = std::max(caller.m, caller.edge->target->level);
            caller.edge = caller.edge->next;
        }
    }
    return n;
}

// Sorts by falling level and keeps equal levels in their order. The head itself is left in place.
void SetNode::SortByLevel(SetNode* head) {
    head->next =
        StableSortList(head->next, [](const SetNode& a, const SetNode& b) { return a.level > b.level; });
}

// Holds when no edge leads to a set of higher level than the set it leaves.
bool SetNodesOrdered(const SetNode* head) {
    for (const SetNode* s = head; s; s = s->next) {
        for (const Digraph::Subset* e = s->edges; e; e = e->next) {
            if (e->target->level > s->level) {
                return false;
            }
        }
    }
    return true;
}

SetNode* ReverseSetList(SetNode* head) {
    SetNode* reversed = nullptr;
    while (head) {
        SetNode* next = head->next;
        head->next = reversed;
        reversed = head;
        head = next;
    }
    return reversed;
}

// Levels survive from one round to the next and only the marks are cleared. Example: for
// root→A→root, the first round gives A 1 and the root 2. The second round lifts A to 2, and the
// list then passes the check.
void Digraph::OrderSetsByLevel() {
    for (SetNode* s = rootSet; s; s = s->next) {
        s->visited = 0;
        s->level = 0;
    }
    for (;;) {
        SetNode::ComputeLevel(rootSet, 0);
        if (SetNodesOrdered(rootSet)) {
            break;
        }
        for (SetNode* s = rootSet; s; s = s->next) {
            s->visited = 0;
        }
    }
    SetNode::SortByLevel(rootSet);
}
