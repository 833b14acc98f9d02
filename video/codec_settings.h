#ifndef QV_VIDEO_CODEC_SETTINGS_H
#define QV_VIDEO_CODEC_SETTINGS_H

// The process-wide choice of video compressor: chosen at start-up from the saved record or a list
// of preferred codecs, changed by the options page, saved back as a record at exit. All of it runs
// on the interface thread; a recorder only copies the choice while it opens.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/vfw/compression_manager.h"
#include "platform/vfw/vfw_types.h"

// The saved form of the settings, little-endian: this 20-byte head, then stateSize bytes of the
// compressor's own state.
struct CodecSettingsRecord {
    FOURCC fccHandler; // "DIB " for none
    int32_t keyRate;
    int32_t dataRate;
    int32_t quality;
    uint32_t stateSize;

    const uint8_t* State() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* State() { return reinterpret_cast<uint8_t*>(this + 1); }

    // A record of head and state in one buffer, as SelectVideoCodec takes it.
    static std::vector<uint8_t> Build(FOURCC fccHandler, int32_t keyRate, int32_t dataRate, int32_t quality,
                                      const void* state, uint32_t stateSize);
};
static_assert(sizeof(CodecSettingsRecord) == 20);

constexpr FOURCC kUncompressedCode = MakeFourCC('D', 'I', 'B', ' ');

// The settings, or null before the first SelectVideoCodec and after FreeVideoCodec.
extern COMPVARS* g_videoCompVars;
// Held while the settings or their codec are read or replaced; a recorder opening on the worker
// thread copies them under it.
extern std::mutex g_videoCompVarsMutex;

// Chooses the compressor: the record's when it is installed and takes 320 x 240 RGB, else the first
// of "PNG1", "HFYU", "ZLIB" that does, else "DIB " (uncompressed). The record's rates, quality and
// state go only to the codec it names. recordSize bounds what is read of the record; a state that
// does not fit in it or that the codec cannot read is not given to the codec. A null record, or
// one shorter than its head, counts as none.
bool SelectVideoCodec(const CodecSettingsRecord* record, size_t recordSize);
inline bool SelectVideoCodec() {
    return SelectVideoCodec(nullptr, 0);
}
inline bool SelectVideoCodec(const std::vector<uint8_t>& record) {
    return SelectVideoCodec(reinterpret_cast<const CodecSettingsRecord*>(record.data()), record.size());
}

// With record null, the bytes the record needs; otherwise fills the record (capacity bytes) and
// returns its size, or 0 when it did not fit or the codec gave another amount of state.
size_t GetVideoCodecSettings(CodecSettingsRecord* record, size_t capacity);
// The whole record of the settings, or an empty one when the codec's state changed between asking
// for its size and reading it.
std::vector<uint8_t> GetVideoCodecRecord();

void FreeVideoCodec();

bool IsCompressorSelected(const COMPVARS* compVars);

// Gives the state of one codec to another; nothing when from has none or it comes back short.
void CopyCodecState(HIC from, HIC to);

void InitRgb24Header(BITMAPINFOHEADER* header, int32_t width, int32_t height);

#endif
