#ifndef QV_PLATFORM_SYSTEM_THREAD_TIME_H
#define QV_PLATFORM_SYSTEM_THREAD_TIME_H

#include <cstdint>
#include <optional>

// User-mode processor time of the calling thread, in 100-nanosecond units;
// nothing where the system does not report it.
std::optional<std::uint64_t> CurrentThreadUserTime();

#endif
