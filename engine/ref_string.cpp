/*
 * Implements the counted blocks of RefString and RefStringBuffer: NewBlock starts the count at 1,
 * Release lowers it and frees the block at zero, and each assignment releases before it copies
 * into a fresh block. The buffer grows in whole steps, and Replace and Append first copy a source
 * that lies in their own block, since growing or shifting the text could overwrite or free it
 * before it is read.
 */
#include "engine/ref_string.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

char* NewBlock(std::uint64_t size) {
    char* block = new char[size];
    block[0] = 1;
    return block;
}

// True when p points into the block, which a reallocation or a move of the tail may change
// before p has been read.
bool PointsInto(const char* p, const char* block, std::uint64_t blockSize) {
    // std::less gives an order over any pointers, which the built-in < does not promise across
    // separate arrays.
    return block && std::less_equal<const char*>()(block, p) &&
           std::less<const char*>()(p, block + blockSize);
}

} // namespace

RefString& RefString::operator=(const RefString& other) {
    if (this != &other) {
        // Assign releases first, so assigning an object to itself would free the text before it is
        // read.
        Assign(other.Text());
    }
    return *this;
}

RefString& RefString::operator=(RefString&& other) noexcept {
    if (this != &other) {
        Release();
        data = other.data;
        other.data = nullptr;
    }
    return *this;
}

RefString& RefString::Assign(const char* s) {
    return Assign(s, s ? std::strlen(s) : 0);
}

RefString& RefString::Assign(const char* p, std::uint64_t n) {
    Release();
    if (p && n > 0) {
        // One count byte, n text bytes and the NUL: "abc" takes 5 bytes.
        data = NewBlock(n + 2);
        std::memcpy(data + 1, p, n);
        data[n + 1] = '\0';
    }
    return *this;
}

void RefString::Release() {
    if (!data) {
        return;
    }
    auto& count = reinterpret_cast<unsigned char&>(data[0]);
    if (--count == 0) {
        delete[] data;
    }
    data = nullptr;
}

RefStringBuffer& RefStringBuffer::operator=(const RefStringBuffer& other) {
    if (this != &other) {
        // The step is copied first, so the new block grows in the source's steps.
        step = other.step;
        AssignText(other.Text());
    }
    return *this;
}

std::uint64_t RefStringBuffer::Length() const {
    return data ? std::strlen(data + 1) : 0;
}

void RefStringBuffer::Reserve(std::uint64_t n) {
    if (data && capacity >= n + 2) {
        return;
    }
    const std::uint64_t unit = step ? step : 1;
    // A request near the top of the range would wrap to a small block.
    if (n > ~std::uint64_t(0) - 2 - unit) {
        throw std::bad_alloc();
    }
    // With step 128, n = 126 gives 128 and n = 127 gives 256; the result is always at least n + 2.
    const std::uint64_t newCapacity = unit * ((n + 1) / unit + 1);
    char* block = NewBlock(newCapacity);
    if (data) {
        std::memcpy(block + 1, data + 1, std::strlen(data + 1) + 1);
    } else {
        block[1] = '\0';
    }
    Release();
    data = block;
    capacity = newCapacity;
}

RefStringBuffer& RefStringBuffer::AssignText(const char* s) {
    return AssignText(s, s ? std::strlen(s) : 0);
}

RefStringBuffer& RefStringBuffer::AssignText(const char* p, std::uint64_t n) {
    // After the release data is null, so Reserve always takes a fresh block.
    Release();
    if (p && n > 0) {
        Reserve(n + 1);
        std::memcpy(data + 1, p, n);
        data[n + 1] = '\0';
    }
    return *this;
}

RefStringBuffer& RefStringBuffer::Replace(std::uint64_t start, std::uint64_t count, const char* s) {
    if (!s) {
        s = "";
    }
    const std::uint64_t length = Length();
    const std::uint64_t m = std::strlen(s);
    // On "hello", start 9 becomes 5 and count becomes 0, so s is appended.
    if (start > length) {
        start = length;
    }
    const std::uint64_t tail = length - start;
    if (count > tail) {
        count = tail;
    }
    if (m == 0 && count == 0) {
        return *this;
    }
    if (PointsInto(s, data, Capacity())) {
        const std::string copy(s, m);
        // The copy lies outside the block, so this call does not come back here.
        return Replace(start, count, copy.c_str());
    }
    const std::uint64_t newLength = length - count + m;
    if (Capacity() < newLength + 2) {
        Reserve(newLength + 1);
    }
    char* q = data + 1 + start;
    // Moves the rest of the tail to its new place: on "hello" with start 1, count 3 and s "X", the
    // 1-byte "o" moves from q + 3 to q + 1, which gives "hXo".
    if (m != count && tail > count) {
        std::memmove(q + m, q + count, tail - count);
    }
    if (m > 0) {
        std::memcpy(q, s, m);
    }
    data[newLength + 1] = '\0';
    return *this;
}

RefStringBuffer& RefStringBuffer::Append(const char* s, std::uint64_t n) {
    if (!s || s[0] == '\0') {
        return *this;
    }
    if (n == kWholeText) {
        n = std::strlen(s);
    }
    if (PointsInto(s, data, Capacity())) {
        const std::string copy(s, n);
        return Append(copy.c_str(), n);
    }
    const std::uint64_t length = Length();
    Reserve(length + n);
    std::memcpy(data + 1 + length, s, n);
    data[length + n + 1] = '\0';
    return *this;
}
