/*
 * Checks the AVI writer's output byte by byte: the header layout, frame chunks and their padding,
 * the idx1 index, and the software-name tag, all read back with the support helpers into a fresh
 * folder for each test. Tests open a writer with OpenRgb24 or OpenWithFormat, or only build one
 * with CreateRgb24 or CreateWithFormat, optionally set a software name or key flag, add frames,
 * then Close it, or Free it when it has no file. Other tests cover how bad sizes, rates and
 * formats are refused with EINVAL, frames past a size limit or 2 GiB with EFBIG, unopenable paths
 * with the open call's errno, and a full device with ENOSPC.
 */
#include "video/avi_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "tests/video/avi_test_support.h"

namespace {

// WriteCompressed writes frames of given sizes, filled with 0xAB, into a 4x4 PNG1 stream, setting
// each frame's key flag before adding it, and returns the closed file's bytes.
class AviWriterTest : public AviFileTest {
protected:
    // Writes frames of the given sizes into a PNG1 stream, key frames as flagged.
    std::vector<uint8_t> WriteCompressed(const std::vector<std::pair<int32_t, bool>>& frames) {
        const BITMAPINFOHEADER format = PngFormat(4, 4);
        AviWriter* writer =
            AviWriter::OpenWithFormat(PathOf("c.avi").c_str(), format.biCompression, &format, 25);
        // EXPECT and an explicit return are used because gtest's ASSERT macros only work in
        // functions that return void.
        EXPECT_NE(writer, nullptr);
        if (writer == nullptr)
            return {};
        for (const auto& [size, key] : frames) {
            const std::vector<uint8_t> data(static_cast<size_t>(size), 0xAB);
            AviWriter::SetKeyFrame(writer, key);
            EXPECT_EQ(AviWriter::AddFrame(writer, data.data(), size), 0);
        }
        EXPECT_EQ(AviWriter::Close(writer), 0);
        return ReadBytes(PathOf("c.avi"));
    }
};

TEST_F(AviWriterTest, AddFrame_UncompressedFrameGivesCompleteLayout) {
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("a.avi").c_str(), 320, 240, 23.98f);
    ASSERT_NE(writer, nullptr);
    // 320 x 240 x 3 bytes is 230400; rows of 960 bytes need no padding.
    const std::vector<uint8_t> frame(230400, 7);
    ASSERT_EQ(AviWriter::AddFrame(writer, frame.data(), 230400), 0);

    // Read before closing: every frame leaves a complete file.
    const std::vector<uint8_t> bytes = ReadBytes(PathOf("a.avi"));
    // The frame data starts at 2060, after the movie LIST header at 2048, then comes its 8-byte
    // chunk header, the data, the idx1 header of 8 bytes and one 16-byte entry.
    ASSERT_EQ(bytes.size(), 2060u + 8 + 230400 + 8 + 16);
    // JUNK at 212 fills the headers up to the movie list: 212 + 8 + 1828 = 2048.
    const std::vector<std::pair<size_t, std::string>> codes = {
        {0, "RIFF"},   {8, "AVI "},   {12, "LIST"},   {20, "hdrl"},   {24, "avih"},
        {88, "LIST"},  {96, "strl"},  {100, "strh"},  {108, "vids"},  {112, "DIB "},
        {164, "strf"}, {212, "JUNK"}, {2048, "LIST"}, {2056, "movi"}, {2060, "00db"}};
    for (const auto& [offset, code] : codes)
        EXPECT_EQ(CodeAt(bytes, offset), code) << "at " << offset;
    // The RIFF size excludes its first 8 bytes; hdrl's size 192 ends it at 20 + 192 = 212; 41701
    // microseconds is 1000000 / 23.98 rounded down; scale 50 and rate 1199 give 23.98 frames per
    // second; 0xFFFFFFFF is the quality -1; offsets 160 and 184 each hold two 16-bit values, 320
    // and 240, then 1 plane and 24 bits; the movie list's 230412 is 4 for "movi", 8 for the chunk
    // header and the frame.
    const std::vector<std::pair<size_t, uint32_t>> numbers = {{4, bytes.size() - 8},
                                                              {16, 192},
                                                              {28, 56},
                                                              {32, 41701},
                                                              {36, 0},
                                                              {44, 0x810},
                                                              {48, 1},
                                                              {52, 0},
                                                              {56, 1},
                                                              {60, 230400},
                                                              {64, 320},
                                                              {68, 240},
                                                              {92, 116},
                                                              {104, 56},
                                                              {128, 50},
                                                              {132, 1199},
                                                              {140, 1},
                                                              {144, 0},
                                                              {148, 0xFFFFFFFF},
                                                              {156, 0},
                                                              {160, 320 | 240u << 16},
                                                              {168, 40},
                                                              {172, 40},
                                                              {176, 320},
                                                              {180, 240},
                                                              {184, 1 | 24u << 16},
                                                              {188, 0},
                                                              {192, 230400},
                                                              {216, 1828},
                                                              {2052, 230412},
                                                              {2064, 230400}};
    for (const auto& [offset, value] : numbers)
        EXPECT_EQ(U32At(bytes, offset), value) << "at " << offset;

    const std::vector<IndexEntry> index = ReadIndex(bytes);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].code, "00db");
    EXPECT_EQ(index[0].flags, 0x10u);
    // Index offsets count from the "movi" code at 2056, so the first chunk at 2060 is offset 4;
    // flag 0x10 marks it as a key frame.
    EXPECT_EQ(index[0].offset, 4u);
    EXPECT_EQ(index[0].size, 230400u);
    EXPECT_EQ(AviWriter::Close(writer), 0);
}

TEST_F(AviWriterTest, AddFrame_UncompressedIndexCountsEveryFrame) {
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("a.avi").c_str(), 3, 2, 10);
    ASSERT_NE(writer, nullptr);
    // 3 pixels make 9 bytes, padded to 12 per row, times 2 rows gives 24.
    const std::vector<uint8_t> frame(24, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AviWriter::AddFrame(writer, frame.data(), 24), 0);
    EXPECT_EQ(AviWriter::GetFrameCount(writer), 3);
    const std::vector<uint8_t> bytes = ReadBytes(PathOf("a.avi"));
    const std::vector<IndexEntry> index = ReadIndex(bytes);
    ASSERT_EQ(index.size(), 3u);
    for (size_t i = 0; i < index.size(); ++i) {
        // Each chunk takes 8 + 24 = 32 bytes, so the offsets are 4, 36 and 68.
        EXPECT_EQ(index[i].offset, 4 + i * 32);
        EXPECT_EQ(CodeAt(bytes, 2056 + index[i].offset), "00db");
    }
    // Both the main header's total frames and the stream's length follow the frame count.
    EXPECT_EQ(U32At(bytes, 48), 3u);
    EXPECT_EQ(U32At(bytes, 140), 3u);
    EXPECT_EQ(AviWriter::Close(writer), 0);
}

TEST_F(AviWriterTest, Create_DerivesBufferSizeAndTimingFromSizeAndRate) {
    struct Case {
        uint32_t width;
        int32_t height;
        float fps;
        uint32_t bufferSize;
        uint32_t microseconds;
    };
    const Case cases[] = {
        {320, 240, 23.98f, 230400, 41701}, {1, 7, 25, 28, 40000}, {5, 3, 0.5f, 48, 2000000}};
    for (const Case& c : cases) {
        AviWriter* writer = AviWriter::CreateRgb24(c.width, c.height, c.fps);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->mainHeader.dwSuggestedBufferSize, c.bufferSize) << c.width;
        EXPECT_EQ(writer->format->biSizeImage, c.bufferSize) << c.width;
        EXPECT_EQ(writer->mainHeader.dwMicroSecPerFrame, c.microseconds) << c.width;
        // The defaults: the file is completed after every frame, the next frame is a key frame,
        // and quality is -1.
        EXPECT_EQ(writer->rewriteEachFrame, 1);
        EXPECT_EQ(writer->nextKeyFrame, 1);
        EXPECT_EQ(writer->quality, -1);
        AviWriter::Free(writer);
    }
}

TEST_F(AviWriterTest, Create_RefusesUnusableArgumentsWithEinval) {
    struct Case {
        const char* what;
        uint32_t width;
        int32_t height;
        float fps;
    };
    // 40000 pixels of 3 bytes make 120000-byte rows, and 40000 of them are 4.8 billion bytes, past
    // 2 GiB for a single frame.
    const Case cases[] = {{"zero width", 0, 10, 25},
                          {"zero height", 10, 0, 25},
                          {"zero rate", 10, 10, 0},
                          {"negative rate", 10, 10, -25},
                          {"rate below one step", 10, 10, 0.01f},
                          {"NaN rate", 10, 10, std::nanf("")},
                          {"infinite rate", 10, 10, INFINITY},
                          {"frame past 2 GiB", 40000, 40000, 25}};
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(AviWriter::CreateRgb24(c.width, c.height, c.fps), nullptr) << c.what;
        EXPECT_EQ(errno, EINVAL) << c.what;
    }

    BITMAPINFOHEADER shortFormat = PngFormat(4, 4);
    // 39 is one byte short of the 40-byte header; 0x80000000 is 2 GiB of claimed format data.
    shortFormat.biSize = 39;
    BITMAPINFOHEADER hugeFormat = PngFormat(4, 4);
    hugeFormat.biSize = 0x80000000u;
    const std::pair<const char*, const BITMAPINFOHEADER*> formats[] = {
        {"no format", nullptr}, {"short format", &shortFormat}, {"huge format", &hugeFormat}};
    for (const auto& [what, format] : formats) {
        errno = 0;
        EXPECT_EQ(AviWriter::CreateWithFormat(0, format, 25), nullptr) << what;
        EXPECT_EQ(errno, EINVAL) << what;
    }
}

TEST_F(AviWriterTest, CreateWithFormat_FillsMissingImageSizeOfUncompressedFormat) {
    BITMAPINFOHEADER format = PngFormat(5, 3);
    format.biCompression = BI_RGB;
    format.biBitCount = 32;
    format.biSizeImage = 0;
    AviWriter* writer = AviWriter::CreateWithFormat(0, &format, 25);
    ASSERT_NE(writer, nullptr);
    // 5 pixels at 32 bits are 20 bytes, already a multiple of 4, times 3 rows gives 60.
    EXPECT_EQ(writer->format->biSizeImage, 60u);
    AviWriter::Free(writer);
}

TEST_F(AviWriterTest, SetSoftwareName_WritesEvenNulTerminatedTag) {
    struct Case {
        std::string name;
        uint32_t tagSize;
        std::string stored;
    };
    const Case cases[] = {
        {"", 8, "Quorvane"}, {"odd", 4, "odd"}, {std::string(300, 'n'), 256, std::string(255, 'n')}};
    for (const Case& c : cases) {
        AviWriter* writer = AviWriter::OpenRgb24(PathOf("n.avi").c_str(), 2, 2, 25);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(AviWriter::SetSoftwareName(writer, c.name.empty() ? nullptr : c.name.c_str()), 0);
        const std::vector<uint8_t> frame(16, 0);
        ASSERT_EQ(AviWriter::AddFrame(writer, frame.data(), 16), 0);
        ASSERT_EQ(AviWriter::Close(writer), 0);

        const std::vector<uint8_t> bytes = ReadBytes(PathOf("n.avi"));
        const uint32_t tag = c.name.empty() ? 10 : c.tagSize;
        // The INFO list sits inside hdrl at 212, adding 8 for its LIST header, 4 for "INFO", 8 for
        // the ISFT header and the tag: 192 + 20 + tag = 212 + tag.
        EXPECT_EQ(U32At(bytes, 16), 212 + tag) << c.stored;
        EXPECT_EQ(CodeAt(bytes, 212), "LIST");
        EXPECT_EQ(U32At(bytes, 216), tag + 12);
        EXPECT_EQ(CodeAt(bytes, 220), "INFO");
        EXPECT_EQ(CodeAt(bytes, 224), "ISFT");
        EXPECT_EQ(U32At(bytes, 228), tag);
        const std::string text(bytes.begin() + 232, bytes.begin() + 232 + tag);
        EXPECT_EQ(text, c.stored + std::string(tag - c.stored.size(), '\0'));
        EXPECT_EQ(CodeAt(bytes, 232 + tag), "JUNK");
        // One index entry read from the default 2048 shows the tag still leaves the movie list in
        // place.
        EXPECT_EQ(ReadIndex(bytes).size(), 1u);
    }
}

TEST_F(AviWriterTest, AddFrame_CompressedIndexFollowsSizesPaddingAndKeyFlags) {
    const std::vector<uint8_t> bytes = WriteCompressed({{1001, true}, {10, false}, {0, true}, {3, true}});
    const std::vector<IndexEntry> index = ReadIndex(bytes);
    ASSERT_EQ(index.size(), 4u);
    // An odd size gets one pad byte: 4 + 8 + 1002 = 1014, 1014 + 8 + 10 = 1032, and the empty
    // frame only adds its 8-byte header to give 1040.
    const uint32_t offsets[] = {4, 1014, 1032, 1040};
    const uint32_t sizes[] = {1001, 10, 0, 3};
    // Flags follow the key flag set before each frame: only the second frame, marked false, lacks
    // 0x10.
    const uint32_t flags[] = {0x10, 0, 0x10, 0x10};
    for (size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].offset, offsets[i]) << i;
        EXPECT_EQ(index[i].size, sizes[i]) << i;
        EXPECT_EQ(index[i].flags, flags[i]) << i;
        EXPECT_EQ(CodeAt(bytes, 2056 + offsets[i]), "00db") << i;
        EXPECT_EQ(U32At(bytes, 2056 + offsets[i] + 4), sizes[i]) << i;
    }
    EXPECT_EQ(bytes[2056 + 4 + 8 + 1001], 0) << "odd frames are padded with a zero byte";
}

TEST_F(AviWriterTest, WriteHeaders_MovesMovieListPastLargeFormat) {
    const std::vector<uint8_t> format = PngFormatWithData(4, 4, 3000);
    AviWriter* writer =
        AviWriter::OpenWithFormat(PathOf("big.avi").c_str(), MakeFourCC('P', 'N', 'G', '1'),
                                  reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), 25);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> frame(5, 1);
    ASSERT_EQ(AviWriter::AddFrame(writer, frame.data(), 5), 0);
    ASSERT_EQ(AviWriter::Close(writer), 0);

    const std::vector<uint8_t> bytes = ReadBytes(PathOf("big.avi"));
    // strf's size field holds the whole 3000 bytes of format given.
    EXPECT_EQ(U32At(bytes, 168), 3000u);
    // With the headers past 2048 the movie list starts at 4096, and chunk offsets count from its
    // "movi" code at 4104.
    const std::vector<IndexEntry> index = ReadIndex(bytes, 4096);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(CodeAt(bytes, 4104 + index[0].offset), "00db");
    // "movi" takes 4, the chunk header 8, and the 5-byte frame is padded to 6.
    EXPECT_EQ(U32At(bytes, 4096 + 4), 4u + 8 + 6);
}

TEST_F(AviWriterTest, Close_WithoutFramesLeavesEmptyCompleteFile) {
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("empty.avi").c_str(), 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(AviWriter::Close(writer), 0);
    const std::vector<uint8_t> bytes = ReadBytes(PathOf("empty.avi"));
    // The movie list holds only its "movi" code, size 4, and the idx1 chunk only its 8-byte
    // header, so the RIFF size is 2068 - 8 = 2060.
    ASSERT_EQ(bytes.size(), 2060u + 8);
    EXPECT_EQ(CodeAt(bytes, 0), "RIFF");
    EXPECT_EQ(U32At(bytes, 4), 2060u);
    EXPECT_EQ(U32At(bytes, 2052), 4u);
    EXPECT_TRUE(ReadIndex(bytes).empty());
}

TEST_F(AviWriterTest, AddFrame_RefusesUncompressedFrameOfAnotherSize) {
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("a.avi").c_str(), 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> frame(64, 0);
    // A 4x4 frame is 48 bytes; a frame one byte short, one byte long or empty gets EINVAL.
    for (int32_t size : {63, 65, 0}) {
        errno = 0;
        EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), size), -1) << size;
        EXPECT_EQ(errno, EINVAL) << size;
    }
    EXPECT_EQ(AviWriter::AddFrame(writer, nullptr, 48), -1);
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), -1), -1);
    // Refusals leave the count at 0 and the writer usable, as the next correct frame is accepted.
    EXPECT_EQ(AviWriter::GetFrameCount(writer), 0);
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), 0);
    EXPECT_EQ(AviWriter::Close(writer), 0);
}

TEST_F(AviWriterTest, AddFrame_RefusesFrameThatWouldPassSizeLimit) {
    AviWriter* writer = AviWriter::OpenRgb24(PathOf("a.avi").c_str(), 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    // Two frames of 48 bytes with their index fill the file to exactly this length.
    writer->maxFileSize = 2060 + 2 * (8 + 48) + 8 + 2 * 16;
    const std::vector<uint8_t> frame(48, 9);
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), 0);
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), 0);
    errno = 0;
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), -1);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(AviWriter::GetFrameCount(writer), 2);

    const std::vector<uint8_t> bytes = ReadBytes(PathOf("a.avi"));
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), writer->maxFileSize);
    EXPECT_EQ(ReadIndex(bytes).size(), 2u);
    EXPECT_EQ(AviWriter::Close(writer), 0);
    // Close after the refused frame leaves the file byte for byte as it was, since each frame
    // already completed it.
    EXPECT_EQ(ReadBytes(PathOf("a.avi")), bytes);
}

TEST_F(AviWriterTest, AddFrame_RefusesFramePastTwoGigabytes) {
    // With the headers and the first frame before it, this frame alone passes 2^31 - 1 bytes.
    const size_t size = 0x7FFFFFF0;
    // Untouched pages of an anonymous mapping cost no memory.
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(data, MAP_FAILED);
    const BITMAPINFOHEADER format = PngFormat(4, 4);
    AviWriter* writer = AviWriter::OpenWithFormat(PathOf("c.avi").c_str(), format.biCompression, &format, 25);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> frame(10, 1);
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 10), 0);
    errno = 0;
    // With 2060 bytes of headers, 18 for the first chunk and 8 for this chunk's header, 0x7FFFFFF0
    // bytes go past 2^31 - 1.
    EXPECT_EQ(AviWriter::AddFrame(writer, data, static_cast<int32_t>(size)), -1);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(AviWriter::Close(writer), 0);
    munmap(data, size);
    // The first frame survives the refusal and the index still lists it after Close.
    EXPECT_EQ(ReadIndex(ReadBytes(PathOf("c.avi"))).size(), 1u);
}

TEST_F(AviWriterTest, Open_ReportsUnopenableFileThroughErrno) {
    const BITMAPINFOHEADER format = PngFormat(4, 4);
    errno = 0;
    // The open call's errno is passed on: ENOENT for a missing folder, EISDIR for a folder's path.
    EXPECT_EQ(AviWriter::OpenRgb24(PathOf("missing/a.avi").c_str(), 4, 4, 25), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(AviWriter::OpenWithFormat(dir_.string().c_str(), format.biCompression, &format, 25), nullptr);
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_EQ(AviWriter::OpenRgb24(PathOf("a.avi").c_str(), 0, 4, 25), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A bad width is refused before any file is created.
    EXPECT_FALSE(std::filesystem::exists(PathOf("a.avi")));
}

// File names are bytes: UTF-8 or not, the file gets exactly the name given.
TEST_F(AviWriterTest, Open_TakesTheFileNameBytesAsGiven) {
    // The names are raw bytes, some of them not valid UTF-8; the check looks them up through the
    // same bytes.
    for (const std::string name :
         {"\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80-\xF0\x9F\x8E\xA5.avi", "latin1-\xE9t\xE9.avi", "\xFF\xFE.avi"}) {
        AviWriter* writer = AviWriter::OpenRgb24(PathOf(name).c_str(), 4, 4, 25);
        ASSERT_NE(writer, nullptr) << name;
        EXPECT_EQ(AviWriter::Close(writer), 0);
        EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
    }
}

TEST_F(AviWriterTest, FullDisk_FailsFrameAndClose) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::vector<uint8_t> frame(48, 0);

    // Writes to /dev/full fail with ENOSPC, so with the default completion after every frame
    // AddFrame fails at once and Close fails as well.
    AviWriter* writer = AviWriter::OpenRgb24("/dev/full", 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    errno = 0;
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), -1);
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_EQ(AviWriter::Close(writer), -1);
    EXPECT_EQ(errno, ENOSPC);

    // Without a completion per frame the failure shows only when the file is closed.
    writer = AviWriter::OpenRgb24("/dev/full", 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    // With completion per frame off, AddFrame returns 0 and the write failure appears only at
    // Close.
    writer->rewriteEachFrame = 0;
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 48), 0);
    errno = 0;
    EXPECT_EQ(AviWriter::Close(writer), -1);
    EXPECT_EQ(errno, ENOSPC);

    writer = AviWriter::OpenRgb24("/dev/full", 4, 4, 25);
    ASSERT_NE(writer, nullptr);
    // With no frames at all, Close still fails, as it has the file to write.
    EXPECT_EQ(AviWriter::Close(writer), -1);
}

TEST_F(AviWriterTest, AddFrame_LargeFrameOnFullDiskFailsAtOnce) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    AviWriter* writer = AviWriter::OpenRgb24("/dev/full", 320, 240, 25);
    ASSERT_NE(writer, nullptr);
    const std::vector<uint8_t> frame(230400, 0);
    errno = 0;
    // A 230400-byte frame fails at AddFrame and is not counted.
    EXPECT_EQ(AviWriter::AddFrame(writer, frame.data(), 230400), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(AviWriter::GetFrameCount(writer), 0);
    EXPECT_EQ(AviWriter::Close(writer), -1);
}

} // namespace
