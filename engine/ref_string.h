#ifndef QV_ENGINE_REF_STRING_H
#define QV_ENGINE_REF_STRING_H

#include <cstdint>

// A narrow text in one heap block: byte 0 is a reference count, the text follows with its NUL.
// Blocks are never shared (a copy assigns the characters), so the count stays 1 and a release
// always frees. A null `data` reads as the empty text, and an empty text never keeps a block.
class RefString {
public:
    RefString() = default;
    RefString(const char* s) { Assign(s); }
    RefString(const RefString& other) { Assign(other.Text()); }
    RefString(RefString&& other) noexcept : data(other.data) { other.data = nullptr; }
    RefString& operator=(const RefString& other);
    RefString& operator=(RefString&& other) noexcept;
    RefString& operator=(const char* s) { return Assign(s); }
    ~RefString() { Release(); }

    RefString& Assign(const char* s);
    // Copies n bytes as they are, NUL bytes included; n = 0 or a null p leave the holder empty.
    RefString& Assign(const char* p, std::uint64_t n);
    void Release();

    const char* Text() const { return data ? data + 1 : ""; }
    operator const char*() const { return Text(); }
    bool IsEmpty() const { return !data || data[1] == '\0'; }

    char* data = nullptr;
};

// A growable text with the RefString block format: `capacity` is the block's size in bytes
// (meaningless while `data` is null) and the block grows in multiples of `step`.
class RefStringBuffer : public RefString {
public:
    static constexpr std::uint64_t kWholeText = ~std::uint64_t(0);

    RefStringBuffer() = default;
    explicit RefStringBuffer(std::uint64_t growthStep) : step(growthStep) {}
    RefStringBuffer(const RefStringBuffer& other) : RefString(), step(other.step) {
        AssignText(other.Text());
    }
    RefStringBuffer& operator=(const RefStringBuffer& other);
    RefStringBuffer& operator=(const char* s) { return AssignText(s); }

    std::uint64_t Length() const;
    std::uint64_t Capacity() const { return data ? capacity : 0; }
    // Makes room for n text bytes; keeps the block (and pointers into it) when it is big enough.
    void Reserve(std::uint64_t n);

    RefStringBuffer& AssignText(const char* s);
    RefStringBuffer& AssignText(const char* p, std::uint64_t n);
    // The holder's Assign would give a block of exact size with a stale capacity.
    RefStringBuffer& Assign(const char* s) { return AssignText(s); }
    RefStringBuffer& Assign(const char* p, std::uint64_t n) { return AssignText(p, n); }

    // Replaces count bytes at start by s (null reads as ""); start and count are clamped to the
    // text, so this also inserts (count 0), appends (start past the end) and deletes (s empty).
    RefStringBuffer& Replace(std::uint64_t start, std::uint64_t count, const char* s);
    // Appends n bytes of s (all of it by default); an explicit n is trusted, but a null or empty
    // s appends nothing whatever n says.
    RefStringBuffer& Append(const char* s, std::uint64_t n = kWholeText);

    std::uint64_t capacity = 0;
    std::uint64_t step = 128;
};

#endif
