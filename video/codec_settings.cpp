/*
 * Keeps one process-wide COMPVARS that names the video compressor, guarded by
 * g_videoCompVarsMutex. SelectVideoCodec creates it on first use and fills it from a saved record
 * or the preferred list. GetVideoCodecSettings and GetVideoCodecRecord turn it back into a record
 * of head plus codec state. FreeVideoCodec releases it, and a later SelectVideoCodec builds a new
 * one.
 */
#include "video/codec_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

COMPVARS* g_videoCompVars = nullptr;
std::mutex g_videoCompVarsMutex;

namespace {

// Tried in this order after the record's own code. "DIB " comes last so the search can end on
// uncompressed when no preferred codec takes the frames.
constexpr FOURCC kCandidates[] = {MakeFourCC('P', 'N', 'G', '1'), MakeFourCC('H', 'F', 'Y', 'U'),
                                  MakeFourCC('Z', 'L', 'I', 'B'), kUncompressedCode};

} // namespace

std::vector<uint8_t> CodecSettingsRecord::Build(FOURCC fccHandler, int32_t keyRate, int32_t dataRate,
                                                int32_t quality, const void* state, uint32_t stateSize) {
    if (state == nullptr)
        stateSize = 0;
    // Zero-filled, then the head and the state are copied in: a state of 8 bytes gives a 28-byte
    // buffer.
    std::vector<uint8_t> bytes(sizeof(CodecSettingsRecord) + stateSize, 0);
    const CodecSettingsRecord head{fccHandler, keyRate, dataRate, quality, stateSize};
    std::memcpy(bytes.data(), &head, sizeof head);
    if (stateSize > 0)
        std::memcpy(bytes.data() + sizeof head, state, stateSize);
    return bytes;
}

bool SelectVideoCodec(const CodecSettingsRecord* record, size_t recordSize) {
    // A buffer too short for the head, or a head naming no code, is treated as no record at all.
    if (record != nullptr && (recordSize < sizeof(CodecSettingsRecord) || record->fccHandler == 0))
        record = nullptr;
    std::lock_guard lock(g_videoCompVarsMutex);
    if (g_videoCompVars == nullptr) {
        g_videoCompVars = new COMPVARS{};
        g_videoCompVars->cbSize = sizeof(COMPVARS);
        g_videoCompVars->lQ = ICQUALITY_DEFAULT;
    }
    // The test every candidate must pass: accepting a 320 x 240 frame of 24-bit RGB.
    BITMAPINFOHEADER test;
    InitRgb24Header(&test, 320, 240);

    std::vector<FOURCC> candidates;
    if (record != nullptr)
        candidates.push_back(record->fccHandler);
    candidates.insert(candidates.end(), std::begin(kCandidates), std::end(kCandidates));
    bool chosen = false;
    FOURCC code = 0;
    HIC hic = nullptr;
    for (const FOURCC candidate : candidates) {
        HIC opened = ICOpen(ICTYPE_VIDEO, candidate, ICMODE_COMPRESS);
        // No codec by the name "DIB " means plain frames, which need none.
        if ((opened == nullptr && candidate == kUncompressedCode) ||
            (opened != nullptr && ICCompressQuery(opened, &test, nullptr) == ICERR_OK)) {
            chosen = true;
            code = candidate;
            hic = opened;
            break;
        }
        if (opened != nullptr)
            ICClose(opened);
    }
    // Reached only when a codec opens under the name "DIB " and refuses the frames; the settings
    // are then left as they were.
    if (!chosen)
        return false;

    if (g_videoCompVars->hic != nullptr)
        ICClose(g_videoCompVars->hic);
    g_videoCompVars->fccType = ICTYPE_VIDEO;
    g_videoCompVars->fccHandler = code;
    g_videoCompVars->dwFlags = ICMF_COMPVARS_VALID;
    g_videoCompVars->hic = hic;
    // Only a codec opened from the record's own code takes the record's values. Otherwise lKey,
    // lDataRate and lQ keep their earlier values.
    if (hic != nullptr && record != nullptr && code == record->fccHandler) {
        // The record comes from outside the program: out-of-range values mean "none asked for".
        g_videoCompVars->lKey = record->keyRate > 0 ? record->keyRate : 0;
        g_videoCompVars->lDataRate = record->dataRate > 0 ? record->dataRate : 0;
        g_videoCompVars->lQ =
            record->quality >= 0 && record->quality <= ICQUALITY_HIGH ? record->quality : ICQUALITY_DEFAULT;
        // recordSize is at least the head here, so the subtraction cannot wrap. With recordSize
        // 28, a state of 8 bytes is given to the codec and one of 9 is not.
        if (record->stateSize != 0 && record->stateSize <= recordSize - sizeof(CodecSettingsRecord))
            ICSetState(hic, record->State(), record->stateSize);
    }
    return true;
}

size_t GetVideoCodecSettings(CodecSettingsRecord* record, size_t capacity) {
    std::lock_guard lock(g_videoCompVarsMutex);
    const COMPVARS* settings = g_videoCompVars;
    // Uncompressed, or no settings yet, is written as a bare "DIB " head with zero values, 20
    // bytes.
    if (!IsCompressorSelected(settings) || settings->hic == nullptr) {
        if (record != nullptr) {
            if (capacity < sizeof(CodecSettingsRecord))
                return 0;
            *record = CodecSettingsRecord{kUncompressedCode, 0, 0, 0, 0};
        }
        return sizeof(CodecSettingsRecord);
    }
    const int32_t stateSize = std::max(ICGetStateSize(settings->hic), 0);
    const size_t size = sizeof(CodecSettingsRecord) + static_cast<size_t>(stateSize);
    if (record == nullptr)
        return size;
    if (capacity < size)
        return 0;
    *record = CodecSettingsRecord{settings->fccHandler, settings->lKey, settings->lDataRate, settings->lQ,
                                  static_cast<uint32_t>(stateSize)};
    if (stateSize > 0 &&
        ICGetState(settings->hic, record->State(), static_cast<uint32_t>(stateSize)) != stateSize)
        return 0;
    return size;
}

std::vector<uint8_t> GetVideoCodecRecord() {
    // The first call asks for the size and the second fills the record. The lock is released
    // between them, so a state that changes size in between makes the record come back empty.
    std::vector<uint8_t> record(GetVideoCodecSettings(nullptr, 0));
    if (GetVideoCodecSettings(reinterpret_cast<CodecSettingsRecord*>(record.data()), record.size()) !=
        record.size())
        record.clear();
    return record;
}

void FreeVideoCodec() {
    std::lock_guard lock(g_videoCompVarsMutex);
    if (g_videoCompVars == nullptr)
        return;
    // ICCompressorFree releases what the COMPVARS holds, its open codec handle among them, before
    // the structure itself is deleted.
    ICCompressorFree(g_videoCompVars);
    delete g_videoCompVars;
    g_videoCompVars = nullptr;
}

bool IsCompressorSelected(const COMPVARS* compVars) {
    return compVars != nullptr && (compVars->dwFlags & ICMF_COMPVARS_VALID) != 0 &&
           compVars->fccHandler != 0 && compVars->fccHandler != kUncompressedCode;
}

void CopyCodecState(HIC from, HIC to) {
    const int32_t size = ICGetStateSize(from);
    if (size <= 0)
        return;
    std::unique_ptr<uint8_t[]> state(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    if (state == nullptr)
        return;
    if (ICGetState(from, state.get(), static_cast<uint32_t>(size)) == size)
        ICSetState(to, state.get(), static_cast<uint32_t>(size));
}

void InitRgb24Header(BITMAPINFOHEADER* header, int32_t width, int32_t height) {
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    // Rows are padded to a multiple of 4 bytes, and a negative (top-down) height counts by its
    // size. 320 x 240 gives 960 x 240 = 230400 bytes, and a width of 1 gives 4-byte rows.
    header->biSizeImage = static_cast<uint32_t>((3 * int64_t{width} + 3) / 4 * 4 * std::abs(int64_t{height}));
}
