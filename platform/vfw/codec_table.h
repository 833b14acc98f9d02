#ifndef QV_PLATFORM_VFW_CODEC_TABLE_H
#define QV_PLATFORM_VFW_CODEC_TABLE_H

// The compressors this layer offers: libavcodec encoders whose output AVI readers expect under the
// four-character code they are listed with. Each has a few settings of its own (its configuration,
// saved with the codec choice) on top of the quality and key-frame rate that every stream may ask for.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vfw/video_formats.h"

// One setting of a compressor: either one of named choices (a value is the choice's index) or an
// integer in a range.
struct CodecSetting {
    const char* key;                  // in the saved settings
    const char* label;                // in the configuration box
    const char* option;               // the encoder option it sets
    std::vector<const char*> choices; // the option's values; empty for an integer
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;

    bool IsChoice() const { return !choices.empty(); }
    bool Accepts(int32_t value) const {
        return IsChoice() ? value >= 0 && static_cast<size_t>(value) < choices.size()
                          : value >= minimum && value <= maximum;
    }
};

// How quality 0..10000 reaches the encoder.
enum class QualityMapping {
    None,      // lossless: every frame comes back exactly, there is nothing to trade
    Quantiser, // fixed quantiser 31 (quality 0) to 2 (quality 10000)
    RateFactor // x264's constant rate factor, 51 (quality 0) to 0 (quality 10000)
};

struct CodecDescriptor {
    FOURCC fourcc;
    const char* encoder;        // libavcodec encoder name
    const wchar_t* name;        // short name
    const wchar_t* description; // what the compressor list shows
    int32_t pixelFormat24;      // AVPixelFormat for 24-bit frames
    int32_t pixelFormat32;      // AVPixelFormat for 32-bit frames
    QualityMapping quality;
    int32_t defaultQuality;
    bool interFrames;       // frames may depend on earlier ones; key-frame rate applies
    int32_t defaultKeyRate; // 1 for compressors whose every frame is a key frame
    bool usesDataRate;      // a data rate asked for switches to bit-rate control
    bool evenSizeOnly;      // refuses odd widths and heights (x264 also leaks when asked to take them)
    std::vector<CodecSetting> settings;

    std::vector<int32_t> DefaultValues() const;
};

// Every compressor this layer knows, whether or not libavcodec has its encoder.
std::span<const CodecDescriptor> KnownCodecs();

// The known compressors whose encoder libavcodec has and that are not hidden, in the order of
// KnownCodecs.
std::vector<const CodecDescriptor*> InstalledCodecs();

// Leaves the compressors with these codes out of InstalledCodecs, as if their encoders were
// missing; for tests and benchmarks of the choice between codecs. An empty list shows all again.
void HideCodecs(const std::vector<FOURCC>& codes);

// The installed compressor with that code, or null.
const CodecDescriptor* FindInstalledCodec(FOURCC fourcc);

#endif
