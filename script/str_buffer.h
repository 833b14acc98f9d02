#ifndef QV_SCRIPT_STR_BUFFER_H
#define QV_SCRIPT_STR_BUFFER_H

#include <antlr/InputBuffer.hpp>

// The script lexer's character source. It reads a NUL-terminated text where it lies (no copy, no
// refill) and hands out positions as byte offsets, which text substitution uses to jump to a
// definition's body and back. The text belongs to the caller and must neither move nor change
// while the buffer and its lexer are in use.
class StrBuffer : public antlr::InputBuffer {
public:
    // A null text reads as the empty text.
    explicit StrBuffer(const char* text);
    ~StrBuffer() override;

    void consume() override { ++cursor; }
    int getChar() override { return cursor < end ? *cursor : -1; }
    // Bytes come back as 0..255, the end of the text as -1.
    int LA(unsigned int i) override {
        return static_cast<unsigned long long>(end - cursor) >= i ? cursor[i - 1] : -1;
    }
    unsigned int mark() override { return static_cast<unsigned int>(cursor - begin); }
    // Offsets past the end land on the end, so the cursor never leaves the text.
    void rewind(unsigned int offset) override;

    const unsigned char* begin;
    const unsigned char* cursor;
    const unsigned char* end;
};

#endif
