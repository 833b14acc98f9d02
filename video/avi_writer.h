#ifndef QV_VIDEO_AVI_WRITER_H
#define QV_VIDEO_AVI_WRITER_H

// Writes one video stream into an AVI file, one frame at a time. After every frame the file is
// completed (index, sizes, counts), so it plays whenever the program stops. The module is
// procedural: the record comes from malloc, the functions take it as their first argument, and
// failures return -1 or null with the reason in errno.

#include <cstdint>
#include <cstdio>

#include "platform/vfw/video_formats.h"

// One idx1 entry of a compressed stream, whose frame sizes vary.
struct AviIndexNode {
    AviIndexNode* next;
    int32_t offset; // of the chunk's code, counted from the "movi" code
    int32_t size;   // of the chunk's data
    int32_t flags;  // AVIIF_KEYFRAME or 0
};

struct AviWriter {
    FILE* file;
    MainAVIHeader mainHeader; // dwTotalFrames is the frame counter
    BITMAPINFOHEADER* format; // owned, with the format data its biSize covers
    float fps;
    char* softwareName;       // owned, or null
    int32_t rewriteEachFrame; // complete the file after every frame
    int32_t nextKeyFrame;
    FOURCC handler; // 0 is written as "DIB "
    int32_t quality;
    AviIndexNode* indexHead; // kept only for compressed formats
    AviIndexNode* indexTail;
    int64_t moviListOffset; // where the "LIST" of the movie list starts; 0 until the headers are written
    int64_t maxFileSize;    // frames that would make the file longer are refused with EFBIG

    // Sizes and offsets of the format are 32-bit and readers take them as signed.
    static constexpr int64_t kMaxFileSize = INT32_MAX;
    static constexpr int32_t kMaxNameLength = 255;
    static constexpr uint32_t kMaxFormatSize = 1 << 20;

    static AviWriter* Create(uint32_t width, int32_t height, float fps);
    static AviWriter* CreateRgb24(uint32_t width, int32_t height, float fps);
    static AviWriter* CreateWithFormat(FOURCC handler, const BITMAPINFOHEADER* format, float fps);
    static AviWriter* OpenRgb24(const char* path, uint32_t width, int32_t height, float fps);
    static AviWriter* OpenWithFormat(const char* path, FOURCC handler, const BITMAPINFOHEADER* format,
                                     float fps);

    // Takes effect only before the first frame; without a name, the product's name is used.
    static int SetSoftwareName(AviWriter* writer, const char* name = nullptr);
    static void SetKeyFrame(AviWriter* writer, bool keyFrame);
    static void SetQuality(AviWriter* writer, int32_t quality);
    static int32_t GetFrameCount(const AviWriter* writer);

    static int AddFrame(AviWriter* writer, const void* data, int32_t size);
    static int Finalize(AviWriter* writer);
    static int FinalizeAndFlush(AviWriter* writer);
    static int Close(AviWriter* writer);
    static void Free(AviWriter* writer);

    static int WriteChunkHeader(AviWriter* writer, uint32_t code, uint32_t size);
    static int WriteChunkHeaderText(AviWriter* writer, const char* code, uint32_t size);
    static int WriteListHeader(AviWriter* writer, const char* type, uint32_t size);
    static int WriteInfoListHeader(AviWriter* writer, uint32_t size);
    static int WriteZeros(AviWriter* writer, uint32_t count);
    static int WriteSoftwareInfo(AviWriter* writer);
    static int WriteHeaders(AviWriter* writer);
    static int AddIndexEntry(AviWriter* writer, int32_t size, int32_t flags);
};

#endif
