#include "engine/ray_walk.h"

RayWalk::Lists RayWalk::Gather(RayRecord* list) {
    std::uint32_t n = 0;
    for (RayRecord* r = list; r; r = r->next) {
        ++n;
    }
    RayRecord** const out = Grow(rays, n);
    std::uint32_t i = 0;
    for (RayRecord* r = list; r; r = r->next) {
        out[i++] = r;
    }
    return {out, Grow(order, n), Grow(spare, n), n};
}
