// Every installed compressor records through VideoRecorder into an AVI file that ffprobe and ffmpeg
// read back: right codec, frame count after every frame, upright pixels (exact for lossless ones).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vfw/codec_table.h"
#include "tests/video/avi_test_support.h"
#include "video/codec_choice.h"
#include "video/video_recorder.h"

namespace {

// A codec under test: its tag as written into the AVI, the codec_name ffprobe reports for it, and
// whether its decoded pixels must match exactly.
struct CodecCase {
    const char* fourcc;
    const char* probedName;
    bool lossless;
};

// Names each instance after its four-character tag.
std::string PrintCase(const testing::TestParamInfo<CodecCase>& info) {
    return info.param.fourcc;
}

// Reads exactly the first four characters of text.
FOURCC Code(const char* text) {
    return MakeFourCC(text[0], text[1], text[2], text[3]);
}

// The codec with the rates and quality asked for, as the options page would store it.
CodecChoice Choose(const char* fourcc, int32_t keyRate = 0, int32_t quality = kDefaultQuality,
                   int32_t dataRate = 0) {
    // Dereferences the lookup directly, so the codec must be installed; the fixture's SetUp skips
    // the test otherwise.
    CodecChoice choice = CodecChoice::Of(*FindInstalledCodec(Code(fourcc)));
    choice.keyRate = keyRate;
    choice.quality = quality;
    choice.dataRate = dataRate;
    return choice;
}

// Mean absolute byte difference. A size mismatch or empty input returns 1e9, so a caller's small
// bound fails instead of comparing mismatched buffers.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

// A smooth picture, which lossy codecs keep close; MakeDib's sharp patterns are for lossless ones.
std::vector<uint8_t> SmoothDib(int width, int height, int frame) {
    // Rounds the row length up to a multiple of four: 64 pixels give 192 bytes, 5 pixels give 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(static_cast<size_t>(stride * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &dib[static_cast<size_t>(y * stride + x * 3)];
            // Bytes are blue, green and red. With width 64 and frame at most 2, blue peaks at
            // 40+126+2=168, so no channel wraps.
            pixel[0] = static_cast<uint8_t>(40 + 2 * x + frame);
            pixel[1] = static_cast<uint8_t>(60 + 3 * y);
            // Brighter at the bottom of the bitmap, which is its first row: shows a flipped image.
            pixel[2] = static_cast<uint8_t>(200 - 2 * y);
        }
    return dib;
}

// Skipping in SetUp stops the test body from running when libavcodec lacks the encoder, which
// keeps Choose from dereferencing a null lookup.
class CodecRecordingTest : public AviFileTest, public testing::WithParamInterface<CodecCase> {
protected:
    void SetUp() override {
        AviFileTest::SetUp();
        if (FindInstalledCodec(Code(GetParam().fourcc)) == nullptr)
            GTEST_SKIP() << "libavcodec has no encoder for " << GetParam().fourcc;
    }
};

TEST_P(CodecRecordingTest, Recording_ReadsBackAsSameFramesAfterEveryFrame) {
    SKIP_WITHOUT_FFMPEG();
    const CodecCase& codec = GetParam();
    const int width = 64, height = 48, frames = 3;
    VideoRecorder recorder;
    recorder.fps = 25;
    // Choose keeps the codec's own settings and sets key rate 0 and the default quality.
    ASSERT_TRUE(recorder.Open(PathOf("v.avi").c_str(), width, height, Choose(codec.fourcc)))
        << recorder.lastError;
    recorder.SetSoftwareName();

    std::vector<uint8_t> expected;
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t> dib =
            codec.lossless ? MakeDib(width, height, i) : SmoothDib(width, height, i);
        ASSERT_TRUE(recorder.AddFrame(dib.data())) << recorder.lastError;
        // The frames are gathered one after another in the same form as DecodeBgr24 returns the
        // whole file, so a single comparison checks every frame.
        const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
        expected.insert(expected.end(), rows.begin(), rows.end());

        // The probe runs while the recorder is still open, so the file has to read back as a valid
        // AVI with the right frame count after each AddFrame, not only after Close.
        auto probe = ProbeVideo(PathOf("v.avi"));
        EXPECT_EQ(probe["codec_name"], codec.probedName);
        EXPECT_EQ(probe["codec_tag_string"], codec.fourcc);
        EXPECT_EQ(probe["width"], "64");
        EXPECT_EQ(probe["height"], "48");
        EXPECT_EQ(probe["r_frame_rate"], "25/1");
        EXPECT_EQ(probe["nb_frames"], std::to_string(i + 1));
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(i + 1));
    }
    EXPECT_EQ(recorder.GetFrameCount(), frames);
    ASSERT_TRUE(recorder.Close());

    const std::vector<uint8_t> decoded = DecodeBgr24(PathOf("v.avi"));
    if (codec.lossless)
        EXPECT_EQ(decoded, expected);
    else
        EXPECT_LT(MeanDifference(decoded, expected), 3.0);
}

TEST_P(CodecRecordingTest, OddSizeAndRowPadding_AreTakenOrRefusedCleanly) {
    SKIP_WITHOUT_FFMPEG();
    const CodecCase& codec = GetParam();
    // Five pixels make rows of 15 bytes padded to 16.
    const int width = 5, height = 3;
    VideoRecorder recorder;
    if (!recorder.Open(PathOf("odd.avi").c_str(), width, height, Choose(codec.fourcc))) {
        // Only the 4:2:0 codecs may refuse odd sizes, and then they say so.
        EXPECT_FALSE(codec.lossless);
        EXPECT_STREQ(recorder.lastError, "couldn't get format from codec");
        return;
    }
    const std::vector<uint8_t> dib = MakeDib(width, height, 1);
    ASSERT_TRUE(recorder.AddFrame(dib.data())) << recorder.lastError;
    ASSERT_TRUE(recorder.Close());
    const std::vector<uint8_t> decoded = DecodeBgr24(PathOf("odd.avi"));
    if (codec.lossless)
        EXPECT_EQ(decoded, DibToTopDown(dib, width, height));
    else
        EXPECT_EQ(decoded.size(), static_cast<size_t>(width * height * 3));
}

// Each entry pairs a tag with ffprobe's name for it; the first four are the lossless ones.
INSTANTIATE_TEST_SUITE_P(Codecs, CodecRecordingTest,
                         testing::Values(CodecCase{"PNG1", "png", true}, CodecCase{"HFYU", "huffyuv", true},
                                         CodecCase{"ZLIB", "zlib", true}, CodecCase{"FFV1", "ffv1", true},
                                         CodecCase{"MJPG", "mjpeg", false}, CodecCase{"FMP4", "mpeg4", false},
                                         CodecCase{"H264", "h264", false}),
                         PrintCase);

using AlphaRecordingTest = CodecRecordingTest;

TEST_P(AlphaRecordingTest, ThirtyTwoBitFrames_KeepTheirAlpha) {
    SKIP_WITHOUT_FFMPEG();
    const int width = 6, height = 4;
    BITMAPINFOHEADER format;
    // The 24-bit header is reused, with the bit count and image size changed to 6×4 pixels of 4
    // bytes, which is 96.
    InitRgb24Header(&format, width, height);
    format.biBitCount = 32;
    format.biSizeImage = width * height * 4;
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.OpenWithFormat(PathOf("a.avi").c_str(), &format, Choose(GetParam().fourcc)))
        << recorder.lastError;
    std::vector<uint8_t> bgra(format.biSizeImage);
    // Multiplying by 37 and keeping the low byte gives varied values in every channel, alpha
    // included.
    for (size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_TRUE(recorder.AddFrame(bgra.data())) << recorder.lastError;
    ASSERT_TRUE(recorder.Close());

    std::vector<uint8_t> expected;
    // Reverses the row order of the stored frame; 32-bit rows are 24 bytes, already a multiple of
    // four, so no padding needs removing.
    for (int y = height - 1; y >= 0; --y)
        expected.insert(expected.end(), bgra.begin() + y * width * 4, bgra.begin() + (y + 1) * width * 4);
    const std::string decoded =
        RunCommand("ffmpeg -v error -i '" + PathOf("a.avi") + "' -f rawvideo -pix_fmt bgra -");
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end()), expected);
}

// Only these three codecs are expected to keep a fourth channel.
INSTANTIATE_TEST_SUITE_P(Codecs, AlphaRecordingTest,
                         testing::Values(CodecCase{"PNG1", "png", true}, CodecCase{"HFYU", "huffyuv", true},
                                         CodecCase{"FFV1", "ffv1", true}),
                         PrintCase);

using CodecOptionsTest = CodecRecordingTest;

// Fine detail that barely moves: lossy codecs spend bits on it by quality, and no frame looks like
// a change of scene.
std::vector<uint8_t> TexturedDib(int width, int height, int frame) {
    // Same four-byte row rounding as SmoothDib.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(static_cast<size_t>(stride * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^
                                      (static_cast<uint32_t>(y) * 19349663u) ^
                                      (static_cast<uint32_t>(c) * 83492791u);
                // The hash modulo 200 plus a frame number below six stays under 256, and the
                // pattern changes only by that small offset from frame to frame.
                dib[static_cast<size_t>(y * stride + x * 3 + c)] = static_cast<uint8_t>(hash % 200 + frame);
            }
    return dib;
}

// Records six frames and returns the key-frame flags of the index and the total size of the frames.
std::pair<std::vector<bool>, size_t> RecordSix(const std::string& path, const CodecChoice& codec) {
    VideoRecorder recorder;
    EXPECT_TRUE(recorder.Open(path.c_str(), 64, 48, codec));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(recorder.AddFrame(TexturedDib(64, 48, i).data())) << recorder.lastError;
    EXPECT_TRUE(recorder.Close());
    std::vector<bool> keys;
    size_t total = 0;
    for (const IndexEntry& entry : ReadIndex(ReadBytes(path))) {
        // A frame counts as a key frame only when its index flags equal AVIIF_KEYFRAME exactly.
        keys.push_back(entry.flags == AVIIF_KEYFRAME);
        total += entry.size;
    }
    return {keys, total};
}

// No ffmpeg skip is needed here, because the results come only from the AVI index that ReadIndex
// parses.
TEST_P(CodecOptionsTest, KeyRateAndQuality_ReachTheEncoder) {
    const CodecCase& codec = GetParam();
    // Key rate 2 with quality 0 gives the smallest lossy output.
    const auto [keys, lowQualityBytes] = RecordSix(PathOf("low.avi"), Choose(codec.fourcc, 2, 0));
    ASSERT_EQ(keys.size(), 6u);
    const std::vector<bool> everyOther = {true, false, true, false, true, false};
    const std::vector<bool> all(6, true);
    const CodecDescriptor* descriptor = FindInstalledCodec(Code(codec.fourcc));
    // Codecs with inter frames must put a key frame on every second frame; the others make every
    // frame a key frame.
    EXPECT_EQ(keys, descriptor->interFrames ? everyOther : all);

    const size_t highQualityBytes =
        RecordSix(PathOf("high.avi"), Choose(codec.fourcc, 2, kMaxQuality)).second;
    // Lossless codecs ignore quality, so both recordings must be exactly the same size, while
    // lossy ones must grow by more than half at the top quality.
    if (codec.lossless)
        EXPECT_EQ(highQualityBytes, lowQualityBytes);
    else
        EXPECT_GT(highQualityBytes, lowQualityBytes * 3 / 2);
}

// Bytes per frame over 20 frames of noise recorded at the given data rate.
size_t BytesPerFrame(const std::string& path, const char* fourcc, int32_t dataRate) {
    VideoRecorder recorder;
    // Key rate 0 and the default quality leave the data rate as the only setting that changes
    // between calls.
    EXPECT_TRUE(recorder.Open(path.c_str(), 160, 120, Choose(fourcc, 0, kDefaultQuality, dataRate)));
    // The buffer is sized from the recorder's frameSize after Open, so it matches whatever frame
    // layout Open settled on.
    std::vector<uint8_t> bits(static_cast<size_t>(recorder.frameSize));
    for (int frame = 0; frame < 20; ++frame) {
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<uint8_t>(i * 7919 % 251 + static_cast<size_t>(frame));
        EXPECT_TRUE(recorder.AddFrame(bits.data())) << recorder.lastError;
    }
    EXPECT_TRUE(recorder.Close());
    size_t total = 0;
    for (const IndexEntry& entry : ReadIndex(ReadBytes(path)))
        total += entry.size;
    // Integer division, so the average per frame is rounded down.
    return total / 20;
}

using DataRateTest = CodecRecordingTest;

TEST_P(DataRateTest, DataRate_SteersTheRateControlledCodecs) {
    const CodecCase& codec = GetParam();
    // Asserts first that the codec claims to use the data rate, so a wrong instantiation fails
    // here instead of in the size comparison.
    ASSERT_TRUE(FindInstalledCodec(Code(codec.fourcc))->usesDataRate);
    const size_t slow = BytesPerFrame(PathOf("slow.avi"), codec.fourcc, 10);
    const size_t fast = BytesPerFrame(PathOf("fast.avi"), codec.fourcc, 2000);
    // Requested data rate 10 against 2000: the slow file must use less than a third of the fast
    // file's bytes per frame.
    EXPECT_LT(slow * 3, fast);
}

// ZLIB and HFYU are left out of these options checks.
INSTANTIATE_TEST_SUITE_P(Codecs, CodecOptionsTest,
                         testing::Values(CodecCase{"FFV1", "ffv1", true}, CodecCase{"PNG1", "png", true},
                                         CodecCase{"MJPG", "mjpeg", false}, CodecCase{"FMP4", "mpeg4", false},
                                         CodecCase{"H264", "h264", false}),
                         PrintCase);

// Only codecs whose descriptor sets usesDataRate belong in this list, or the ASSERT in the test
// fails.
INSTANTIATE_TEST_SUITE_P(Codecs, DataRateTest,
                         testing::Values(CodecCase{"FMP4", "mpeg4", false}, CodecCase{"H264", "h264", false}),
                         PrintCase);

} // namespace
