#ifndef QV_ENGINE_SMOOTHING_WALK_H
#define QV_ENGINE_SMOOTHING_WALK_H

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/corvex.h"
#include "engine/ray_record.h"

// A tile's smoothing walk shared among threads, giving the very normals of the walk on one thread.
//
// That walk adds each ray's parts in the order it comes to the nodes, and whether it refines a
// node's children at once depends on the whole cluster of rays near the node. So the shared walk
// runs twice. First over the nodes: one thread walks the top of the tree and leaves each smaller
// subtree, with the rays near its parent, to a part that any thread walks; each records, node by
// node, whether the node was refined and which of its children were refined at once. Then over the
// rays: each chunk of them walks the tree again, following the records instead of deciding, and
// so adds exactly the parts, in exactly the order, that the walk on one thread would add. Should
// rounding have been able to turn a decision of the one-thread walk the other way, or that walk
// have run out of states, the tile goes back to the walk on one thread.
struct SmoothingPlan {
    // The children of one node, walked in turn with the rays near the node.
    struct Part {
        std::vector<std::unique_ptr<Corvex::State>> children;
        // The rays near the parent, by their places in the plan's rays.
        std::vector<std::uint32_t> rays;
        // States under the children on the one-thread walk's stack, and the children's depth.
        std::int32_t statesBelow = 0;
        std::int32_t depth = 0;
        std::vector<std::uint8_t> records;
        bool ok = false;
    };

    // The tile's rays that hit something, in the order of the one-thread walk's list, and their
    // hit points.
    std::vector<RayRecord*> rays;
    std::vector<Vec3> points;
    // The records of the nodes the split walked; children left to a part are one record here.
    std::vector<std::uint8_t> records;
    std::vector<Part> parts;
    // The parts' indices, those with the most rays first.
    std::vector<std::uint32_t> order;
    // Whether the split left parts to walk; false when it walked the whole tile itself.
    bool shared = false;
};

#endif
