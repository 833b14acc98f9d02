#include "engine/ray_walk.h"

std::uint32_t RayWalk::Collect(RayRecord* list) {
    std::uint32_t n = 0;
    for (RayRecord* r = list; r; r = r->next) {
        ++n;
    }
    RayRecord** const out = Grow(rays, n);
    std::uint32_t i = 0;
    for (RayRecord* r = list; r; r = r->next) {
        out[i++] = r;
    }
    return n;
}

void* RayWalk::Room(std::size_t bytes) {
    if (storageBytes < bytes) {
        // The records are plain data: the bytes need no initialisation.
        storage = std::make_unique_for_overwrite<std::byte[]>(bytes);
        storageBytes = bytes;
    }
    return storage.get();
}
