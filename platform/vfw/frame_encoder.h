#ifndef QV_PLATFORM_VFW_FRAME_ENCODER_H
#define QV_PLATFORM_VFW_FRAME_ENCODER_H

// One libavcodec encoder set up for a sequence of equal frames: bottom-up (or top-down) 24- or
// 32-bit RGB rows in, one compressed frame out for every frame in. Encoders that would hold frames
// back are set to zero delay.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/codec_table.h"
#include "platform/vfw/video_formats.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// What a stream asks of the encoder; values at or below 0 (quality below 0) leave the
// compressor's default.
struct EncoderRequest {
    int32_t quality = kDefaultQuality;
    int32_t keyRate = 0;
    int32_t dataRate = 0; // kilobytes per second
};

class FrameEncoder {
public:
    // The frame formats any compressor of this layer takes: uncompressed RGB of 24 or 32 bits.
    static bool IsSupportedInput(const BITMAPINFOHEADER& input);

    // Null when the encoder refuses the format or the settings.
    static std::unique_ptr<FrameEncoder> Open(const CodecDescriptor& codec,
                                              const std::vector<int32_t>& values,
                                              const BITMAPINFOHEADER& input, const EncoderRequest& request);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // The stored format: a bitmap header with the compressor's code and whatever data the decoder
    // needs after it, padded to an even size.
    std::vector<uint8_t> OutputFormat() const;

    // Whether the encoder, with its default settings, takes frames of that format.
    static bool CanEncode(const CodecDescriptor& codec, const BITMAPINFOHEADER& input);

    // Compresses one frame of the input format; false when the encoder gave nothing back. keyFrame
    // tells whether the frame decodes on its own.
    bool Encode(const void* bits, std::vector<uint8_t>& out, bool& keyFrame);

private:
    FrameEncoder() = default;

    const CodecDescriptor* codec_ = nullptr;
    BITMAPINFOHEADER input_{};
    int32_t inputStride_ = 0;
    int32_t frameQuality_ = 0; // lambda of a fixed quantiser, else 0
    int64_t nextPts_ = 0;
    AVCodecContext* context_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

#endif
