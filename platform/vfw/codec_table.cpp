/*
 * Holds the fixed table of compressors this layer can offer, and filters it by which encoders
 * libavcodec has and by a list of hidden codes. KnownCodecs builds the table once. InstalledCodecs
 * probes each encoder by name on its first call and caches the result, then removes hidden codes
 * on every call. FindInstalledCodec searches that filtered list.
 */
#include "platform/vfw/codec_table.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

// Gives one value per setting, in the order of settings; ParseCodecState, ICGetSetting and
// ICSetSetting index their values the same way.
std::vector<int32_t> CodecDescriptor::DefaultValues() const {
    std::vector<int32_t> values;
    values.reserve(settings.size());
    for (const CodecSetting& setting : settings)
        values.push_back(setting.defaultValue);
    return values;
}

// For a choice setting, minimum and maximum are 0 and the default is an index: PNG1's pred default
// 4 is "paeth", and x264's preset default 2 is "veryfast".
std::span<const CodecDescriptor> KnownCodecs() {
    // Lossless compressors first: they are the ones an animation of a fractal wants.
    static const std::vector<CodecDescriptor> codecs = {
        {MakeFourCC('P', 'N', 'G', '1'),
         "png",
         L"PNG1",
         L"PNG (lossless)",
         AV_PIX_FMT_RGB24,
         AV_PIX_FMT_RGBA,
         QualityMapping::None,
         kMaxQuality,
         false,
         1,
         false,
         false,
         {{"pred", "Prediction", "pred", {"none", "sub", "up", "avg", "paeth", "mixed"}, 0, 0, 4},
          {"level", "Compression level", "compression_level", {}, 0, 9, 6}}},
        {MakeFourCC('H', 'F', 'Y', 'U'),
         "huffyuv",
         L"HFYU",
         L"HuffYUV (lossless)",
         AV_PIX_FMT_RGB24,
         AV_PIX_FMT_BGRA,
         QualityMapping::None,
         kMaxQuality,
         false,
         1,
         false,
         false,
         // The median predictor is for YUV frames only.
         {{"pred", "Prediction", "pred", {"left", "plane"}, 0, 0, 0}}},
        {MakeFourCC('Z', 'L', 'I', 'B'),
         "zlib",
         L"ZLIB",
         L"LCL ZLIB (lossless)",
         AV_PIX_FMT_BGR24,
         AV_PIX_FMT_BGR24,
         QualityMapping::None,
         kMaxQuality,
         false,
         1,
         false,
         false,
         {{"level", "Compression level", "compression_level", {}, 1, 9, 6}}},
        {MakeFourCC('F', 'F', 'V', '1'),
         "ffv1",
         L"FFV1",
         L"FFV1 (lossless)",
         AV_PIX_FMT_0RGB32,
         AV_PIX_FMT_RGB32,
         QualityMapping::None,
         kMaxQuality,
         true,
         25,
         false,
         false,
         {{"coder", "Coder", "coder", {"rice", "range_def", "range_tab"}, 0, 0, 1},
          {"context", "Large context", "context", {}, 0, 1, 0}}},
        {MakeFourCC('M', 'J', 'P', 'G'),
         "mjpeg",
         L"MJPG",
         L"Motion JPEG",
         AV_PIX_FMT_YUVJ420P,
         AV_PIX_FMT_YUVJ420P,
         QualityMapping::Quantiser,
         8500,
         false,
         1,
         false,
         false,
         {{"huffman", "Huffman tables", "huffman", {"default", "optimal"}, 0, 0, 1}}},
        {MakeFourCC('F', 'M', 'P', '4'),
         "mpeg4",
         L"FMP4",
         L"MPEG-4 Part 2",
         AV_PIX_FMT_YUV420P,
         AV_PIX_FMT_YUV420P,
         QualityMapping::Quantiser,
         8500,
         true,
         25,
         true,
         false,
         {{"mbd", "Macroblock decision", "mbd", {"simple", "bits", "rd"}, 0, 0, 1}}},
        {MakeFourCC('H', '2', '6', '4'),
         "libx264",
         L"H264",
         L"H.264 (x264)",
         AV_PIX_FMT_YUV420P,
         AV_PIX_FMT_YUV420P,
         QualityMapping::RateFactor,
         6000,
         true,
         25,
         true,
         true,
         {{"preset",
           "Preset",
           "preset",
           {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"},
           0,
           0,
           2}}},
    };
    // The span views a function-local static that lives for the rest of the program, so the
    // descriptor pointers handed out by InstalledCodecs stay valid.
    return codecs;
}

namespace {

// Guards g_hidden, which is read and replaced only while this mutex is held.
std::mutex g_hiddenMutex;
std::vector<FOURCC> g_hidden;

} // namespace

std::vector<const CodecDescriptor*> InstalledCodecs() {
    // The encoder probe runs once, in a static initialiser; later calls reuse its result without
    // asking libavcodec again.
    static const std::vector<const CodecDescriptor*> available = [] {
        std::vector<const CodecDescriptor*> found;
        for (const CodecDescriptor& codec : KnownCodecs())
            if (avcodec_find_encoder_by_name(codec.encoder) != nullptr)
                found.push_back(&codec);
        return found;
    }();
    // Hiding is applied on each call, so HideCodecs takes effect at once without probing
    // libavcodec again.
    std::lock_guard lock(g_hiddenMutex);
    std::vector<const CodecDescriptor*> installed;
    for (const CodecDescriptor* codec : available)
        if (std::find(g_hidden.begin(), g_hidden.end(), codec->fourcc) == g_hidden.end())
            installed.push_back(codec);
    return installed;
}

void HideCodecs(const std::vector<FOURCC>& codes) {
    std::lock_guard lock(g_hiddenMutex);
    // The new list replaces the previous one instead of adding to it; codes that are not in the
    // table are never matched.
    g_hidden = codes;
}

// Searches the filtered list, so a hidden compressor or one without an encoder gives null even
// though KnownCodecs lists it.
const CodecDescriptor* FindInstalledCodec(FOURCC fourcc) {
    for (const CodecDescriptor* codec : InstalledCodecs())
        if (codec->fourcc == fourcc)
            return codec;
    return nullptr;
}
