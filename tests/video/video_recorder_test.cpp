/*
 * Tests VideoRecorder writing AVI files through the AviFileTest fixture, which supplies file paths
 * and readers for the bytes, index and decoded frames. A recording is opened with a size and a
 * CodecChoice, takes frames through AddFrame, and is finished by Close. The recorder keeps its own
 * copy of the codec choice, converts frames of another depth or padding to its layout, and lets
 * the first frame of another size set the size. Failures leave an error text in lastError: errno
 * texts for file errors and fixed messages for refused frames or codecs. Tests that probe or
 * decode with ffmpeg skip without it.
 */
#include "video/video_recorder.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/video/avi_test_support.h"
#include "video/codec_choice.h"

namespace {

constexpr FOURCC kPng = MakeFourCC('P', 'N', 'G', '1');

using VideoRecorderTest = AviFileTest;

// A default CodecChoice records uncompressed frames, shown by the "DIB " code it writes.
const CodecChoice kUncompressed;

TEST_F(VideoRecorderTest, Construction_HasDefaults) {
    VideoRecorder recorder;
    EXPECT_FLOAT_EQ(recorder.fps, 23.98f);
    EXPECT_EQ(recorder.writer, nullptr);
    EXPECT_EQ(recorder.lastError, nullptr);
    EXPECT_EQ(recorder.GetFrameCount(), 0);
    EXPECT_FALSE(recorder.IsCompressing());
}

TEST_F(VideoRecorderTest, Uncompressed_WritesWholeFramesUnderDib) {
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.Open(PathOf("u.avi").c_str(), 320, 240, kUncompressed));
    EXPECT_FALSE(recorder.IsCompressing());
    // 320 x 240 x 3 = 230400 bytes; rows of 960 bytes need no padding.
    EXPECT_EQ(recorder.frameSize, 230400);
    const std::vector<uint8_t> frame(230400, 9);
    ASSERT_TRUE(recorder.AddFrame(frame.data()));
    ASSERT_TRUE(recorder.AddFrame(frame.data()));
    EXPECT_EQ(recorder.GetFrameCount(), 2);
    EXPECT_TRUE(recorder.Close());
    // A second Close on a closed recorder still succeeds.
    EXPECT_TRUE(recorder.Close());

    const std::vector<uint8_t> bytes = ReadBytes(PathOf("u.avi"));
    // The stream's compression code sits at byte 112 of the file.
    EXPECT_EQ(CodeAt(bytes, 112), "DIB ");
    const std::vector<IndexEntry> index = ReadIndex(bytes);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[1].size, 230400u);
}

TEST_F(VideoRecorderTest, Compressed_KeepsTheChoiceItWasOpenedWith) {
    CodecChoice choice = CodecChoice::Of(*FindInstalledCodec(kPng));
    choice.settings = {5, 1};
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.Open(PathOf("c.avi").c_str(), 16, 8, choice)) << recorder.lastError;
    EXPECT_TRUE(recorder.IsCompressing());

    // The options page may change the program's choice during a recording.
    choice = CodecChoice{};
    const std::vector<uint8_t> dib = MakeDib(16, 8, 0);
    EXPECT_TRUE(recorder.AddFrame(dib.data())) << recorder.lastError;
    EXPECT_TRUE(recorder.Close());
    EXPECT_FALSE(recorder.IsCompressing());
    const std::vector<uint8_t> bytes = ReadBytes(PathOf("c.avi"));
    EXPECT_EQ(CodeAt(bytes, 112), "PNG1");
    ASSERT_EQ(ReadIndex(bytes).size(), 1u);

    // The codec's own settings reach its encoder: no prediction and no deflate give other bytes.
    choice = CodecChoice::Of(*FindInstalledCodec(kPng));
    choice.settings = {0, 0};
    ASSERT_TRUE(recorder.Open(PathOf("plain.avi").c_str(), 16, 8, choice));
    EXPECT_TRUE(recorder.AddFrame(dib.data())) << recorder.lastError;
    EXPECT_TRUE(recorder.Close());
    // With settings {0, 0} the same frame compresses to a different size than with {5, 1}.
    EXPECT_NE(ReadIndex(ReadBytes(PathOf("plain.avi")))[0].size, ReadIndex(bytes)[0].size);
}

TEST_F(VideoRecorderTest, FirstFrameSetsTheSize_LaterFramesOfOtherSizeAreRefused) {
    SKIP_WITHOUT_FFMPEG();
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.Open(PathOf("s.avi").c_str(), 16, 8, DefaultCodecChoice()));
    // A screen_size statement changed the size after the recording was opened.
    const std::vector<uint8_t> big(64 * 48 * 4, 1);
    // Arguments are pixels, width, height, bits per pixel and stride in bytes; this first 64 x 48
    // frame sets the recording's size over the 16 x 8 it was opened with.
    ASSERT_TRUE(recorder.AddFrame(big.data(), 64, 48, 32, 64 * 4)) << recorder.lastError;
    const std::vector<uint8_t> small(16 * 8 * 4, 1);
    EXPECT_FALSE(recorder.AddFrame(small.data(), 16, 8, 32, 16 * 4));
    EXPECT_STREQ(recorder.lastError, "frame is 16 x 8 pixels, the recording 64 x 48");
    EXPECT_FALSE(recorder.AddFrame(big.data(), 64, 48, 16, 128));
    EXPECT_STREQ(recorder.lastError, "frames of 16 bits per pixel cannot be recorded");
    // Only the first frame counts; the refused ones are not written.
    EXPECT_EQ(recorder.GetFrameCount(), 1);
    ASSERT_TRUE(recorder.Close());

    const std::map<std::string, std::string> probe = ProbeVideo(PathOf("s.avi"));
    EXPECT_EQ(probe.at("width"), "64");
    EXPECT_EQ(probe.at("height"), "48");
    EXPECT_EQ(probe.at("nb_read_frames"), "1");
}

TEST_F(VideoRecorderTest, FrameOfOtherDepthOrPadding_IsConverted) {
    SKIP_WITHOUT_FFMPEG();
    const int width = 5, height = 3;
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.Open(PathOf("d.avi").c_str(), width, height, kUncompressed));
    // A half-transparent background gives 32-bit pixels: alpha is dropped.
    const std::vector<uint8_t> dib = MakeDib(width, height, 2);
    // 5 pixels of 3 bytes make 15-byte rows, padded in the DIB to 16, hence y * 16; the BGRA copy
    // keeps the DIB's row order with alpha 0x80.
    std::vector<uint8_t> bgra(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::memcpy(&bgra[static_cast<size_t>((y * width + x) * 4)],
                        &dib[static_cast<size_t>(y * 16 + x * 3)], 3);
            bgra[static_cast<size_t>((y * width + x) * 4 + 3)] = 0x80;
        }
    ASSERT_TRUE(recorder.AddFrame(bgra.data(), width, height, 32, width * 4)) << recorder.lastError;
    // Unpadded 24-bit rows.
    const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
    std::vector<uint8_t> bottomUp;
    // Reverses the top-down rows into bottom-up order with a 15-byte stride, which is not a
    // multiple of four, so the recorder must pad it.
    for (int y = height - 1; y >= 0; --y)
        bottomUp.insert(bottomUp.end(), rows.begin() + y * width * 3, rows.begin() + (y + 1) * width * 3);
    ASSERT_TRUE(recorder.AddFrame(bottomUp.data(), width, height, 24, width * 3)) << recorder.lastError;
    ASSERT_TRUE(recorder.Close());

    // Both frames must decode to the same rows.
    std::vector<uint8_t> expected = rows;
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(DecodeBgr24(PathOf("d.avi")), expected);
}

TEST_F(VideoRecorderTest, OpenFailures_GiveTheirErrorTexts) {
    VideoRecorder recorder;
    // A file in a missing folder fails with the ENOENT text.
    EXPECT_FALSE(recorder.Open(PathOf("missing/x.avi").c_str(), 16, 8, kUncompressed));
    EXPECT_STREQ(recorder.lastError, std::strerror(ENOENT));

    BITMAPINFOHEADER large;
    InitRgb24Header(&large, 16, 8);
    // A header claiming 44 bytes instead of 40 is refused with EINVAL in errno.
    large.biSize = 44;
    errno = 0;
    EXPECT_FALSE(recorder.OpenWithFormat(PathOf("x.avi").c_str(), &large, kUncompressed));
    EXPECT_EQ(errno, EINVAL);

    // After the failed opens there is no file, so frames are refused with that message.
    EXPECT_FALSE(recorder.AddFrame(nullptr));
    EXPECT_STREQ(recorder.lastError, "no AVI file is open");
}

TEST_F(VideoRecorderTest, CodecRefusingTheFormatOrMissing_FailsToOpen) {
    VideoRecorder recorder;
    BITMAPINFOHEADER format;
    InitRgb24Header(&format, 16, 8);
    // The default codec refuses 16-bit input, so opening fails before any file is left
    // compressing.
    format.biBitCount = 16;
    EXPECT_FALSE(recorder.OpenWithFormat(PathOf("x.avi").c_str(), &format, DefaultCodecChoice()));
    EXPECT_STREQ(recorder.lastError, "couldn't get format from codec");
    EXPECT_FALSE(recorder.IsCompressing());

    CodecChoice missing;
    // A code for a codec that is not installed fails the same way and leaves no writer.
    missing.code = MakeFourCC('X', 'V', 'I', 'D');
    EXPECT_FALSE(recorder.Open(PathOf("x.avi").c_str(), 16, 8, missing));
    EXPECT_STREQ(recorder.lastError, "couldn't get format from codec");
    EXPECT_EQ(recorder.writer, nullptr);
}

TEST_F(VideoRecorderTest, FileSizeLimit_StopsWithErrorAndLeavesPlayableFile) {
    SKIP_WITHOUT_FFMPEG();
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.Open(PathOf("l.avi").c_str(), 16, 8, kUncompressed));
    // Room for two frames of 392 bytes with the index: the third would pass the limit.
    recorder.writer->maxFileSize = 2060 + 2 * (8 + 384) + 8 + 3 * 16;
    const std::vector<uint8_t> frame(384, 3);
    ASSERT_TRUE(recorder.AddFrame(frame.data()));
    ASSERT_TRUE(recorder.AddFrame(frame.data()));
    EXPECT_FALSE(recorder.AddFrame(frame.data()));
    // The third frame is refused with the EFBIG text, yet Close still succeeds and the file plays
    // its two frames.
    EXPECT_STREQ(recorder.lastError, std::strerror(EFBIG));
    EXPECT_TRUE(recorder.Close());
    EXPECT_EQ(ProbeVideo(PathOf("l.avi"))["nb_read_frames"], "2");
}

TEST_F(VideoRecorderTest, FullDisk_IsReported) {
    VideoRecorder recorder;
    // Every write to /dev/full fails with ENOSPC, both on the frame and on Close, which keeps that
    // error.
    if (!recorder.Open("/dev/full", 16, 8, kUncompressed))
        GTEST_SKIP() << "no /dev/full";
    const std::vector<uint8_t> frame(384, 3);
    EXPECT_FALSE(recorder.AddFrame(frame.data()));
    EXPECT_STREQ(recorder.lastError, std::strerror(ENOSPC));
    EXPECT_FALSE(recorder.Close());
    EXPECT_STREQ(recorder.lastError, std::strerror(ENOSPC));
}

} // namespace
