#ifndef QV_SCRIPT_MEMORY_STATUS_H
#define QV_SCRIPT_MEMORY_STATUS_H

#include <cstdint>
#include <optional>
#include <string_view>

struct MemoryStatus {
    std::uint64_t totalPhys = 0; // bytes
    std::uint64_t availPhys = 0; // bytes
};

// The machine's physical memory from /proc/meminfo.
std::optional<MemoryStatus> GlobalMemoryStatus();

// The same from the text of a meminfo file: "MemTotal" and "MemAvailable"
// (or, on old kernels, "MemFree" + "Buffers" + "Cached"), in kB.
std::optional<MemoryStatus> ParseMemInfo(std::string_view text);

#endif
