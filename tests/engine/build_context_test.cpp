/*
 * Tests BuildContext: its starting values, how its random seed is drawn from rand, how LoadText
 * turns a file into text whose every line ends in CR LF and appends it to the text already held,
 * how SaveText writes that text back, how AllocateBitmap pads rows and refuses buffers of 4 GiB or
 * more, and how the selection keeps the requested size's aspect. Streams come from tmpfile and are
 * closed by each test; every case uses a fresh context unless it tests what a call keeps.
 */
#include "engine/build_context.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/out_of_memory.h"

namespace {

// A temporary stream holding the given bytes, read from the start.
std::FILE* StreamWith(const std::string& bytes) {
    // Rewinding makes the next read start at the first byte written; the caller closes the stream.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

std::string Loaded(const std::string& file) {
    // A fresh context, so the returned text holds nothing but the loaded file.
    BuildContext context;
    std::FILE* f = StreamWith(file);
    EXPECT_TRUE(context.LoadText(f));
    std::fclose(f);
    return std::string(context.text.Text(), context.text.Length());
}

} // namespace

TEST(BuildContextTest, StartsWithDefaults) {
    BuildContext c;
    EXPECT_EQ(c.pixels, nullptr);
    EXPECT_EQ(c.depth, nullptr);
    EXPECT_EQ(c.bitsPerPixel, 0u);
    EXPECT_EQ(c.stride, 4u);
    EXPECT_EQ(c.requestedWidth, 320);
    EXPECT_EQ(c.requestedHeight, 240);
    EXPECT_EQ(c.text.data, nullptr);
    EXPECT_EQ(c.text.step, 4096u);
    EXPECT_EQ(c.progress, -1.0);
    EXPECT_EQ(c.stage, BuildStage::Idle);
    // Idle's value is checked as well as the stage, so code that stores or compares the raw number
    // keeps working.
    EXPECT_EQ(static_cast<int>(BuildStage::Idle), 4);
    EXPECT_EQ(c.memoryBudget, 512000);
    EXPECT_FALSE(c.imageReady);
    EXPECT_FALSE(c.imageComplete);
    EXPECT_EQ(c.frameCallback, nullptr);
    EXPECT_EQ(c.textChangedCallback, nullptr);
    EXPECT_EQ(c.lastSeed, MulCongruential40{});
}

TEST(BuildContextTest, SeedsRndStreamFromThreeRandCalls) {
    // Seeding again with 7 makes the constructor draw the same three numbers; the masks keep 14,
    // 14 and 12 low bits.
    std::srand(7);
    const int a = std::rand(), b = std::rand(), c = std::rand();
    std::srand(7);
    BuildContext context;
    EXPECT_EQ(context.rndSeed, (MulCongruential40{std::uint32_t(a & 0x3FFF), std::uint32_t(b & 0x3FFF),
                                                  std::uint32_t(c & 0xFFF)}));
}

TEST(BuildContextTest, LoadText_EndsEveryLineWithCrLf) {
    struct Case {
        std::string file;
        std::string text;
    };
    // CR alone never ends a line; CRs are dropped only directly before an LF or at the very end of
    // the file, and a NUL drops the rest of its line.
    const Case cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb\r\n"},         // last line without a line end
        {"a\r\nb\r\n", "a\r\nb\r\n"},   // CR LF kept
        {"a\n\nb\n", "a\r\n\r\nb\r\n"}, // empty line kept
        {"a\r\r\n", "a\r\n"},           // every CR before the LF goes
        {"a\rb\rc\r", "a\rb\rc\r\n"},   // CR-only file: one line with CRs inside
        {"a\r\n\r", "a\r\n"},           // lone CR at the very end adds nothing
        {"a\r\n\r\r", "a\r\n"},
        {"\n", "\r\n"},
        {"x\ty\r\n", "x\ty\r\n"},
        {std::string("ab\0cd\nef", 8), "ab\r\nef\r\n"}, // a NUL ends its line's text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Loaded(c.file), c.text) << "file: " << c.file;
    }
}

TEST(BuildContextTest, LoadText_KeepsLongLinesWhole) {
    // Lengths on both sides of 300 and far beyond must all come back whole; the second check also
    // gives a last line without a line end its CR LF.
    for (std::size_t n : {298u, 299u, 300u, 700u, 100000u}) {
        const std::string line(n, 'q');
        EXPECT_EQ(Loaded(line + "\n"), line + "\r\n") << n;
        EXPECT_EQ(Loaded(line + "\r\n" + line), line + "\r\n" + line + "\r\n") << n;
    }
}

TEST(BuildContextTest, LoadText_AppendsToExistingText) {
    BuildContext context;
    // LoadText must keep this and add the loaded lines after it.
    context.text.AssignText("first\r\n");
    std::FILE* f = StreamWith("second");
    EXPECT_TRUE(context.LoadText(f));
    std::fclose(f);
    EXPECT_STREQ(context.text.Text(), "first\r\nsecond\r\n");
}

TEST(BuildContextTest, LoadAndSaveReportStreamErrors) {
    // A file opened write-only cannot be read and one opened read-only cannot be written, so each
    // call meets a stream error; the name has the process id so parallel runs do not share the
    // file, and it is removed at the end.
    const std::string path = testing::TempDir() + "build_context_stream_error_" + std::to_string(getpid()) + ".txt";
    BuildContext context;
    std::FILE* writeOnly = std::fopen(path.c_str(), "wb");
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_FALSE(context.LoadText(writeOnly));
    std::fclose(writeOnly);

    context.text.AssignText("text");
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(context.SaveText(readOnly));
    std::fclose(readOnly);
    std::remove(path.c_str());
}

TEST(BuildContextTest, SaveText_WritesTextAsItIs) {
    const std::string line(5000, 'w');
    BuildContext context;
    std::FILE* in = StreamWith(line + "\nnext");
    ASSERT_TRUE(context.LoadText(in));
    std::fclose(in);

    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(context.SaveText(out));
    std::rewind(out);
    // 20000 bytes hold more than the 5008 expected; the string is cut to the count actually read.
    std::string saved(20000, '\0');
    saved.resize(std::fread(saved.data(), 1, saved.size(), out));
    std::fclose(out);
    EXPECT_EQ(saved, line + "\r\nnext\r\n");

    BuildContext empty;
    std::FILE* nothing = std::tmpfile();
    EXPECT_TRUE(empty.SaveText(nothing));
    // A context that was never given text writes no bytes and still succeeds.
    EXPECT_EQ(std::ftell(nothing), 0);
    std::fclose(nothing);
}

TEST(BuildContextTest, AllocateBitmap_RowsArePaddedToFourBytes) {
    struct Case {
        std::uint32_t w;
        std::int32_t h;
        std::int32_t bpp;
        std::uint32_t storedBpp;
        std::uint32_t stride;
    };
    // Stride is width times bytes per pixel rounded up to a multiple of 4: 301 * 3 = 903 gives
    // 904, 301 * 4 = 1204 stays; 16 bits are stored as 24, so 5 * 3 = 15 gives 16; a width of 0
    // gives stride 0, yet buffers are still allocated.
    const Case cases[] = {
        {301, 10, 24, 24, 904}, {301, 10, 32, 32, 1204}, {5, 5, 16, 24, 16},
        {1, 1, 24, 24, 4},      {4, 2, 24, 24, 12},      {0, 3, 32, 32, 0},
    };
    for (const Case& c : cases) {
        BuildContext context;
        context.AllocateBitmap(c.w, c.h, c.bpp);
        EXPECT_EQ(context.bitsPerPixel, c.storedBpp) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(context.stride, c.stride) << c.w << "x" << c.h << "x" << c.bpp;
        // Only 32-bit pixels carry alpha.
        EXPECT_EQ(context.hasAlpha, c.storedBpp == 32);
        EXPECT_EQ(context.width, c.w);
        EXPECT_EQ(context.height, std::uint32_t(c.h));
        ASSERT_NE(context.pixels, nullptr);
        EXPECT_NE(context.depth, nullptr);
    }
}

TEST(BuildContextTest, AllocateBitmap_SameSizeKeepsBuffersAndContents) {
    BuildContext context;
    context.AllocateBitmap(7, 3, 32);
    std::memset(context.pixels, 0xAB, context.stride * context.height);
    context.depth[0] = 1.5f;
    context.depthValid = true;
    unsigned char* pixels = context.pixels;
    float* depth = context.depth;

    // The same size and depth must keep both buffers, their contents and depthValid.
    context.AllocateBitmap(7, 3, 32);
    EXPECT_EQ(context.pixels, pixels);
    EXPECT_EQ(context.depth, depth);
    EXPECT_EQ(context.pixels[20], 0xAB);
    EXPECT_EQ(context.depth[0], 1.5f);
    EXPECT_TRUE(context.depthValid);

    // A new depth clears depthValid; 7 * 3 = 21 bytes are padded to a stride of 24.
    context.AllocateBitmap(7, 3, 24);
    EXPECT_FALSE(context.depthValid);
    EXPECT_EQ(context.stride, 24u);
}

TEST(BuildContextTest, AllocateBitmap_RefusesBuffersOfFourGigabytesOrMore) {
    struct Case {
        std::uint32_t w;
        std::int32_t h;
        std::int32_t bpp;
    };
    // The last two wrap to small buffers in 32-bit arithmetic (262144 bytes and 0 bytes).
    const Case cases[] = {{65536, 65536, 24}, {0x40000000u, 1, 32}, {65536, 65537, 32}, {0x80000000u, 1, 32}};
    for (const Case& c : cases) {
        BuildContext context;
        // A small bitmap first, so the test shows that a refused size also drops the old buffers
        // and clears depthValid.
        context.AllocateBitmap(4, 4, 24);
        context.depthValid = true;
        try {
            context.AllocateBitmap(c.w, c.h, c.bpp);
            ADD_FAILURE() << "no exception for " << c.w << "x" << c.h;
        } catch (const std::bad_alloc& e) {
            // The exception is caught as std::bad_alloc but must be an OutOfMemory with this
            // message.
            EXPECT_NE(dynamic_cast<const OutOfMemory*>(&e), nullptr);
            EXPECT_STREQ(e.what(), "out of memory: can't allocate bitmap.");
        }
        EXPECT_EQ(context.pixels, nullptr);
        EXPECT_EQ(context.depth, nullptr);
        EXPECT_FALSE(context.depthValid);
    }
    BuildContext negative;
    // A negative height is refused the same way.
    EXPECT_THROW(negative.AllocateBitmap(10, -1, 24), OutOfMemory);
}

TEST(BuildContextTest, ClearBitmap_ZeroesPixelsAndImageComplete) {
    BuildContext never;
    never.imageComplete = true;
    // Without a bitmap, only imageComplete is cleared and no buffer is made.
    never.ClearBitmap();
    EXPECT_FALSE(never.imageComplete);
    EXPECT_EQ(never.pixels, nullptr);

    BuildContext context;
    context.AllocateBitmap(3, 2, 24);
    std::memset(context.pixels, 0xFF, context.stride * context.height);
    context.imageComplete = true;
    context.ClearBitmap();
    EXPECT_FALSE(context.imageComplete);
    // Every byte of stride times height, padding included, must be zero.
    for (std::uint32_t i = 0; i < context.stride * context.height; ++i) {
        ASSERT_EQ(context.pixels[i], 0) << i;
    }
}

TEST(BuildContextTest, SetSelection_KeepsAspectAndClipsToImage) {
    struct Case {
        std::int32_t dx, dy;
        BuildContext::Point anchor;
        std::int32_t halfWidth;
        BuildContext::Rect rect;
    };
    // The third case: a half height of 60 widens the half width to 320 * 60 / 240 = 80, and around
    // (300, 10) the rectangle 220..380 by -50..70 is clipped to 220..320 by 0..70. The reported
    // half width is the one before clipping.
    const Case cases[] = {
        {2, -3, {100, 100}, 6, {94, 95, 106, 105}},    // raised to 5, width enlarged to 320*5/240
        {100, 10, {20, 200}, 100, {0, 125, 120, 240}}, // height enlarged to 75, clipped
        {-8, 60, {300, 10}, 80, {220, 0, 320, 70}},
    };
    for (const Case& c : cases) {
        BuildContext context;
        context.selectionAnchor = c.anchor;
        context.SetSelection(c.dx, c.dy);
        EXPECT_EQ(context.selectionHalfWidth, c.halfWidth) << c.dx << "," << c.dy;
        EXPECT_EQ(context.selection.left, c.rect.left) << c.dx << "," << c.dy;
        EXPECT_EQ(context.selection.top, c.rect.top) << c.dx << "," << c.dy;
        EXPECT_EQ(context.selection.right, c.rect.right) << c.dx << "," << c.dy;
        EXPECT_EQ(context.selection.bottom, c.rect.bottom) << c.dx << "," << c.dy;
    }
}

TEST(BuildContextTest, SetRequestedSize_RefitsVisibleSelection) {
    BuildContext context;
    context.selectionAnchor = {100, 50};
    context.selectionHalfWidth = 40;
    context.SetRequestedSize(400, 100);
    EXPECT_EQ(context.requestedWidth, 400);
    EXPECT_EQ(context.requestedHeight, 100);
    // Right keeps its starting 0, so nothing was refitted.
    EXPECT_EQ(context.selection.right, 0); // not visible: left alone

    // Once the selection is visible, the same call refits it around the anchor using the stored
    // half width.
    context.selectionVisible = true;
    context.SetRequestedSize(400, 100);
    // dx 40, dy 0 -> half sizes 40 and 5, height enlarged to 100*40/400 = 10.
    EXPECT_EQ(context.selectionHalfWidth, 40);
    EXPECT_EQ(context.selection.left, 60);
    EXPECT_EQ(context.selection.top, 40);
    EXPECT_EQ(context.selection.right, 140);
    EXPECT_EQ(context.selection.bottom, 60);
}
