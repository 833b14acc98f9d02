/*
 * Writes a single-stream AVI file frame by frame and completes it after each frame so it stays
 * playable. Create and its format variants build the writer record, and OpenFile attaches a file
 * to it. The first AddFrame or Finalize writes the RIFF and hdrl headers, pads with a JUNK chunk
 * to a 2048-byte boundary and opens the movi list. Each frame is appended as one chunk, and
 * Finalize writes idx1 after the last frame, patches the RIFF size, frame counts and movi size,
 * then seeks back so the next frame overwrites the index. Compressed streams keep a linked list of
 * chunk sizes for the index, while uncompressed ones derive it from the image size.
 */
#include "video/avi_writer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/types.h>

namespace {

const char kProductName[] = "Quorvane";

// The movie list begins at a multiple of this, so a reader can find the frames quickly.
constexpr int64_t kHeaderAlignment = 2048;

// Offsets of the fields that every completion patches.
constexpr off_t kRiffSizeOffset = 4;
// 16 is the size field of the hdrl LIST: the RIFF header (8), "AVI " (4) and "LIST" (4) come
// before it.
constexpr off_t kHeaderListSizeOffset = 16;
// 48 is dwTotalFrames: the avih data starts at 32, and the counter follows dwMicroSecPerFrame,
// dwMaxBytesPerSec, dwPaddingGranularity and dwFlags.
constexpr off_t kTotalFramesOffset = 48;
// 140 is dwLength of strh: the avih data ends at 88, the strl list header and strh chunk header
// bring the stream header to 108, and dwLength is 32 bytes into it.
constexpr off_t kStreamLengthOffset = 140;

// Every frame chunk carries this code, both in the movi list and in every index entry.
constexpr uint32_t kFrameChunk = MakeFourCC('0', '0', 'd', 'b');

// Laid out as the strh chunk of the AVI format; its 56 bytes are counted in the list sizes
// WriteHeaders writes.
struct AviStreamHeader {
    FOURCC fccType;
    FOURCC fccHandler;
    uint32_t dwFlags;
    uint16_t wPriority;
    uint16_t wLanguage;
    uint32_t dwInitialFrames;
    uint32_t dwScale;
    uint32_t dwRate;
    uint32_t dwStart;
    uint32_t dwLength;
    uint32_t dwSuggestedBufferSize;
    uint32_t dwQuality;
    uint32_t dwSampleSize;
    int16_t rcFrame[4];
};
static_assert(sizeof(AviStreamHeader) == 56);

// One 16-byte idx1 record; dwChunkOffset counts from the "movi" code.
struct AviIndexEntry {
    uint32_t ckid;
    uint32_t dwFlags;
    uint32_t dwChunkOffset;
    uint32_t dwChunkLength;
};
static_assert(sizeof(AviIndexEntry) == 16);

// The stream's rate is kept in steps of 1/50 frame per second.
constexpr uint32_t kRateScale = 50;

// ferror is sticky, so once any write fails every later helper returns -1 too, which lets callers
// check only the last of a run of writes.
int StreamResult(const AviWriter* writer) {
    return std::ferror(writer->file) ? -1 : 0;
}

int WriteBytes(AviWriter* writer, const void* data, size_t size) {
    // Size 0 skips fwrite, so a null data pointer is allowed for an empty frame.
    if (size != 0 && std::fwrite(data, 1, size, writer->file) != size)
        return -1;
    return StreamResult(writer);
}

int WriteU32(AviWriter* writer, uint32_t value) {
    return WriteBytes(writer, &value, sizeof value);
}

int Seek(AviWriter* writer, off_t offset) {
    return fseeko(writer->file, offset, SEEK_SET) == 0 ? 0 : -1;
}

// Leaves the position just after the patched field; callers seek back afterwards.
int PatchU32(AviWriter* writer, off_t offset, uint32_t value) {
    return Seek(writer, offset) == 0 ? WriteU32(writer, value) : -1;
}

uint32_t FormatSize(const AviWriter* writer) {
    return writer->format->biSize;
}

bool IsCompressed(const AviWriter* writer) {
    return writer->format->biCompression != BI_RGB;
}

// Bytes of one frame of an uncompressed DIB: rows are padded to whole 32-bit words. -1 when the
// frame could not be stored in a 32-bit chunk.
int64_t DibImageSize(uint32_t width, int32_t height, uint32_t bitCount) {
    // Rounds the bits per row up to 32-bit words: width 320 at 24 bits is 7680 bits, (7680+31)/32
    // = 240 words, 960 bytes.
    const int64_t rowBytes = (static_cast<int64_t>(width) * bitCount + 31) / 32 * 4;
    // A negative height marks a top-down image; its magnitude counts the rows, so 320 by -240
    // gives 960*240 = 230400.
    const int64_t size = rowBytes * std::llabs(static_cast<int64_t>(height));
    return size > INT32_MAX ? -1 : size;
}

// A path is the bytes the system takes, whatever their encoding.
AviWriter* OpenFile(AviWriter* writer, const char* path) {
    // A failed Create passes null through with its errno untouched.
    if (writer == nullptr)
        return nullptr;
    // A null path fails the way fopen would, with errno set, and file stays null from calloc.
    if (path == nullptr)
        errno = EINVAL;
    else
        writer->file = std::fopen(path, "wb+");
    // Free keeps errno, so the caller sees the reason from fopen or the EINVAL above.
    if (writer->file == nullptr) {
        AviWriter::Free(writer);
        return nullptr;
    }
    return writer;
}

} // namespace

AviWriter* AviWriter::Create(uint32_t width, int32_t height, float fps) {
    // The header stores 1/fps in microseconds and fps in steps of 1/50; outside this range the
    // conversions overflow or give a rate of 0, which readers divide by.
    const float rate = fps * static_cast<float>(kRateScale);
    // The buffer hint is sized for a 24-bit frame, whatever format is attached later.
    const int64_t bufferSize = DibImageSize(width, height, 24);
    // The negated range test also rejects NaN. Example: fps 30 gives rate 1500, so dwRate is 1500
    // and 1000000/30 = 33333 microseconds per frame.
    if (width == 0 || height == 0 || !(rate >= 1.0f && rate < 4294967296.0f) || bufferSize < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // calloc zeroes every field, so file, format, softwareName, handler, the index list and
    // moviListOffset all start null or 0.
    auto* writer = static_cast<AviWriter*>(std::calloc(1, sizeof(AviWriter)));
    if (writer == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    MainAVIHeader& header = writer->mainHeader;
    // fps is at least 0.02 here, so the quotient is at most 50,000,000 and fits.
    header.dwMicroSecPerFrame = static_cast<uint32_t>(1000000.0f / fps);
    header.dwFlags = AVIF_HASINDEX | AVIF_TRUSTCKTYPE;
    header.dwStreams = 1;
    header.dwSuggestedBufferSize = static_cast<uint32_t>(bufferSize);
    header.dwWidth = width;
    header.dwHeight = static_cast<uint32_t>(height);
    writer->fps = fps;
    writer->rewriteEachFrame = 1;
    writer->nextKeyFrame = 1;
    // Written into dwQuality as 0xFFFFFFFF, the AVI value for the default quality.
    writer->quality = -1;
    writer->maxFileSize = kMaxFileSize;
    return writer;
}

AviWriter* AviWriter::CreateRgb24(uint32_t width, int32_t height, float fps) {
    AviWriter* writer = Create(width, height, fps);
    if (writer == nullptr)
        return nullptr;
    auto* format = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER)));
    if (format == nullptr) {
        Free(writer);
        errno = ENOMEM;
        return nullptr;
    }
    format->biSize = sizeof(BITMAPINFOHEADER);
    format->biWidth = static_cast<int32_t>(width);
    format->biHeight = height;
    format->biPlanes = 1;
    format->biBitCount = 24;
    format->biCompression = BI_RGB;
    // Reuses the 24-bit size Create computed, which AddFrame then requires of every frame.
    format->biSizeImage = writer->mainHeader.dwSuggestedBufferSize;
    writer->format = format;
    return writer;
}

AviWriter* AviWriter::CreateWithFormat(FOURCC handler, const BITMAPINFOHEADER* format, float fps) {
    // biSize covers any trailing format data and is the size copied; the cap bounds that copy and
    // the header sizes.
    if (format == nullptr || format->biSize < sizeof(BITMAPINFOHEADER) || format->biSize > kMaxFormatSize ||
        format->biWidth <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    // An uncompressed format may leave its image size 0; the index needs it.
    int64_t imageSize = format->biSizeImage;
    // Compressed formats keep their own biSizeImage, which may be 0; only uncompressed ones need
    // it to check frames and build the index.
    if (format->biCompression == BI_RGB && imageSize == 0)
        imageSize =
            DibImageSize(static_cast<uint32_t>(format->biWidth), format->biHeight, format->biBitCount);
    if (imageSize < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Create repeats the height, fps and buffer-size checks.
    AviWriter* writer = Create(static_cast<uint32_t>(format->biWidth), format->biHeight, fps);
    if (writer == nullptr)
        return nullptr;
    writer->handler = handler;
    // Copies all biSize bytes, so the caller keeps ownership of its format.
    writer->format = static_cast<BITMAPINFOHEADER*>(std::malloc(format->biSize));
    if (writer->format == nullptr) {
        Free(writer);
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(writer->format, format, format->biSize);
    // Stores the computed size so AddFrame and Finalize see the filled-in value.
    writer->format->biSizeImage = static_cast<uint32_t>(imageSize);
    return writer;
}

AviWriter* AviWriter::OpenRgb24(const char* path, uint32_t width, int32_t height, float fps) {
    // A failed Create yields null; OpenFile frees the created writer when the file cannot be
    // opened.
    return OpenFile(CreateRgb24(width, height, fps), path);
}

AviWriter* AviWriter::OpenWithFormat(const char* path, FOURCC handler, const BITMAPINFOHEADER* format,
                                     float fps) {
    return OpenFile(CreateWithFormat(handler, format, fps), path);
}

int AviWriter::SetSoftwareName(AviWriter* writer, const char* name) {
    if (writer == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // The previous name is freed only after the copy succeeds, so a failure keeps it.
    char* copy = strdup(name != nullptr ? name : kProductName);
    if (copy == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    std::free(writer->softwareName);
    writer->softwareName = copy;
    return 0;
}

void AviWriter::SetKeyFrame(AviWriter* writer, bool keyFrame) {
    // Stays set for every later frame until changed; only compressed streams record it, because
    // uncompressed entries are all marked key frames.
    if (writer != nullptr)
        writer->nextKeyFrame = keyFrame ? 1 : 0;
}

void AviWriter::SetQuality(AviWriter* writer, int32_t quality) {
    // Read only when the headers are written.
    if (writer != nullptr)
        writer->quality = quality;
}

int32_t AviWriter::GetFrameCount(const AviWriter* writer) {
    return writer != nullptr ? static_cast<int32_t>(writer->mainHeader.dwTotalFrames) : 0;
}

int AviWriter::WriteChunkHeader(AviWriter* writer, uint32_t code, uint32_t size) {
    // The 8-byte code-and-size header that precedes every chunk.
    const uint32_t header[2] = {code, size};
    return WriteBytes(writer, header, sizeof header);
}

int AviWriter::WriteChunkHeaderText(AviWriter* writer, const char* code, uint32_t size) {
    return WriteChunkHeader(writer, MakeFourCC(code[0], code[1], code[2], code[3]), size);
}

int AviWriter::WriteListHeader(AviWriter* writer, const char* type, uint32_t size) {
    if (WriteChunkHeaderText(writer, "LIST", size) != 0)
        return -1;
    // A list header is 12 bytes: "LIST", the size, then the list type, which the size counts.
    return WriteU32(writer, MakeFourCC(type[0], type[1], type[2], type[3]));
}

int AviWriter::WriteInfoListHeader(AviWriter* writer, uint32_t size) {
    return WriteListHeader(writer, "INFO", size);
}

int AviWriter::WriteZeros(AviWriter* writer, uint32_t count) {
    // One static block of 2048 zeros serves any count in pieces: 3000 becomes 2048 then 952.
    static const char zeros[kHeaderAlignment] = {};
    while (count > 0) {
        const uint32_t n = count < sizeof zeros ? count : sizeof zeros;
        if (WriteBytes(writer, zeros, n) != 0)
            return -1;
        count -= n;
    }
    // With count 0 nothing is written and only the stream's error state is reported.
    return StreamResult(writer);
}

int AviWriter::WriteSoftwareInfo(AviWriter* writer) {
    if (writer->softwareName == nullptr)
        return 0;
    const size_t length = std::strlen(writer->softwareName);
    const uint32_t n = length > kMaxNameLength ? kMaxNameLength : static_cast<uint32_t>(length);
    // The tag keeps a terminating NUL and an even size.
    const uint32_t padding = 2 - n % 2;
    const uint32_t tagSize = n + padding;
    // The INFO list size counts "INFO", the ISFT header and the tag, which is tagSize + 12;
    // failures of these writes show in the sticky error checked by WriteZeros.
    WriteInfoListHeader(writer, tagSize + 12);
    WriteChunkHeaderText(writer, "ISFT", tagSize);
    WriteBytes(writer, writer->softwareName, n);
    if (WriteZeros(writer, padding) != 0)
        return -1;
    const off_t end = ftello(writer->file);
    // The hdrl size grows by the whole INFO list, tagSize + 20 bytes, on top of the 152 + format
    // size that WriteHeaders wrote first.
    if (end < 0 || PatchU32(writer, kHeaderListSizeOffset, 172 + FormatSize(writer) + tagSize) != 0)
        return -1;
    // Returns to the end so the JUNK chunk follows the INFO list.
    return Seek(writer, end);
}

int AviWriter::WriteHeaders(AviWriter* writer) {
    const uint32_t formatSize = FormatSize(writer);
    // A failed attempt may have left the position anywhere.
    if (Seek(writer, 0) != 0)
        return -1;
    // The RIFF size is a placeholder and dwTotalFrames is still 0; Finalize patches both.
    WriteChunkHeaderText(writer, "RIFF", 0);
    WriteU32(writer, MakeFourCC('A', 'V', 'I', ' '));
    // 152 counts "hdrl", the avih chunk (8+56), the strl list header (12), the strh chunk (8+56)
    // and the strf header (8).
    WriteListHeader(writer, "hdrl", 152 + formatSize);
    WriteChunkHeaderText(writer, "avih", sizeof(MainAVIHeader));
    WriteBytes(writer, &writer->mainHeader, sizeof(MainAVIHeader));

    AviStreamHeader stream{};
    stream.fccType = MakeFourCC('v', 'i', 'd', 's');
    stream.fccHandler = writer->handler != 0 ? writer->handler : MakeFourCC('D', 'I', 'B', ' ');
    stream.dwScale = kRateScale;
    // The same product Create checked; fps 29.97 gives 1498 here, a rate of 1498/50 = 29.96.
    stream.dwRate = static_cast<uint32_t>(writer->fps * static_cast<float>(kRateScale));
    stream.dwQuality = static_cast<uint32_t>(writer->quality);
    stream.rcFrame[2] = static_cast<int16_t>(writer->format->biWidth);
    stream.rcFrame[3] = static_cast<int16_t>(writer->format->biHeight);
    // 76 counts "strl", the strh chunk (64) and the strf header (8).
    WriteListHeader(writer, "strl", 76 + formatSize);
    WriteChunkHeaderText(writer, "strh", sizeof stream);
    WriteBytes(writer, &stream, sizeof stream);
    WriteChunkHeaderText(writer, "strf", formatSize);
    // Earlier unchecked writes surface here through the sticky error flag.
    if (WriteBytes(writer, writer->format, formatSize) != 0 || WriteSoftwareInfo(writer) != 0)
        return -1;

    const off_t offset = ftello(writer->file);
    if (offset < 0)
        return -1;
    // Large formats push the movie list to a later multiple of the alignment; it is remembered
    // for the completion.
    const auto junk =
        static_cast<uint32_t>(((-8 - offset) % kHeaderAlignment + kHeaderAlignment) % kHeaderAlignment);
    WriteChunkHeaderText(writer, "JUNK", junk);
    if (WriteZeros(writer, junk) != 0)
        return -1;
    const off_t moviList = offset + 8 + junk;
    // Each Finalize patches this size to the bytes actually written.
    if (WriteListHeader(writer, "movi", 172) != 0)
        return -1;
    // Set only on success, so after a failed attempt the next call writes the whole header again.
    writer->moviListOffset = moviList;
    return 0;
}

int AviWriter::AddIndexEntry(AviWriter* writer, int32_t size, int32_t flags) {
    auto* node = static_cast<AviIndexNode*>(std::malloc(sizeof(AviIndexNode)));
    if (node == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    const AviIndexNode* previous = writer->indexTail;
    node->next = nullptr;
    const int64_t offset =
        previous == nullptr ? 4 : int64_t{previous->offset} + previous->size + 8 + (previous->size & 1);
    node->offset = static_cast<int32_t>(offset);
    node->size = size;
    node->flags = flags;
    if (previous == nullptr)
        writer->indexHead = node;
    else
        writer->indexTail->next = node;
    writer->indexTail = node;
    return 0;
}

int AviWriter::AddFrame(AviWriter* writer, const void* data, int32_t size) {
    // Size 0 with null data is accepted and writes an empty chunk.
    if (writer == nullptr || size < 0 || (size > 0 && data == nullptr)) {
        errno = EINVAL;
        return -1;
    }
    // A writer made by Create alone has no file.
    if (writer->file == nullptr) {
        errno = EBADF;
        return -1;
    }
    // The index of an uncompressed stream is computed from the format's image size, so a frame of
    // another size would make every later entry point to the wrong place.
    const bool compressed = IsCompressed(writer);
    if (!compressed && static_cast<uint32_t>(size) != writer->format->biSizeImage) {
        errno = EINVAL;
        return -1;
    }
    // Headers go out with the first frame, so settings made before it, such as the software name
    // and quality, are in them.
    if (writer->moviListOffset == 0 && WriteHeaders(writer) != 0)
        return -1;

    const off_t frameStart = ftello(writer->file);
    if (frameStart < 0)
        return -1;
    // Refuse the frame rather than let the 32-bit sizes of the completed file wrap; the file stays
    // complete with the frames before it.
    const int64_t frames = static_cast<int64_t>(writer->mainHeader.dwTotalFrames) + 1;
    const int64_t padding = size & 1;
    // Counts the frame's chunk header, data and pad, the idx1 header and 16 bytes per index entry
    // including the new one. Example: at frameStart 100000, a 1001-byte frame after 10 frames
    // needs 100000+8+1001+1+8+176 = 101194.
    if (frameStart + 8 + size + padding + 8 + 16 * frames > writer->maxFileSize) {
        errno = EFBIG;
        return -1;
    }

    if (WriteChunkHeader(writer, kFrameChunk, static_cast<uint32_t>(size)) != 0 ||
        WriteBytes(writer, data, static_cast<size_t>(size)) != 0 || WriteZeros(writer, padding) != 0) {
        // Back to the end of the last whole frame, where a later completion writes the index.
        const int writeError = errno;
        // The seek result is ignored; errno is saved around it so the caller sees the write's
        // error.
        Seek(writer, frameStart);
        errno = writeError;
        return -1;
    }
    // The chunk is already written but not counted; seeking back and completing gives a file
    // without it.
    if (compressed && AddIndexEntry(writer, size, writer->nextKeyFrame ? AVIIF_KEYFRAME : 0) != 0) {
        Seek(writer, frameStart);
        FinalizeAndFlush(writer);
        errno = ENOMEM;
        return -1;
    }
    // The counter grows only after both the chunk and its index entry are in place.
    ++writer->mainHeader.dwTotalFrames;
    // With rewriteEachFrame 0, the file is complete only after Finalize or Close.
    return writer->rewriteEachFrame ? FinalizeAndFlush(writer) : 0;
}

int AviWriter::Finalize(AviWriter* writer) {
    if (writer == nullptr || writer->file == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // Without a frame the headers are still missing; patching would write them into nothing.
    if (writer->moviListOffset == 0 && WriteHeaders(writer) != 0)
        return -1;
    // The movi list ends at the current position, right after the last whole frame.
    const off_t moviEnd = ftello(writer->file);
    if (moviEnd < 0)
        return -1;
    const uint32_t frames = writer->mainHeader.dwTotalFrames;
    if (WriteChunkHeaderText(writer, "idx1", 16 * frames) != 0)
        return -1;

    if (IsCompressed(writer)) {
        const AviIndexNode* node = writer->indexHead;
        // Stops at the frame count or at the end of the list, whichever comes first.
        for (uint32_t i = 0; i < frames && node != nullptr; ++i, node = node->next) {
            const AviIndexEntry entry{kFrameChunk, static_cast<uint32_t>(node->flags),
                                      static_cast<uint32_t>(node->offset), static_cast<uint32_t>(node->size)};
            WriteBytes(writer, &entry, sizeof entry);
        }
    } else {
        const uint32_t size = writer->format->biSizeImage;
        uint32_t offset = 4;
        for (uint32_t i = 0; i < frames; ++i) {
            const AviIndexEntry entry{kFrameChunk, AVIIF_KEYFRAME, offset, size};
            WriteBytes(writer, &entry, sizeof entry);
            // Each offset is the previous one plus size + 8 + pad; 230400-byte frames sit at 4,
            // 230412, 460820.
            offset += size + 8 + (size & 1);
        }
    }

    const off_t fileEnd = ftello(writer->file);
    // Index write errors surface here through the sticky flag.
    if (StreamResult(writer) != 0 || fileEnd < 0)
        return -1;
    const off_t moviList = writer->moviListOffset;
    // Patches the RIFF size (all bytes after its 8-byte header), the frame count in avih, dwLength
    // in strh, and the movi LIST size, counted from after its own 8-byte header to the last frame.
    if (PatchU32(writer, kRiffSizeOffset, static_cast<uint32_t>(fileEnd - 8)) != 0 ||
        PatchU32(writer, kTotalFramesOffset, frames) != 0 ||
        PatchU32(writer, kStreamLengthOffset, frames) != 0 || Seek(writer, moviList) != 0 ||
        WriteChunkHeaderText(writer, "LIST", static_cast<uint32_t>(moviEnd - moviList - 8)) != 0)
        return -1;
    // The next frame overwrites the index, and the next completion writes it again after that frame.
    if (Seek(writer, moviEnd) != 0)
        return -1;
    return StreamResult(writer);
}

int AviWriter::FinalizeAndFlush(AviWriter* writer) {
    // Flushes even when Finalize failed; the completion's result is returned unless the flush
    // itself fails.
    const int result = Finalize(writer);
    if (writer == nullptr || writer->file == nullptr)
        return result;
    // A full disk often shows only when the buffer is flushed.
    if (std::fflush(writer->file) != 0)
        return -1;
    return result;
}

int AviWriter::Close(AviWriter* writer) {
    if (writer == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // The record is freed whatever happens, so the pointer is invalid after Close.
    int result = 0;
    int error = 0;
    if (writer->file != nullptr) {
        if (FinalizeAndFlush(writer) != 0) {
            result = -1;
            error = errno;
        }
        // The file is closed even after a failed completion; errno from the first failure is the
        // one reported.
        if (std::fclose(writer->file) != 0 && result == 0) {
            result = -1;
            error = errno;
        }
        writer->file = nullptr;
    }
    Free(writer);
    // fclose may have changed errno after an earlier failure, so the saved first error is
    // restored.
    if (result != 0)
        errno = error;
    return result;
}

void AviWriter::Free(AviWriter* writer) {
    if (writer == nullptr)
        return;
    // Close closes the file before calling this; errno is kept so error paths can call it without
    // losing their reason.
    const int error = errno;
    for (AviIndexNode* node = writer->indexHead; node != nullptr;) {
        AviIndexNode* next = node->next;
        std::free(node);
        node = next;
    }
    std::free(writer->format);
    std::free(writer->softwareName);
    std::free(writer);
    errno = error;
}
