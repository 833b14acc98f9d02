/*
 * Tests FrameEncoder directly with the same format cases the compression manager's query uses,
 * checking that CanEncode takes uncompressed 24- and 32-bit RGB, either row order, and nothing
 * else. Open must get one value for each of the codec's settings, each within its range. The
 * output format of every installed codec is checked as a complete header whose size covers its own
 * bytes.
 */
#include "platform/vfw/frame_encoder.h"

#include <vector>

#include <gtest/gtest.h>

#include "video/video_recorder.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');

TEST(FrameEncoderTest, TakesOnlyUncompressedRgbOfSaneSize) {
    const CodecDescriptor* png = FindInstalledCodec(kPng);
    ASSERT_NE(png, nullptr);
    struct Case {
        const char* what;
        void (*change)(BITMAPINFOHEADER&);
        bool taken;
    };
    const Case cases[] = {
        {"24 bits", [](BITMAPINFOHEADER&) {}, true},
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32, h.biSizeImage = 0; }, true},
        {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -h.biHeight; }, true},
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }, false},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = kPng; }, false},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, false},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, false},
        {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, false},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = 1 << 20, h.biSizeImage = 0; }, false},
        {"image size short of a frame", [](BITMAPINFOHEADER& h) { h.biSizeImage -= 1; }, false},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER format;
        InitRgb24Header(&format, 320, 240);
        c.change(format);
        // CanEncode needs only the descriptor and the input format; no encoder is opened.
        EXPECT_EQ(FrameEncoder::CanEncode(*png, format), c.taken) << c.what;
    }
}

TEST(FrameEncoderTest, SettingsTheCodecDoesNotHave_AreRefused) {
    const CodecDescriptor* png = FindInstalledCodec(kPng);
    ASSERT_NE(png, nullptr);
    BITMAPINFOHEADER format;
    InitRgb24Header(&format, 32, 16);
    // Settings go in the codec's own order, one value each; an empty list is refused, and in {0,
    // 10} the second value, the level, is past 9.
    EXPECT_NE(FrameEncoder::Open(*png, png->DefaultValues(), format, {}), nullptr);
    EXPECT_EQ(FrameEncoder::Open(*png, {}, format, {}), nullptr);
    EXPECT_EQ(FrameEncoder::Open(*png, {0, 10}, format, {}), nullptr) << "level 10 is past the range";
}

TEST(FrameEncoderTest, OutputFormat_NamesTheCodecAndIsOfEvenSize) {
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        SCOPED_TRACE(codec->encoder);
        BITMAPINFOHEADER in;
        InitRgb24Header(&in, 320, 240);
        const auto encoder = FrameEncoder::Open(*codec, codec->DefaultValues(), in, {});
        ASSERT_NE(encoder, nullptr);
        const std::vector<uint8_t> bytes = encoder->OutputFormat();
        ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER));
        const auto* format = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
        // biSize equals the whole byte vector, so the header's size covers any data the codec
        // appends after it.
        EXPECT_EQ(format->biSize, bytes.size());
        EXPECT_EQ(format->biSize % 2, 0u);
        EXPECT_EQ(format->biCompression, codec->fourcc);
        EXPECT_EQ(format->biWidth, 320);
        EXPECT_EQ(format->biHeight, 240);
    }
}

} // namespace
