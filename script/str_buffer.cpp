#include "script/str_buffer.h"

#include <cstdint>
#include <cstring>

namespace {

// Positions are 32-bit offsets; a longer text is read up to the last offset that can be marked.
constexpr std::size_t kLongestText = UINT32_MAX;

} // namespace

StrBuffer::StrBuffer(const char* text) {
    const char* start = text ? text : "";
    begin = cursor = reinterpret_cast<const unsigned char*>(start);
    end = begin + strnlen(start, kLongestText);
}

StrBuffer::~StrBuffer() = default;

void StrBuffer::rewind(unsigned int offset) {
    cursor = offset < static_cast<std::size_t>(end - begin) ? begin + offset : end;
}
