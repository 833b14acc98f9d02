// Files of the writer read back by an independent reader, ffprobe and ffmpeg.
#include "video/avi_writer.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/video/avi_test_support.h"

namespace {

using AviWriterProbeTest = AviFileTest;

// The CRC-32 that PNG chunks carry, computed bit by bit: each set low bit folds in the reflected
// polynomial, and the result is inverted.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Makes the image's size odd with a private chunk of one byte after the header chunk, which
// decoders skip.
void MakeSizeOdd(std::vector<uint8_t>& png) {
    // An odd size already needs no change.
    if (png.size() % 2 == 1)
        return;
    // Length 1 in big-endian, then the chunk type and one data byte; by PNG's naming rules the
    // lowercase first and second letters mark the chunk as ancillary and private.
    std::vector<uint8_t> chunk = {0, 0, 0, 1, 'q', 'v', 'P', 'd', 0x2A};
    // The CRC covers the type and data, 5 bytes from offset 4, but not the length field.
    const uint32_t crc = Crc32(chunk.data() + 4, 5);
    // The CRC follows the data in big-endian order, making the chunk 13 bytes, so an even image
    // becomes odd.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    // 8 bytes of PNG signature plus the IHDR chunk's 12 bytes of length, type and CRC and its 13
    // data bytes: the new chunk goes at byte 33.
    const size_t afterHeader = 8 + 12 + 13;
    png.insert(png.begin() + afterHeader, chunk.begin(), chunk.end());
}

// 23.98 frames per second is stored as the ratio 1199/50, which ffprobe reports back; the zero
// codec tag is how ffprobe prints an uncompressed stream's all-zero compression code.
TEST_F(AviWriterProbeTest, Uncompressed_PlaysAfterEveryFrameAndDecodesToSamePixels) {
    SKIP_WITHOUT_FFMPEG();
    // Five pixels make rows of 15 bytes, padded to 16 in the file.
    const int width = 5, height = 3, frames = 3;
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("raw.avi").c_str(), width, height, 23.98f);
    ASSERT_NE(writer, nullptr);
    std::vector<uint8_t> expected;
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t> dib = MakeDib(width, height, i);
        ASSERT_EQ(AviWriter::AddFrame(writer, dib.data(), static_cast<int32_t>(dib.size())), 0);
        const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
        expected.insert(expected.end(), rows.begin(), rows.end());

        // The writer is still open: the file must play as it is.
        auto probe = ProbeVideo(PathOf("raw.avi"));
        EXPECT_EQ(probe["codec_name"], "rawvideo");
        EXPECT_EQ(probe["codec_tag_string"], "[0][0][0][0]");
        EXPECT_EQ(probe["width"], "5");
        EXPECT_EQ(probe["height"], "3");
        EXPECT_EQ(probe["r_frame_rate"], "1199/50");
        EXPECT_EQ(probe["nb_frames"], std::to_string(i + 1));
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(i + 1));
    }
    // Decoded pixels must match before and after Close, so closing may not change what was
    // written.
    EXPECT_EQ(DecodeBgr24(PathOf("raw.avi")), expected);
    EXPECT_EQ(AviWriter::Close(writer), 0);
    EXPECT_EQ(DecodeBgr24(PathOf("raw.avi")), expected);
}

TEST_F(AviWriterProbeTest, Compressed_PngFramesDecodeExactlyWithOddSizes) {
    SKIP_WITHOUT_FFMPEG();
    const int width = 6, height = 4, frames = 3;
    const BITMAPINFOHEADER format = PngFormat(width, height);
    AviWriter* writer =
        AviWriter::OpenWithFormat(PathOf("png.avi").c_str(), format.biCompression, &format, 25);
    ASSERT_NE(writer, nullptr);
    // Called without a name, before any frame; the last check expects the default tag to read back
    // as the software name.
    ASSERT_EQ(AviWriter::SetSoftwareName(writer), 0);
    std::vector<uint8_t> expected;
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t> dib = MakeDib(width, height, i);
        std::vector<uint8_t> png = EncodePng(dir_.string(), dib, width, height);
        ASSERT_FALSE(png.empty());
        // Odd sizes make the writer pad the chunks, which the index must account for.
        MakeSizeOdd(png);
        ASSERT_EQ(AviWriter::AddFrame(writer, png.data(), static_cast<int32_t>(png.size())), 0);
        const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
        expected.insert(expected.end(), rows.begin(), rows.end());

        // Only nb_read_frames is checked here, the count ffprobe gets by decoding every PNG frame
        // through the index.
        auto probe = ProbeVideo(PathOf("png.avi"));
        EXPECT_EQ(probe["codec_name"], "png");
        EXPECT_EQ(probe["codec_tag_string"], "PNG1");
        EXPECT_EQ(probe["width"], "6");
        EXPECT_EQ(probe["height"], "4");
        EXPECT_EQ(probe["r_frame_rate"], "25/1");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(i + 1));
    }
    EXPECT_EQ(DecodeBgr24(PathOf("png.avi")), expected);
    EXPECT_EQ(AviWriter::Close(writer), 0);
    EXPECT_EQ(RunCommand("ffprobe -v error -show_entries format_tags=software -of csv=p=0 '" +
                         PathOf("png.avi") + "'"),
              "Quorvane\n");
}

TEST_F(AviWriterProbeTest, LargeFormat_StillPlays) {
    SKIP_WITHOUT_FFMPEG();
    const int width = 4, height = 2;
    // 3000 bytes of format data do not fit before the movie list at 2048, so the writer must place
    // it further on and still give a readable file.
    const std::vector<uint8_t> format = PngFormatWithData(width, height, 3000);
    AviWriter* writer =
        AviWriter::OpenWithFormat(PathOf("big.avi").c_str(), MakeFourCC('P', 'N', 'G', '1'),
                                  reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), 25);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> dib = MakeDib(width, height, 1);
    const std::vector<uint8_t> png = EncodePng(dir_.string(), dib, width, height);
    ASSERT_EQ(AviWriter::AddFrame(writer, png.data(), static_cast<int32_t>(png.size())), 0);
    ASSERT_EQ(AviWriter::AddFrame(writer, png.data(), static_cast<int32_t>(png.size())), 0);
    EXPECT_EQ(ProbeVideo(PathOf("big.avi"))["nb_read_frames"], "2");
    EXPECT_EQ(AviWriter::Close(writer), 0);
    const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
    std::vector<uint8_t> expected = rows;
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(DecodeBgr24(PathOf("big.avi")), expected);
}

// A 4x4 frame is 48 bytes, each adding 8 + 48 bytes of chunk and 16 of index, so n frames make
// 2068 + 72n bytes: 3 frames give 2284, within 2300, and a fourth would give 2356.
TEST_F(AviWriterProbeTest, SizeLimit_RefusedFrameLeavesPlayableFile) {
    SKIP_WITHOUT_FFMPEG();
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("limit.avi").c_str(), 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    writer->maxFileSize = 2300;
    std::vector<uint8_t> dib;
    int written = 0;
    for (; written < 10; ++written) {
        dib = MakeDib(4, 4, written);
        if (AviWriter::AddFrame(writer, dib.data(), 48) != 0)
            break;
    }
    EXPECT_EQ(written, 3);
    // The refused frame reports EFBIG, and the three frames before it stay readable both before
    // and after Close.
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(ProbeVideo(PathOf("limit.avi"))["nb_read_frames"], "3");
    EXPECT_EQ(AviWriter::Close(writer), 0);
    EXPECT_EQ(ProbeVideo(PathOf("limit.avi"))["nb_read_frames"], "3");
}

// A file closed with no frames still carries the stream's format and rate, and decodes to nothing.
TEST_F(AviWriterProbeTest, NoFrames_ClosedFileIsReadable) {
    SKIP_WITHOUT_FFMPEG();
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("empty.avi").c_str(), 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(AviWriter::Close(writer), 0);
    auto probe = ProbeVideo(PathOf("empty.avi"));
    EXPECT_EQ(probe["codec_name"], "rawvideo");
    EXPECT_EQ(probe["width"], "4");
    EXPECT_EQ(probe["r_frame_rate"], "25/1");
    EXPECT_TRUE(DecodeBgr24(PathOf("empty.avi")).empty());
}

} // namespace
