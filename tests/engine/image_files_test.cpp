/*
 * Tests that BuildContext writes byte-exact BMP and ICO files from a bitmap that Fill allocates
 * and paints. Written hands a temporary stream to a writer callback and reads back every byte it
 * wrote. Le16 and Le32 then pick little-endian header fields out of the result, and Pixels and
 * Slice compare the pixel block with the stored buffer. The last test decodes each kind of file
 * with ffmpeg and is skipped when ffmpeg is not installed.
 */
#include "engine/build_context.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A finished image with a pattern that differs in every channel, row and column.
void Fill(BuildContext& c, std::uint32_t w, std::int32_t h, std::int32_t bpp) {
    c.AllocateBitmap(w, h, bpp);
    // 24 bits give 3 bytes per pixel and 32 bits give 4; rows run to c.height as AllocateBitmap
    // set it.
    const std::uint32_t bytesPerPixel = c.bitsPerPixel / 8;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Rows are stride bytes apart, so any padding after the w pixels of a row is left as
            // AllocateBitmap made it.
            unsigned char* p = c.pixels + y * c.stride + x * bytesPerPixel;
            // Values wrap modulo 256 through the cast: at x 3, y 1 the three channels are 22, 16
            // and 196.
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(y * 13 + x);
            p[2] = static_cast<unsigned char>(200 - x - y);
            if (bytesPerPixel == 4) {
                p[3] = 255;
            }
        }
    }
    // WriteIcon and CanSaveIcon look at this flag; the unfinished case below writes nothing.
    c.imageComplete = true;
}

Bytes Written(const std::function<void(std::FILE*)>& write) {
    std::FILE* f = std::tmpfile();
    write(f);
    // After the writer runs, the position is at the end, so ftell gives the byte count; rewind
    // before reading it back.
    Bytes bytes(std::size_t(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

Bytes BmpOf(const BuildContext& c) {
    // IconOf does not check a result from WriteIcon, so it returns whatever was written, possibly
    // nothing.
    return Written([&](std::FILE* f) { EXPECT_TRUE(c.WriteBmp(f)); });
}

Bytes IconOf(const BuildContext& c) {
    return Written([&](std::FILE* f) { c.WriteIcon(f); });
}

std::uint32_t Le16(const Bytes& b, std::size_t at) {
    // at() is bounds-checked, so a short file throws instead of reading past the end; bytes 0xC4,
    // 0x0E give 3780.
    return b.at(at) | (b.at(at + 1) << 8);
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

Bytes Pixels(const BuildContext& c) {
    // Copies stride times height bytes, row padding included, so the files must carry the padding
    // as stored.
    return Bytes(c.pixels, c.pixels + std::size_t(c.stride) * c.height);
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t count) {
    return Bytes(b.begin() + from, b.begin() + from + count);
}

} // namespace

TEST(ImageFilesTest, WriteBmp_IsByteExact) {
    BuildContext c;
    // A 9-byte row pads to a 12-byte stride: 24 pixel bytes after the 54-byte header make 78.
    Fill(c, 3, 2, 24);
    const Bytes file = BmpOf(c);
    // clang-format off
    const Bytes header = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // "BM", file size, reserved, pixel offset
        40, 0, 0, 0,  3, 0, 0, 0,  2, 0, 0, 0,           // header size, width, height
        1, 0,  24, 0,  0, 0, 0, 0,  24, 0, 0, 0,         // planes, bits, no compression, image bytes
        0xC4, 0x0E, 0, 0,  0xC4, 0x0E, 0, 0,             // 3780 pixels per metre both ways
        0, 0, 0, 0,  0, 0, 0, 0};                        // colours used, important
    // clang-format on
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(Slice(file, 0, 54), header);
    // Pixel rows follow the header at offset 54, in the order the buffer stores them.
    EXPECT_EQ(Slice(file, 54, 24), Pixels(c));
}

TEST(ImageFilesTest, WriteBmp_SizesFollowStride) {
    BuildContext c;
    Fill(c, 301, 10, 24);
    const Bytes file = BmpOf(c);
    // 301 times 3 is 903, padded to 904; ten rows make 9040, and with 54 header bytes the file is
    // 9094.
    EXPECT_EQ(file.size(), 9094u);
    EXPECT_EQ(Le32(file, 2), 9094u);
    // 14 + 20 is the image-size field of the 40-byte info header.
    EXPECT_EQ(Le32(file, 14 + 20), 9040u);

    // 301 times 4 is 1204, already a multiple of 4, so 32-bit rows carry no padding: 12040 bytes.
    Fill(c, 301, 10, 32);
    // A non-opaque alpha of the first pixel must reach the file unchanged, at 54 + 3.
    c.pixels[3] = 17;
    const Bytes alpha = BmpOf(c);
    EXPECT_EQ(alpha.size(), 54u + 12040);
    EXPECT_EQ(Le16(alpha, 14 + 14), 32u);
    // Compression field is zero even at 32 bits.
    EXPECT_EQ(Le32(alpha, 14 + 16), 0u);
    EXPECT_EQ(alpha[54 + 3], 17);
}

TEST(ImageFilesTest, WriteBmp_LargeImageIsWrittenWhole) {
    BuildContext c;
    // 1200 times 4 times 1000 is 4,800,000 pixel bytes.
    Fill(c, 1200, 1000, 32); // 4.8 MB: more than one piece
    const Bytes file = BmpOf(c);
    ASSERT_EQ(file.size(), 54u + 4800000);
    EXPECT_EQ(Slice(file, 54, 4800000), Pixels(c));
}

TEST(ImageFilesTest, WriteBmp_FailsWithoutPixelsOrOnStreamError) {
    BuildContext empty;
    // A context with no bitmap makes WriteBmp return false and write no byte at all.
    EXPECT_EQ(Written([&](std::FILE* f) { EXPECT_FALSE(empty.WriteBmp(f)); }).size(), 0u);

    BuildContext c;
    Fill(c, 4, 4, 24);
    // The process id keeps parallel test runs from sharing the file.
    const std::string path = testing::TempDir() + "image_files_read_only_" + std::to_string(getpid()) + ".bmp";
    std::FILE* create = std::fopen(path.c_str(), "wb");
    ASSERT_NE(create, nullptr);
    std::fclose(create);
    // Opened for reading only, so every write fails, and WriteBmp must report it.
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    EXPECT_FALSE(c.WriteBmp(readOnly));
    std::fclose(readOnly);
    std::remove(path.c_str());
}

TEST(ImageFilesTest, WriteIcon_MasksPixelsWithAlphaUpToFour) {
    BuildContext c;
    // 17 pixels of 4 bytes make 68-byte rows, so the colour block is 204 bytes; each mask row of
    // 17 bits pads to 4 bytes, 12 for three rows.
    Fill(c, 17, 3, 32);
    auto alpha = [&](std::uint32_t x, std::uint32_t row) -> unsigned char& {
        return c.pixels[row * c.stride + x * 4 + 3];
    };
    // Pixels with alpha 0 to 4 get a mask bit and 5 does not; all others stay at 255.
    alpha(0, 0) = 4;
    alpha(1, 0) = 5;
    alpha(16, 0) = 0;
    alpha(7, 1) = 0;
    alpha(8, 1) = 3;
    const Bytes file = IconOf(c);

    // clang-format off
    const Bytes header = {
        0, 0, 1, 0, 1, 0,                                // directory: icon, one image
        17, 3, 0, 0, 1, 0, 32, 0,                        // width, height, colours, reserved, planes, bits
        0x00, 0x01, 0, 0,  22, 0, 0, 0,                  // 40 + 204 + 12 bytes at offset 22
        40, 0, 0, 0,  17, 0, 0, 0,  6, 0, 0, 0,          // header size, width, doubled height
        1, 0,  32, 0,  0, 0, 0, 0,  204, 0, 0, 0,        // planes, bits, no compression, image bytes
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0};
    // clang-format on
    ASSERT_EQ(file.size(), 62u + 204 + 12);
    EXPECT_EQ(Slice(file, 0, 62), header);
    EXPECT_EQ(Slice(file, 62, 204), Pixels(c));
    // clang-format off
    const Bytes mask = {
        0x80, 0x00, 0x80, 0x00,  // bottom row: x 0 and 16; alpha 5 stays visible
        0x01, 0x80, 0x00, 0x00,  // x 7 and 8
        0x00, 0x00, 0x00, 0x00}; // top row opaque
    // clang-format on
    EXPECT_EQ(Slice(file, 266, 12), mask);
}

TEST(ImageFilesTest, WriteIcon_24BitHasEmptyMask) {
    BuildContext c;
    Fill(c, 17, 3, 24);
    // 17 times 3 is 51, padded to 52: 156 colour bytes, then a 12-byte mask that must be all zero.
    const Bytes file = IconOf(c);
    ASSERT_EQ(file.size(), 62u + 156 + 12);
    EXPECT_EQ(Le16(file, 12), 24u);
    EXPECT_EQ(Le32(file, 14), 40u + 156 + 12);
    // 22 + 8 is the height in the image header, doubled to 6 for the colour and mask halves.
    EXPECT_EQ(Le32(file, 22 + 8), 6u);
    EXPECT_EQ(Slice(file, 218, 12), Bytes(12, 0));
}

TEST(ImageFilesTest, WriteIcon_256SquareWritesZeroSizesAndFullByteCount) {
    BuildContext c;
    // A directory byte cannot hold 256, so width and height are written as 0; the mask is 32 bytes
    // per row, 8192 in all.
    Fill(c, 256, 256, 32);
    ASSERT_TRUE(c.CanSaveIcon());
    const Bytes file = IconOf(c);
    EXPECT_EQ(file[6], 0);
    EXPECT_EQ(file[7], 0);
    EXPECT_EQ(Le32(file, 14), 40u + 262144 + 8192);
    EXPECT_EQ(Le32(file, 22 + 8), 512u);
    EXPECT_EQ(Le32(file, 22 + 20), 262144u);
    EXPECT_EQ(file.size(), 22u + 40 + 262144 + 8192);
}

TEST(ImageFilesTest, WriteIcon_WritesNothingForLargeOrUnfinishedImages) {
    struct Case {
        std::uint32_t w;
        std::int32_t h;
        bool complete;
    };
    // One side above 256 in either direction, or an unfinished image, is refused.
    for (const Case& c : {Case{257, 10, true}, Case{10, 257, true}, Case{16, 16, false}}) {
        BuildContext context;
        Fill(context, c.w, c.h, 32);
        context.imageComplete = c.complete;
        EXPECT_FALSE(context.CanSaveIcon()) << c.w << "x" << c.h;
        EXPECT_TRUE(IconOf(context).empty()) << c.w << "x" << c.h;
    }
    // A later run whose bitmap could not be had leaves no pixels behind a complete image.
    BuildContext failed;
    Fill(failed, 16, 16, 32);
    // 0x80000000 pixels wide by 2 rows at 4 bytes cannot be had; the old complete 16x16 image must
    // not stay saveable.
    EXPECT_THROW(failed.AllocateBitmap(0x80000000u, 2, 32), std::bad_alloc);
    EXPECT_FALSE(failed.CanSaveIcon());
    EXPECT_TRUE(IconOf(failed).empty());
}

namespace {

std::string OutputOf(const std::string& command) {
    std::string out;
    // On failure the empty string is returned, so the caller's comparison fails instead of
    // crashing.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    pclose(pipe);
    return out;
}

} // namespace

// ffmpeg's own BMP and ICO readers must see the size and the pixels we meant.
TEST(ImageFilesTest, FilesDecodeInAnIndependentReader) {
    // system() gives nonzero when the command cannot run.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    struct Case {
        const char* extension;
        std::int32_t bpp;
    };
    for (const Case& k : {Case{"bmp", 24}, Case{"bmp", 32}, Case{"ico", 24}, Case{"ico", 32}}) {
        SCOPED_TRACE(std::string(k.extension) + " " + std::to_string(k.bpp));
        BuildContext c;
        Fill(c, 13, 7, k.bpp);
        if (k.bpp == 32) {
            // A half-transparent pixel at x 5, row 2 checks that the reader keeps alpha.
            c.pixels[c.stride * 2 + 4 * 5 + 3] = 90;
        }
        const std::string path = testing::TempDir() + "image_files_decode_" + std::to_string(getpid()) + "." + k.extension;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (std::string(k.extension) == "bmp") {
            EXPECT_TRUE(c.WriteBmp(f));
        } else {
            c.WriteIcon(f);
        }
        // The file must be flushed and closed before ffprobe and ffmpeg open it.
        ASSERT_EQ(std::fclose(f), 0);

        EXPECT_EQ(OutputOf("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + path + "'"),
                  "13,7\n");
        const std::string decoded = OutputOf("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgra -");
        // The raw BGRA output holds 13 times 7 times 4, that is 364 bytes.
        ASSERT_EQ(decoded.size(), 13u * 7 * 4);
        // The decoder gives rows top-down; ours are stored bottom-up.
        const std::uint32_t bytesPerPixel = c.bitsPerPixel / 8;
        for (std::uint32_t y = 0; y < 7; ++y) {
            for (std::uint32_t x = 0; x < 13; ++x) {
                const unsigned char* stored = c.pixels + y * c.stride + x * bytesPerPixel;
                // Stored row y is decoded row 6 - y: row 0, x 0 is at byte 312.
                const std::size_t at = ((6 - y) * 13 + x) * 4;
                for (std::uint32_t channel = 0; channel < 4; ++channel) {
                    // A 24-bit pixel has no alpha byte, so the decoder must give 255.
                    const int expected = channel < bytesPerPixel ? stored[channel] : 255;
                    ASSERT_EQ(static_cast<unsigned char>(decoded[at + channel]), expected)
                        << "x " << x << " row " << y << " channel " << channel;
                }
            }
        }
        std::remove(path.c_str());
    }
}
