#ifndef QV_TESTS_VIDEO_AVI_TEST_SUPPORT_H
#define QV_TESTS_VIDEO_AVI_TEST_SUPPORT_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vfw/video_formats.h"

// A fresh folder for the files of one test, removed afterwards.
class AviFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset);
std::string CodeAt(const std::vector<uint8_t>& bytes, size_t offset);

// One idx1 entry as a reader sees it.
struct IndexEntry {
    std::string code;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

// Reads the idx1 chunk that follows the movie list, checking that the list starts at moviList.
std::vector<IndexEntry> ReadIndex(const std::vector<uint8_t>& bytes, size_t moviList = 2048);

// Runs a shell command and returns what it printed on its standard output.
std::string RunCommand(const std::string& command);
bool HaveFfmpegTools();

// The first video stream as ffprobe sees it, frames counted by decoding them.
std::map<std::string, std::string> ProbeVideo(const std::string& path);

// All frames decoded to top-down BGR rows without padding.
std::vector<uint8_t> DecodeBgr24(const std::string& path);

// A PNG image of bottom-up BGR rows padded to 32 bits, encoded by ffmpeg.
std::vector<uint8_t> EncodePng(const std::string& folder, const std::vector<uint8_t>& dib, int width,
                               int height);

// Bottom-up 24-bit rows padded to 32 bits, each pixel from its frame, column and row.
std::vector<uint8_t> MakeDib(int width, int height, int frame);

// The top-down rows without padding that a decoder gives for MakeDib.
std::vector<uint8_t> DibToTopDown(const std::vector<uint8_t>& dib, int width, int height);

BITMAPINFOHEADER PngFormat(int width, int height);

// PngFormat followed by zeroed format data up to the given size.
std::vector<uint8_t> PngFormatWithData(int width, int height, uint32_t size);

#define SKIP_WITHOUT_FFMPEG()                                                                                \
    do {                                                                                                     \
        if (!HaveFfmpegTools())                                                                              \
            GTEST_SKIP() << "ffprobe and ffmpeg are not installed";                                          \
    } while (0)

#endif
