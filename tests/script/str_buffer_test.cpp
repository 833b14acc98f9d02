/*
 * Tests the character source the lexer reads. LA(k) peeks k characters ahead counting from 1 and
 * returns -1 past the end, and consume advances. mark and rewind save and restore the cursor as an
 * offset from the start. Text ends at its first NUL, and a null pointer reads as empty.
 */
#include "script/str_buffer.h"

#include "engine/build_context.h"

#include <gtest/gtest.h>

namespace {

TEST(StrBuffer, EmptyTextEndsAtOnce) {
    StrBuffer empty("");
    EXPECT_EQ(empty.LA(1), -1);
    EXPECT_EQ(empty.getChar(), -1);
    StrBuffer none(nullptr);
    EXPECT_EQ(none.LA(1), -1);
}

TEST(StrBuffer, LooksAheadUpToTheEnd) {
    StrBuffer in("ab");
    EXPECT_EQ(in.LA(1), 'a');
    EXPECT_EQ(in.LA(2), 'b');
    EXPECT_EQ(in.LA(3), -1);
    in.consume();
    EXPECT_EQ(in.LA(1), 'b');
    EXPECT_EQ(in.LA(2), -1);
    EXPECT_EQ(in.getChar(), 'b');
    in.consume();
    EXPECT_EQ(in.LA(1), -1);
    EXPECT_EQ(in.cursor, in.end);
}

TEST(StrBuffer, ReadsHighBytesAsUnsigned) {
    StrBuffer in("\xE9\xFF");
    // Bytes come back as unsigned values, so 0xFF cannot be mistaken for the -1 end marker.
    EXPECT_EQ(in.LA(1), 233);
    EXPECT_EQ(in.LA(2), 255);
}

TEST(StrBuffer, EndsAtTheFirstNul) {
    const char text[] = {'a', 'b', '\0', 'c', 'd', '\0'};
    StrBuffer in(text);
    EXPECT_EQ(in.end - in.begin, 2);
    EXPECT_EQ(in.LA(3), -1);
}

TEST(StrBuffer, MarksAreOffsetsThatRewindBothWays) {
    StrBuffer in("abcdef");
    EXPECT_EQ(in.mark(), 0u);
    for (int i = 0; i < 4; ++i)
        in.consume();
    EXPECT_EQ(in.mark(), 4u);
    in.rewind(0);
    EXPECT_EQ(in.LA(1), 'a');
    in.rewind(4);
    EXPECT_EQ(in.LA(1), 'e');
    // A mark past the end clamps the cursor to the end.
    in.rewind(99);
    EXPECT_EQ(in.LA(1), -1);
    EXPECT_EQ(in.cursor, in.end);
}

TEST(StrBuffer, ReadsTheBuildContextsTextInPlace) {
    BuildContext context;
    StrBuffer none(context.text.Text());
    EXPECT_EQ(none.LA(1), -1);

    context.text = "x = 1;\r\n";
    StrBuffer in(context.text.Text());
    // The buffer points into the context's text without copying it, and counts the carriage return
    // as a byte of its own.
    EXPECT_EQ(reinterpret_cast<const char*>(in.begin), context.text.Text());
    EXPECT_EQ(in.end - in.begin, 8);
}

} // namespace
