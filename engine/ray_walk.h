#ifndef QV_ENGINE_RAY_WALK_H
#define QV_ENGINE_RAY_WALK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/large_block.h"
#include "engine/material_record.h"
#include "engine/ray_record.h"
#include "engine/vec3.h"

// What the intersection walk reads of a ray at every node. Its hit so far lies in `RayWalk::hits`,
// so that the record takes two 32-byte moves.
struct IntersectRay {
    Vec3 origin;
    Vec3 dir;
    double travelled;
    float footprint;
    std::uint32_t index; // in the gathered list
};

// What the intersection walk reads of a ray in the first pass, where every ray starts at the eye
// and has travelled nothing; a single 32-byte move.
struct EyeRay {
    Vec3 dir;
    float footprint;
    std::uint32_t index; // in the gathered list
};

// The intersection kernels read the records four 8-byte fields at a time and the footprint and
// number as the last 8 bytes.
static_assert(sizeof(IntersectRay) == 64 && offsetof(IntersectRay, footprint) == 56);
static_assert(sizeof(EyeRay) == 32 && offsetof(EyeRay, footprint) == 24);

// The normal walk's rays, one column per field, so that its inner loop works on whole vectors of
// rays: the hit points, the normals they add up, the rays' places in the gathered list, and a
// near mark per ray for the node being worked on.
struct NormalColumns {
    double* x;
    double* y;
    double* z;
    float* nx;
    float* ny;
    float* nz;
    std::uint32_t* index;
    std::uint8_t* near;
    std::uint32_t count;
};

// What the shadow walk reads of a ray at every node: the hit point seen from the light, the
// distance to the light and the width of the ray's cone at the hit point.
struct ShadowRay {
    Vec3 fromLight;
    double distance;
    double cone;
    std::uint32_t index;
};

// Working memory of the sphere-tree walks. A walk copies the rays of `Corvex::rayList` into
// compact records (the normal walk into columns) that hold only what its inner loop reads, and
// keeps its lists of rays as runs of records in one buffer: the rays waiting at a node lie just
// under the run being worked on, so the runs nest like the nodes on the stack, and a node's
// partition of the running run moves the records themselves. The inner loops so stream through
// memory front to back instead of chasing `next` links through 128-byte rays one cache miss after
// another. The buffers only grow, so once they hold the largest list no walk allocates; they hold
// at most two intersection records per ray of a tile, about 13 MiB beside the ray array for the
// largest tile the memory budget allows.
class RayWalk {
public:
    // A node's `rays` when no rays wait for it.
    static constexpr std::int32_t kNoRays = -1;

    template <class Record> struct Lists {
        RayRecord* const* rays; // the gathered rays in list order
        Record* runs;           // room for the records of every ray
        Record* spare;          // as much again, for one node's partition of the running run
        std::uint32_t count;
    };

    // Collects the rays of a list, in list order, and makes room for their records.
    template <class Record> Lists<Record> Gather(RayRecord* list) {
        const std::uint32_t n = Collect(list);
        // Room for the largest record whatever this walk's record, so that walks of different
        // records take turns in one buffer without growing it again and again.
        const std::size_t largest = std::max(sizeof(Record), sizeof(IntersectRay));
        auto* const runs = static_cast<Record*>(Room(2 * std::size_t(n) * largest));
        return {rays.data(), runs, runs + n, n};
    }

    // Collects the rays of a list and makes room for their columns.
    NormalColumns GatherColumns(RayRecord* list);
    // The rays the last gathering collected, in list order.
    RayRecord* const* Gathered() const { return rays.data(); }

    template <class T> static T* Grow(std::vector<T>& v, std::size_t n) {
        if (v.size() < n) {
            v.resize(n);
        }
        return v.data();
    }

    // Per gathered ray, for results that must outlive the ray's record.
    std::vector<double> hits;
    std::vector<const MaterialRecord*> materials;

private:
    std::uint32_t Collect(RayRecord* list);
    void* Room(std::size_t bytes);

    std::vector<RayRecord*> rays;
    LargeBlock storage;
    std::size_t storageBytes = 0;
};

// Lets the records that needed a node's children (the node's partition left them in `spare`) go
// on behind those that passed it, as if they had passed it too.
template <class Record>
void PassInside(Record* runs, const Record* spare, std::uint32_t& passEnd, std::uint32_t& inside) {
    std::copy(spare, spare + inside, runs + passEnd);
    passEnd += inside;
    inside = 0;
}

#endif
