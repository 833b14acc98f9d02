/*
 * Reads the calling thread's user time with getrusage(RUSAGE_THREAD).
 */
#include "platform/system/thread_time.h"

#include <sys/resource.h>

std::optional<std::uint64_t> CurrentThreadUserTime() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return std::nullopt;
    // For 1 s and 500000 µs: 1 × 10,000,000 + 500,000 × 10 = 15,000,000.
    return std::uint64_t(usage.ru_utime.tv_sec) * 10000000u + std::uint64_t(usage.ru_utime.tv_usec) * 10u;
}
