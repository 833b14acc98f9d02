/*
 * Reads the machine's physical memory from the text of the Linux meminfo file. It splits the text
 * into lines, picks the fields it needs by name and turns their kB values into bytes. Available
 * memory is MemAvailable when the file has it, otherwise the sum of free, buffer and cache memory.
 */
#include "script/memory_status.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The kB value of "Name:   1234 kB", if the line holds that name.
std::optional<std::uint64_t> fieldBytes(std::string_view line, std::string_view name) {
    // The name must stand at the start of the line and be followed directly by a colon, so
    // "SwapCached:" never counts as "Cached".
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
        return std::nullopt;
    std::string_view rest = line.substr(name.size() + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    std::uint64_t kb = 0;
    // Reading stops at the first non-digit, so the trailing " kB" is ignored; a line with no
    // digits gives nothing.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
    if (ec != std::errc() || end == rest.data())
        return std::nullopt;
    return kb * 1024;
}

} // namespace

std::optional<MemoryStatus> ParseMemInfo(std::string_view text) {
    std::optional<std::uint64_t> total, available, freeMem, buffers, cached;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // A later line with the same name replaces an earlier one.
        if (auto v = fieldBytes(line, "MemTotal"))
            total = v;
        else if (auto a = fieldBytes(line, "MemAvailable"))
            available = a;
        else if (auto f = fieldBytes(line, "MemFree"))
            freeMem = f;
        else if (auto b = fieldBytes(line, "Buffers"))
            buffers = b;
        else if (auto c = fieldBytes(line, "Cached"))
            cached = c;
    }
    // Without MemTotal the whole text is refused; fallback fields that are missing count as 0.
    if (!total)
        return std::nullopt;
    MemoryStatus status;
    status.totalPhys = *total;
    if (available)
        status.availPhys = *available;
    else
        status.availPhys = freeMem.value_or(0) + buffers.value_or(0) + cached.value_or(0);
    return status;
}

std::optional<MemoryStatus> GlobalMemoryStatus() {
    std::ifstream file("/proc/meminfo");
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMemInfo(text.str());
}
