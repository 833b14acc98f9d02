#ifndef QV_SCRIPT_THREAD_TIME_H
#define QV_SCRIPT_THREAD_TIME_H

#include <cstdint>
#include <optional>

// Processor time that the calling thread has used so far, in 100-nanosecond units; nothing where
// the system does not report it. The thread's own clock is exact, so the time of a span is never
// more than its wall time (the user-mode share that the system reports is split off by sampling
// and may be).
std::optional<std::uint64_t> CurrentThreadProcessorTime();

#endif
