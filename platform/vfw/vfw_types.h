#ifndef QV_PLATFORM_VFW_VFW_TYPES_H
#define QV_PLATFORM_VFW_VFW_TYPES_H

// The plain records that video files and video codecs exchange: four-character codes, the bitmap
// header that describes a frame format, and the main header of an AVI file. They are stored in files
// byte for byte, so their layout is fixed and little-endian.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "video records are written as they lie in memory");

using FOURCC = uint32_t;

constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}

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

// A compressor opened by ICOpen; its record lives inside the compression manager.
struct IcCompressor;
using HIC = IcCompressor*;

// Type of the video compressors.
constexpr FOURCC ICTYPE_VIDEO = MakeFourCC('v', 'i', 'd', 'c');

// Modes of ICOpen.
constexpr uint32_t ICMODE_COMPRESS = 1;
constexpr uint32_t ICMODE_DECOMPRESS = 2;
constexpr uint32_t ICMODE_QUERY = 4;

// Results of the compressor calls: 0 or a negative error.
constexpr int32_t ICERR_OK = 0;
constexpr int32_t ICERR_UNSUPPORTED = -1;
constexpr int32_t ICERR_BADFORMAT = -2;
constexpr int32_t ICERR_MEMORY = -3;
constexpr int32_t ICERR_INTERNAL = -4;
constexpr int32_t ICERR_BADPARAM = -6;
constexpr int32_t ICERR_BADSIZE = -7;
constexpr int32_t ICERR_BADHANDLE = -8;
constexpr int32_t ICERR_ERROR = -100;
constexpr int32_t ICERR_CANCEL = -400;

// Bits of ICINFO::dwFlags: what a compressor makes of the quality and key-frame settings.
constexpr uint32_t VIDCF_QUALITY = 0x0001;
constexpr uint32_t VIDCF_TEMPORAL = 0x0004;

// Flag of ICCompressFrame: the frame must decode on its own.
constexpr uint32_t ICCOMPRESS_KEYFRAME = 0x0001;

struct ICINFO {
    uint32_t dwSize;
    FOURCC fccType;
    FOURCC fccHandler;
    uint32_t dwFlags;
    uint32_t dwVersion;
    uint32_t dwVersionICM;
    wchar_t szName[16];
    wchar_t szDescription[128];
    wchar_t szDriver[128];
};

// Bit of COMPVARS::dwFlags: the record holds a choice of compressor.
constexpr uint32_t ICMF_COMPVARS_VALID = 0x0001;

// The compression settings of one stream and, between ICSeqCompressFrameStart and
// ICSeqCompressFrameEnd, the state of its compression sequence.
struct COMPVARS {
    int32_t cbSize; // sizeof(COMPVARS)
    uint32_t dwFlags;
    HIC hic; // owned by whoever owns the record; ICCompressorFree closes it
    FOURCC fccType;
    FOURCC fccHandler;         // 0 or "DIB " for uncompressed
    BITMAPINFOHEADER* lpbiIn;  // set by ICSeqCompressFrameStart, freed by ICSeqCompressFrameEnd
    BITMAPINFOHEADER* lpbiOut; // likewise, with the format data its biSize covers
    void* lpBitsOut;           // the last compressed frame, owned by the compressor
    void* lpBitsPrev;
    int32_t lFrame;    // frames compressed in this sequence
    int32_t lKey;      // a key frame every so many frames; 0: the compressor's choice
    int32_t lDataRate; // kilobytes per second; 0: none asked for
    int32_t lQ;        // 0 to 10000; -1: the compressor's default
    int32_t lKeyCount; // frames since the last key frame
    void* lpState;
    int32_t cbState;
};
static_assert(sizeof(COMPVARS) == 96);

// Largest quality of COMPVARS::lQ and of ICGetDefaultQuality.
constexpr int32_t ICQUALITY_HIGH = 10000;
constexpr int32_t ICQUALITY_DEFAULT = -1;

#endif
