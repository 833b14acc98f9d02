/*
 * Implements a Video for Windows style compressor interface over the codec table and FrameEncoder.
 * Each handle is a heap IcCompressor holding its codec, its setting values and, during a sequence,
 * an open encoder; every entry point first checks the handle against g_handles. Query and format
 * calls open a throwaway encoder on the given input. ICSeqCompressFrameStart keeps an encoder in
 * the handle for ICSeqCompressFrame until ICSeqCompressFrameEnd or ICCompressorFree. Dialogs go to
 * the provider set by ICSetDialogProvider.
 */
#include "platform/vfw/compression_manager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/version.h>
}

#include "platform/vfw/codec_state.h"
#include "platform/vfw/frame_encoder.h"

// sequenceInput and sequenceRequest keep what the sequence was opened with, so a replacement
// encoder can be opened part way through; output holds the latest compressed frame that is
// returned to callers.
struct IcCompressor {
    const CodecDescriptor* codec;
    uint32_t mode;
    std::vector<int32_t> values;
    std::unique_ptr<FrameEncoder> sequence;
    BITMAPINFOHEADER sequenceInput;
    EncoderRequest sequenceRequest;
    std::vector<uint8_t> output;
};

namespace {

// Open handles, so that a stale or foreign handle is refused rather than followed.
std::mutex g_handlesMutex;
std::set<HIC> g_handles;

std::atomic<const ICDialogProvider*> g_dialogProvider{nullptr};

bool IsOpen(HIC hic) {
    std::lock_guard lock(g_handlesMutex);
    return hic != nullptr && g_handles.count(hic) != 0;
}

void FillInfo(const CodecDescriptor& codec, ICINFO& info) {
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    info.fccType = ICTYPE_VIDEO;
    info.fccHandler = codec.fourcc;
    info.dwFlags = (codec.quality != QualityMapping::None ? VIDCF_QUALITY : 0) |
                   (codec.interFrames ? VIDCF_TEMPORAL : 0);
    info.dwVersion = LIBAVCODEC_VERSION_INT;
    info.dwVersionICM = 0x0104;
    // The struct is zeroed and at most size-1 characters are copied, so each name stays terminated
    // even when it is cut short.
    std::wcsncpy(info.szName, codec.name, std::size(info.szName) - 1);
    std::wcsncpy(info.szDescription, codec.description, std::size(info.szDescription) - 1);
    std::wcsncpy(info.szDriver, L"libavcodec", std::size(info.szDriver) - 1);
}

std::unique_ptr<FrameEncoder> OpenEncoder(HIC hic, const BITMAPINFOHEADER* in,
                                          const EncoderRequest& request = {}) {
    if (in == nullptr || !FrameEncoder::IsSupportedInput(*in))
        return nullptr;
    return FrameEncoder::Open(*hic->codec, hic->values, *in, request);
}

// Uses malloc because ICSeqCompressFrameEnd releases lpbiIn and lpbiOut with free; a null result
// is left for the caller to check.
template <typename T> T* CopyBytes(const void* data, size_t size) {
    void* copy = std::malloc(size);
    if (copy != nullptr)
        std::memcpy(copy, data, size);
    return static_cast<T*>(copy);
}

} // namespace

bool ICInfo(FOURCC fccType, FOURCC fccHandler, ICINFO* info) {
    if (info == nullptr || (fccType != 0 && fccType != ICTYPE_VIDEO))
        return false;
    const std::vector<const CodecDescriptor*> codecs = InstalledCodecs();
    const CodecDescriptor* codec = nullptr;
    // A handler below 256 is an index into the installed list, so calling ICInfo(0, i, ...) for i
    // = 0, 1, ... lists the compressors until it returns false; larger values are looked up as
    // codes.
    if (fccHandler < 256)
        codec = fccHandler < codecs.size() ? codecs[fccHandler] : nullptr;
    else
        codec = FindInstalledCodec(fccHandler);
    if (codec == nullptr)
        return false;
    FillInfo(*codec, *info);
    return true;
}

HIC ICOpen(FOURCC fccType, FOURCC fccHandler, uint32_t mode) {
    // Only compress and query modes open; ICSeqCompressFrameStart accepts only compress mode.
    if ((fccType != 0 && fccType != ICTYPE_VIDEO) || (mode != ICMODE_COMPRESS && mode != ICMODE_QUERY))
        return nullptr;
    const CodecDescriptor* codec = FindInstalledCodec(fccHandler);
    if (codec == nullptr)
        return nullptr;
    HIC hic = new IcCompressor{codec, mode, codec->DefaultValues(), nullptr, {}, {}, {}};
    std::lock_guard lock(g_handlesMutex);
    g_handles.insert(hic);
    return hic;
}

int32_t ICClose(HIC hic) {
    {
        std::lock_guard lock(g_handlesMutex);
        // The handle is removed under the lock before it is deleted, so closing it a second time
        // gets ICERR_BADHANDLE.
        if (hic == nullptr || g_handles.erase(hic) == 0)
            return ICERR_BADHANDLE;
    }
    delete hic;
    return ICERR_OK;
}

int32_t ICGetInfo(HIC hic, ICINFO* info, uint32_t size) {
    if (!IsOpen(hic) || info == nullptr)
        return 0;
    ICINFO full;
    FillInfo(*hic->codec, full);
    // Copies only as many bytes as size allows and returns that count; 0 means a bad handle or a
    // null buffer.
    const uint32_t copied = std::min<uint32_t>(size, sizeof full);
    std::memcpy(info, &full, copied);
    return static_cast<int32_t>(copied);
}

int32_t ICCompressQuery(HIC hic, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    if (in == nullptr)
        return ICERR_BADPARAM;
    // An output header, if given, must name this codec and match the input's width and absolute
    // height, so a negative input height matches a positive output height.
    if (out != nullptr && (out->biCompression != hic->codec->fourcc || out->biWidth != in->biWidth ||
                           out->biHeight != std::abs(in->biHeight)))
        return ICERR_BADFORMAT;
    // The encoder itself is the judge of sizes and depths it can take.
    return OpenEncoder(hic, in) != nullptr ? ICERR_OK : ICERR_BADFORMAT;
}

int32_t ICCompressGetFormatSize(HIC hic, const BITMAPINFOHEADER* in) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    const std::unique_ptr<FrameEncoder> encoder = OpenEncoder(hic, in);
    if (encoder == nullptr)
        return ICERR_BADFORMAT;
    return static_cast<int32_t>(encoder->OutputFormat().size());
}

int32_t ICCompressGetFormat(HIC hic, const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    if (out == nullptr)
        return ICERR_BADPARAM;
    const std::unique_ptr<FrameEncoder> encoder = OpenEncoder(hic, in);
    if (encoder == nullptr)
        return ICERR_BADFORMAT;
    const std::vector<uint8_t> format = encoder->OutputFormat();
    // The whole format is copied, so out must hold as many bytes as ICCompressGetFormatSize
    // returned.
    std::memcpy(out, format.data(), format.size());
    return ICERR_OK;
}

int32_t ICGetState(HIC hic, void* state, uint32_t size) {
    if (!IsOpen(hic))
        return 0;
    const std::string text = FormatCodecState(*hic->codec, hic->values);
    // A null buffer asks for the size; a buffer that is too small gets 0 and nothing is written.
    if (state == nullptr)
        return static_cast<int32_t>(text.size());
    if (size < text.size())
        return 0;
    std::memcpy(state, text.data(), text.size());
    return static_cast<int32_t>(text.size());
}

int32_t ICSetState(HIC hic, const void* state, uint32_t size) {
    if (!IsOpen(hic))
        return 0;
    // A null state resets to the defaults and returns 0. Otherwise the call returns size on
    // success, or 0 with values left unchanged.
    if (state == nullptr) {
        hic->values = hic->codec->DefaultValues();
        return 0;
    }
    return ParseCodecState(*hic->codec, state, size, hic->values) ? static_cast<int32_t>(size) : 0;
}

const CodecDescriptor* ICGetCodec(HIC hic) {
    return IsOpen(hic) ? hic->codec : nullptr;
}

int32_t ICGetSetting(HIC hic, size_t index) {
    return IsOpen(hic) && index < hic->values.size() ? hic->values[index] : 0;
}

bool ICSetSetting(HIC hic, size_t index, int32_t value) {
    // Both the index and the setting's range are checked before storing, so this path stores only
    // values that Accepts allows.
    if (!IsOpen(hic) || index >= hic->values.size() || !hic->codec->settings[index].Accepts(value))
        return false;
    hic->values[index] = value;
    return true;
}

int32_t ICGetDefaultQuality(HIC hic, uint32_t* quality) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    if (quality == nullptr)
        return ICERR_BADPARAM;
    *quality = static_cast<uint32_t>(hic->codec->defaultQuality);
    return ICERR_OK;
}

int32_t ICGetDefaultKeyFrameRate(HIC hic, uint32_t* keyRate) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    if (keyRate == nullptr)
        return ICERR_BADPARAM;
    *keyRate = static_cast<uint32_t>(hic->codec->defaultKeyRate);
    return ICERR_OK;
}

void ICSetDialogProvider(const ICDialogProvider* provider) {
    g_dialogProvider = provider;
}

int32_t ICQueryConfigure(HIC hic) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    const ICDialogProvider* provider = g_dialogProvider;
    // Configuring is offered only when a provider with a configure callback is installed and the
    // codec has settings to show.
    return provider != nullptr && provider->configure != nullptr && !hic->codec->settings.empty()
               ? ICERR_OK
               : ICERR_UNSUPPORTED;
}

int32_t ICConfigure(HIC hic, void* parent) {
    const int32_t query = ICQueryConfigure(hic);
    return query != ICERR_OK ? query : g_dialogProvider.load()->configure(hic, parent);
}

int32_t ICQueryAbout(HIC hic) {
    if (!IsOpen(hic))
        return ICERR_BADHANDLE;
    const ICDialogProvider* provider = g_dialogProvider;
    return provider != nullptr && provider->about != nullptr ? ICERR_OK : ICERR_UNSUPPORTED;
}

int32_t ICAbout(HIC hic, void* parent) {
    const int32_t query = ICQueryAbout(hic);
    if (query == ICERR_OK)
        g_dialogProvider.load()->about(hic, parent);
    return query;
}

bool ICSeqCompressFrameStart(COMPVARS* pc, const BITMAPINFOHEADER* in) {
    if (pc == nullptr || !IsOpen(pc->hic) || pc->hic->mode != ICMODE_COMPRESS)
        return false;
    // Any sequence already running on pc is ended first, which frees its headers and its encoder.
    ICSeqCompressFrameEnd(pc);
    const EncoderRequest request{pc->lQ, pc->lKey, pc->lDataRate};
    std::unique_ptr<FrameEncoder> encoder = OpenEncoder(pc->hic, in, request);
    if (encoder == nullptr)
        return false;
    pc->hic->sequenceInput = *in;
    pc->hic->sequenceRequest = request;
    const std::vector<uint8_t> format = encoder->OutputFormat();
    pc->lpbiIn = CopyBytes<BITMAPINFOHEADER>(in, sizeof(BITMAPINFOHEADER));
    pc->lpbiOut = CopyBytes<BITMAPINFOHEADER>(format.data(), format.size());
    if (pc->lpbiIn == nullptr || pc->lpbiOut == nullptr) {
        ICSeqCompressFrameEnd(pc);
        return false;
    }
    // The encoder is stored only after every step has succeeded, and the frame and key counters
    // restart at 0.
    pc->hic->sequence = std::move(encoder);
    pc->lFrame = 0;
    pc->lKeyCount = 0;
    return true;
}

void* ICSeqCompressFrame(COMPVARS* pc, uint32_t flags, const void* bits, int32_t* keyFrame, int32_t* size) {
    if (pc == nullptr || !IsOpen(pc->hic) || pc->hic->sequence == nullptr || bits == nullptr)
        return nullptr;
    HIC hic = pc->hic;
    bool key = false;
    const bool forceKey = (flags & ICCOMPRESS_KEYFRAME) != 0;
    // Encode writes into the handle's output buffer, which each frame reuses; the returned pointer
    // therefore describes only the latest frame.
    if (!hic->sequence->Encode(bits, forceKey, hic->output, key))
        return nullptr;
    if (forceKey && !key && hic->codec->interFrames) {
        // Some encoders (FFV1) place key frames by their interval alone; a fresh encoder starts
        // with one, and its stream goes on where the old one stopped.
        std::unique_ptr<FrameEncoder> fresh = OpenEncoder(hic, &hic->sequenceInput, hic->sequenceRequest);
        // If the fresh encoder cannot open or encode, the call returns nullptr and the old encoder
        // stays in the handle.
        if (fresh == nullptr || !fresh->Encode(bits, true, hic->output, key))
            return nullptr;
        hic->sequence = std::move(fresh);
    }
    // Every frame of an intra-only compressor decodes on its own, whatever the encoder flagged.
    key = key || !hic->codec->interFrames;
    ++pc->lFrame;
    // lKeyCount counts the frames since the last key frame: after key, delta, delta it is 2, and
    // the next key frame sets it back to 0.
    pc->lKeyCount = key ? 0 : pc->lKeyCount + 1;
    pc->lpBitsOut = hic->output.data();
    if (keyFrame != nullptr)
        *keyFrame = key ? 1 : 0;
    if (size != nullptr)
        *size = static_cast<int32_t>(hic->output.size());
    return hic->output.data();
}

void ICSeqCompressFrameEnd(COMPVARS* pc) {
    if (pc == nullptr)
        return;
    // For a handle that is already closed, the handle is left alone, but the headers are still
    // freed and the pointers cleared, so ending twice frees nothing twice.
    if (IsOpen(pc->hic))
        pc->hic->sequence.reset();
    std::free(pc->lpbiIn);
    std::free(pc->lpbiOut);
    pc->lpbiIn = nullptr;
    pc->lpbiOut = nullptr;
    pc->lpBitsOut = nullptr;
}

void ICCompressorFree(COMPVARS* pc) {
    if (pc == nullptr)
        return;
    ICSeqCompressFrameEnd(pc);
    // ICClose refuses a handle that is already closed, so freeing twice does not delete twice; hic
    // is cleared in either case.
    if (pc->hic != nullptr)
        ICClose(pc->hic);
    pc->hic = nullptr;
}
