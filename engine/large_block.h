#ifndef QV_ENGINE_LARGE_BLOCK_H
#define QV_ENGINE_LARGE_BLOCK_H

#include <cstddef>
#include <cstdlib>
#include <memory>

// Blocks that a render fills as it goes: the ray arrays and the walks' working memory. Their pages
// are new to the process, and the first touch of each can cost more than tracing the rays in it
// (on a virtual machine above all). Blocks of 2 MiB and more are aligned to 2 MiB and asked for in
// large pages, which take one page fault per 2 MiB instead of one per 4 KiB; smaller ones start on
// a cache line. Null when no memory can be had; std::free gives a block back.
void* AllocateLargeBlock(std::size_t bytes);

struct LargeBlockFree {
    void operator()(void* block) const { std::free(block); }
};
using LargeBlock = std::unique_ptr<std::byte[], LargeBlockFree>;

#endif
