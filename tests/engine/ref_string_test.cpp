/*
 * Checks RefString, a string in a heap block whose first byte reads 1 after construction and whose
 * text starts one byte in. It also checks RefStringBuffer, which adds a length and a capacity
 * grown in multiples of its step. Empty or null input leaves no block, and copies take blocks of
 * their own. Replace and Append clamp, edit and grow, even when their text comes from the buffer's
 * own block.
 */
#include "engine/ref_string.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(RefStringTest, EmptyOrNullAssignmentKeepsNoBlock) {
    RefString s("abc");
    ASSERT_NE(s.data, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(s.data[0]), 1);
    EXPECT_STREQ(s.Text(), "abc");
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        s.Assign("abc");
        s.Assign(empty);
        // Null and "" both drop the block rather than keep a one-byte one, yet Text still reads
        // "".
        EXPECT_EQ(s.data, nullptr);
        EXPECT_STREQ(s.Text(), "");
        EXPECT_TRUE(s.IsEmpty());
    }
    s.Assign("abc", 0);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(RefString(nullptr).data, nullptr);
}

TEST(RefStringTest, PointerAndLengthCopiesBytesAsTheyAre) {
    RefString s;
    s.Assign("a\0b", 3);
    // Four bytes compare the embedded zero, both letters and the added terminator.
    EXPECT_EQ(std::memcmp(s.data + 1, "a\0b", 4), 0);
    s.Assign("hello", 2);
    EXPECT_STREQ(s.Text(), "he");
}

TEST(RefStringTest, CopyGetsItsOwnBlock) {
    RefString a("text");
    RefString b(a);
    RefString c;
    c = a;
    EXPECT_NE(a.data, b.data);
    EXPECT_NE(a.data, c.data);
    EXPECT_STREQ(b.Text(), "text");
    EXPECT_STREQ(c.Text(), "text");
    // The copy's block starts at 1 again, not at a count shared with the source.
    EXPECT_EQ(static_cast<unsigned char>(b.data[0]), 1);
}

TEST(RefStringTest, ReleaseTwiceIsHarmless) {
    RefString s("x");
    s.Release();
    s.Release();
    // The first Release leaves data null, so the second has nothing to free.
    EXPECT_EQ(s.data, nullptr);
}

TEST(RefStringBufferTest, EmptyBufferReadsAsEmpty) {
    RefStringBuffer b;
    EXPECT_EQ(b.step, 128u);
    b.AssignText("abc");
    b.AssignText(nullptr);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_STREQ(b.Text(), "");
    b.AssignText("abc", 0);
    EXPECT_EQ(b.data, nullptr);
}

TEST(RefStringBufferTest, CapacityIsSmallestStepMultipleAboveLengthPlusOne) {
    RefStringBuffer b(4096);
    const std::string text4094(4094, 'x');
    b.AssignText(text4094.c_str());
    // The numbers here fit the smallest step multiple holding length + 3 bytes: 4094 + 3 exceeds
    // 4096, while 4093 + 3 fits it.
    EXPECT_EQ(b.Capacity(), 8192u);
    b.AssignText(text4094.c_str(), 4093);
    EXPECT_EQ(b.Capacity(), 4096u);
    EXPECT_EQ(b.Length(), 4093u);
}

TEST(RefStringBufferTest, ReserveKeepsBlockWhenBigEnough) {
    RefStringBuffer b;
    b.AssignText("abc");
    const char* block = b.data;
    // With 128 bytes, reserving 126 fits, but 127 needs a second step of 128, and the text moves
    // with it.
    b.Reserve(b.Capacity() - 2);
    EXPECT_EQ(b.data, block);
    b.Reserve(b.Capacity() - 1);
    EXPECT_NE(b.data, block);
    EXPECT_STREQ(b.Text(), "abc");
    EXPECT_EQ(b.Capacity(), 256u);
}

TEST(RefStringBufferTest, ReplaceClampsAndEdits) {
    struct Case {
        const char* before;
        std::uint64_t start;
        std::uint64_t count;
        const char* with;
        const char* after;
    };
    const Case cases[] = {
        {"abcd", 10, 5, "e", "abcde"}, // start past the end appends
        {"abc", 0, 100, "", ""},       // deletes all
        {"abc", 1, 1, "XYZ", "aXYZc"}, // grows, tail moves right
        {"abcdef", 1, 3, "X", "aXef"}, // shrinks, tail moves left
        {"abc", 1, 0, "XY", "aXYbc"},  // inserts
        {"abc", 3, 0, "d", "abcd"},    // inserts at the end
        {"abc", 0, 3, "xyz", "xyz"},   // same length
        {"abc", 0, 1, nullptr, "bc"},  // null text deletes
        {"", 0, 0, "new", "new"},      // into a null buffer
    };
    for (const Case& c : cases) {
        // A step of 4 makes most growing cases reallocate inside Replace.
        RefStringBuffer b(4);
        b.AssignText(c.before);
        b.Replace(c.start, c.count, c.with);
        EXPECT_STREQ(b.Text(), c.after) << c.before << " " << c.start << " " << c.count;
        EXPECT_EQ(b.Length(), std::strlen(c.after));
    }
}

TEST(RefStringBufferTest, ReplaceDeletingEverythingKeepsEmptyBlock) {
    RefStringBuffer b;
    b.AssignText("abc");
    b.Replace(0, 3, "");
    // Unlike assigning empty text, deleting everything through Replace keeps the allocated block.
    EXPECT_NE(b.data, nullptr);
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_STREQ(b.Text(), "");
}

TEST(RefStringBufferTest, ReplaceOrAppendOfNothingAllocatesNothing) {
    RefStringBuffer b;
    b.Replace(0, 0, "");
    b.Replace(5, 3, nullptr);
    b.Append(nullptr, 5);
    b.Append("", 5);
    // No edit with empty or null text allocates, not even at a start past the end.
    EXPECT_EQ(b.data, nullptr);
    b.AssignText("abc");
    b.Append("", 5);
    EXPECT_STREQ(b.Text(), "abc");
}

TEST(RefStringBufferTest, AppendHonoursExplicitLengthAndChains) {
    RefStringBuffer b(4);
    // Append returns the buffer, so calls chain; length 2 takes "xy" only.
    b.Append("xyz", 2).Append("\r\n").Append("line");
    EXPECT_STREQ(b.Text(), "xy\r\nline");
    EXPECT_EQ(b.Capacity(), 12u);
}

TEST(RefStringBufferTest, TextFromItsOwnBlockSurvivesGrowth) {
    RefStringBuffer b(4);
    b.AssignText("abc");
    // The source points into the block that growth replaces, so the text must be taken before the
    // old block goes.
    b.Append(b.Text());
    EXPECT_STREQ(b.Text(), "abcabc");
    // b.Text() + 3 is the second "abc", inserted at the front.
    b.Replace(0, 0, b.Text() + 3);
    EXPECT_STREQ(b.Text(), "abcabcabc");
}

TEST(RefStringBufferTest, HolderAssignOnBufferKeepsCapacityRight) {
    RefStringBuffer b(4);
    b.Assign("abcdef");
    // Assign, called on the buffer, must leave a capacity that a later Append can trust: 6
    // characters with step 4 take 12.
    EXPECT_EQ(b.Capacity(), 12u);
    b.Append("ghijkl");
    EXPECT_STREQ(b.Text(), "abcdefghijkl");
}
