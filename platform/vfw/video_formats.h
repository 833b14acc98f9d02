#ifndef QV_PLATFORM_VFW_VIDEO_FORMATS_H
#define QV_PLATFORM_VFW_VIDEO_FORMATS_H

// The plain records that video files and video codecs exchange: four-character codes, the bitmap
// header that describes a frame format, and the main header of an AVI file. They are stored in files
// byte for byte, so their layout is fixed and little-endian.

#include <bit>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little, "video records are written as they lie in memory");

using FOURCC = uint32_t;

constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}

// The four characters of a code, as they lie in a file.
inline std::string FourCCText(FOURCC code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>(code >> (8 * i) & 0xFF);
    return text;
}

// Code of a stream whose frames are stored as they are.
constexpr FOURCC kUncompressedCode = MakeFourCC('D', 'I', 'B', ' ');

// Quality of a stream and of the codec that writes it: 0 to 10000, or -1 for the codec's default.
constexpr int32_t kMaxQuality = 10000;
constexpr int32_t kDefaultQuality = -1;

// biCompression of uncompressed RGB frames.
constexpr uint32_t BI_RGB = 0;

struct BITMAPINFOHEADER {
    uint32_t biSize; // bytes of this header plus any format data that follows it
    int32_t biWidth;
    int32_t biHeight; // positive: rows bottom-up; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression; // BI_RGB or the codec's four-character code
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Bits of MainAVIHeader::dwFlags.
constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIF_TRUSTCKTYPE = 0x800;

// Index entry flag of a frame that decodes on its own.
constexpr uint32_t AVIIF_KEYFRAME = 0x10;

struct MainAVIHeader {
    uint32_t dwMicroSecPerFrame;
    uint32_t dwMaxBytesPerSec;
    uint32_t dwPaddingGranularity;
    uint32_t dwFlags;
    uint32_t dwTotalFrames;
    uint32_t dwInitialFrames;
    uint32_t dwStreams;
    uint32_t dwSuggestedBufferSize;
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint32_t dwReserved[4];
};
static_assert(sizeof(MainAVIHeader) == 56);

#endif
