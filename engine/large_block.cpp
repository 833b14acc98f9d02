#include "engine/large_block.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kCacheLine = 64;

} // namespace

void* AllocateLargeBlock(std::size_t bytes) {
    const bool large = bytes >= kLargePage;
    void* block = nullptr;
    if (posix_memalign(&block, large ? kLargePage : kCacheLine, bytes) != 0) {
        return nullptr;
    }
#if defined(MADV_HUGEPAGE)
    if (large) {
        // Only a hint: without large pages the block works the same.
        madvise(block, bytes, MADV_HUGEPAGE);
    }
#endif
    return block;
}
