#ifndef QV_ENGINE_RAY_WALK_H
#define QV_ENGINE_RAY_WALK_H

#include <cstdint>
#include <vector>

#include "engine/material_record.h"
#include "engine/ray_record.h"
#include "engine/vec3.h"

// What the intersection walk reads of a ray at every node, in one cache line.
struct alignas(64) IntersectRay {
    Vec3 origin;
    Vec3 dir;
    double travelled;
    float footprint;
};

// What the normal walk reads of a ray at every node: the hit point and its squared length.
struct alignas(32) NormalRay {
    Vec3 point;
    double length2;
};

struct NormalSum {
    float n[4];
};

// What the shadow walk reads of a ray at every node: the hit point seen from the light and the
// distance to the light.
struct alignas(32) ShadowRay {
    Vec3 fromLight;
    double distance;
};

// Working memory of the sphere-tree walks. A walk copies the rays of `Corvex::rayList` into
// compact records that hold only what its inner loop reads, and keeps its lists of rays as runs of
// record indices in `order`: the rays waiting at a node lie just under the run being worked on,
// so the runs nest like the nodes on the stack. The inner loops then read small records through
// an array of indices, which the processor can fetch ahead, instead of chasing `next` links
// through 128-byte rays one cache miss after another. The buffers only grow, so once they hold
// the largest list no walk allocates.
class RayWalk {
public:
    // A node's `rays` when no rays wait for it.
    static constexpr std::int32_t kNoRays = -1;

    // The gathered rays in list order, and the buffers for their indices.
    struct Lists {
        RayRecord* const* rays;
        std::uint32_t* order;
        std::uint32_t* spare;
        std::uint32_t count;
    };

    // Collects the rays of a list, in list order, and makes room for their indices.
    Lists Gather(RayRecord* list);

    template <class T> static T* Grow(std::vector<T>& v, std::size_t n) {
        if (v.size() < n) {
            v.resize(n);
        }
        return v.data();
    }

    std::vector<RayRecord*> rays;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> spare; // scratch for one node's partition of the running list
    std::vector<IntersectRay> intersect;
    std::vector<double> hits;
    std::vector<MaterialRecord*> materials;
    std::vector<NormalRay> normal;
    std::vector<NormalSum> sums;
    std::vector<ShadowRay> shadow;
    std::vector<double> cones;
};

#endif
