#ifndef QV_SCRIPT_ELAPSED_TIME_H
#define QV_SCRIPT_ELAPSED_TIME_H

#include <cstdint>
#include <string>

// A build's duration for the log, from a count of 100-nanosecond units: the two largest units
// from the first non-zero one ("1 min 1 sec", "2 days 3 h", "59 ms"); "0 ms" for nothing.
std::string FormatElapsedTime(std::uint64_t hundredNanoseconds);

#endif
