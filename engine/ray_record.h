#ifndef QV_ENGINE_RAY_RECORD_H
#define QV_ENGINE_RAY_RECORD_H

#include <cstdint>

#include "engine/vec3.h"

struct MaterialRecord;

// One sample's ray in the ray array of a tile. Working lists are threaded through `next`, so no
// walk allocates. The layout is kept at 128 bytes, which the tile sizing counts on. The first cache
// line holds everything that the normal and shadow walks read, so they fetch one line per ray.
struct alignas(64) RayRecord {
    enum Flags : std::int32_t { Active = 1, Background = 2 };

    Vec3 origin; // moved to the hit point after each pass
    RayRecord* next;
    double hit;       // distance to the nearest hit; during shading, to the light
    double travelled; // distance travelled before the running pass
    float normal[3];
    float footprint; // width of the ray's cone per unit distance

    Vec3 dir;                          // unit direction
    const MaterialRecord* hitMaterial; // null: no hit
    float colour[4];                   // R, G, B, A
    float weight;                      // contribution of the running pass
    std::int32_t flags;
};

static_assert(sizeof(RayRecord) == 128, "the tile sizing assumes 128-byte rays");

#endif
