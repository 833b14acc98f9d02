/*
 * Gathers a linked ray list into RayWalk's buffers. Collect copies the list's pointers into a
 * vector in list order, Room grows one storage block to the largest size asked for so far, and
 * GatherColumns cuts that block into the normal walk's columns.
 */
#include "engine/ray_walk.h"

#include <new>

std::uint32_t RayWalk::Collect(RayRecord* list) {
    std::uint32_t n = 0;
    for (RayRecord* r = list; r; r = r->next) {
        ++n;
    }
    // Counting first lets the vector grow at most once; it never shrinks, so entries past n may
    // still hold an older gathering's rays.
    RayRecord** const out = Grow(rays, n);
    std::uint32_t i = 0;
    for (RayRecord* r = list; r; r = r->next) {
        out[i++] = r;
    }
    return n;
}

void* RayWalk::Room(std::size_t bytes) {
    // A smaller request reuses the block as it is; only a larger one replaces it.
    if (storageBytes < bytes) {
        // The records are plain data: the bytes need no initialisation.
        storage.reset(static_cast<std::byte*>(AllocateLargeBlock(bytes)));
        if (!storage) {
            throw std::bad_alloc();
        }
        storageBytes = bytes;
    }
    return storage.get();
}

NormalColumns RayWalk::GatherColumns(RayRecord* list) {
    const std::uint32_t n = Collect(list);
    // Each column starts on a 64-byte line, so vector loads never straddle two columns' ends.
    constexpr std::size_t kAlign = 64;
    const auto column = [&](std::size_t bytesPerRay) {
        // Rounds a column up to whole lines: 10 rays of doubles take 80 bytes, which round up to
        // 128.
        return (n * bytesPerRay + kAlign - 1) / kAlign * kAlign;
    };
    const std::size_t bytes =
        3 * column(sizeof(double)) + 3 * column(sizeof(float)) + column(sizeof(std::uint32_t)) + column(1);
    // The extra 64 bytes leave room to round the start up to a line boundary.
    auto address = reinterpret_cast<std::uintptr_t>(Room(bytes + kAlign));
    address = (address + kAlign - 1) / kAlign * kAlign;
    const auto take = [&](std::size_t bytesPerRay) {
        void* const start = reinterpret_cast<void*>(address);
        address += column(bytesPerRay);
        return start;
    };
    NormalColumns c;
    c.x = static_cast<double*>(take(sizeof(double)));
    c.y = static_cast<double*>(take(sizeof(double)));
    c.z = static_cast<double*>(take(sizeof(double)));
    c.nx = static_cast<float*>(take(sizeof(float)));
    c.ny = static_cast<float*>(take(sizeof(float)));
    c.nz = static_cast<float*>(take(sizeof(float)));
    c.index = static_cast<std::uint32_t*>(take(sizeof(std::uint32_t)));
    c.near = static_cast<std::uint8_t*>(take(1));
    c.count = n;
    return c;
}
