/*
 * Reads the calling thread's processor clock and converts seconds and nanoseconds to
 * 100-nanosecond units.
 */
#include "script/thread_time.h"

#include <time.h>

std::optional<std::uint64_t> CurrentThreadProcessorTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return std::nullopt;
    return std::uint64_t(now.tv_sec) * 10000000u + std::uint64_t(now.tv_nsec) / 100u;
}
