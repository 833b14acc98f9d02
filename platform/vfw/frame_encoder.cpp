/*
 * Wraps one libavcodec encoder and a swscale converter for a run of same-size RGB frames. Open
 * checks the input and the settings, then configures the codec context from the descriptor, the
 * setting values and the stream's request. It then allocates the frame and the converter; on any
 * failure it drops the half-built object, whose destructor frees what exists. Encode converts each
 * bitmap, feeds it in and requires exactly one packet back. OutputFormat builds the stored header
 * with the encoder's extra data appended.
 */
#include "platform/vfw/frame_encoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Frames larger than this would overflow the 32-bit sizes of the bitmap header.
constexpr int32_t kMaxDimension = 16384;

// Bitmap rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, rounded up
// to 16, while 3 pixels at 32 bits are already 12.
int32_t RowBytes(int32_t width, int32_t bitCount) {
    return (width * (bitCount / 8) + 3) / 4 * 4;
}

void QuietLibraries() {
    // Encoders report what they do on every open; the caller reports failures itself.
    static const bool once = [] {
        // Lowers the level only while it is still at the library default, so a level set elsewhere
        // is kept; the static runs this once per process.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

bool SetOption(AVCodecContext* context, const char* name, const std::string& value) {
    return av_opt_set(context, name, value.c_str(), AV_OPT_SEARCH_CHILDREN) >= 0;
}

} // namespace

bool FrameEncoder::IsSupportedInput(const BITMAPINFOHEADER& input) {
    const int64_t height = std::llabs(static_cast<int64_t>(input.biHeight));
    if (input.biSize < sizeof(BITMAPINFOHEADER) || input.biPlanes != 1 || input.biCompression != BI_RGB ||
        (input.biBitCount != 24 && input.biBitCount != 32) || input.biWidth <= 0 ||
        input.biWidth > kMaxDimension || height == 0 || height > kMaxDimension)
        return false;
    // A stated image size must hold the whole frame, which is all the caller promises to give.
    const int64_t frameSize = int64_t{RowBytes(input.biWidth, input.biBitCount)} * height;
    return input.biSizeImage == 0 || input.biSizeImage >= frameSize;
}

std::unique_ptr<FrameEncoder> FrameEncoder::Open(const CodecDescriptor& codec,
                                                 const std::vector<int32_t>& values,
                                                 const BITMAPINFOHEADER& input,
                                                 const EncoderRequest& request) {
    // Odd sizes are refused for codecs that need even ones; a negative odd height fails too,
    // because its remainder is -1.
    if (!IsSupportedInput(input) || values.size() != codec.settings.size() ||
        (codec.evenSizeOnly && (input.biWidth % 2 != 0 || input.biHeight % 2 != 0)))
        return nullptr;
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
    if (encoder == nullptr)
        return nullptr;
    QuietLibraries();

    std::unique_ptr<FrameEncoder> self(new FrameEncoder);
    self->codec_ = &codec;
    self->input_ = input;
    self->inputStride_ = RowBytes(input.biWidth, input.biBitCount);
    const int width = input.biWidth;
    const int height = std::abs(input.biHeight);
    const auto pixelFormat =
        static_cast<AVPixelFormat>(input.biBitCount == 32 ? codec.pixelFormat32 : codec.pixelFormat24);

    AVCodecContext* context = self->context_ = avcodec_alloc_context3(encoder);
    if (context == nullptr)
        return nullptr;
    context->width = width;
    context->height = height;
    context->pix_fmt = pixelFormat;
    // Timestamps count frames from 0 through nextPts_, so each frame is one tick of this clock.
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->max_b_frames = 0;
    // Frame threads hold frames back; slices do not.
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = 0;
    if (pixelFormat == AV_PIX_FMT_YUVJ420P)
        context->color_range = AVCOL_RANGE_JPEG;
    if (codec.interFrames)
        context->gop_size = request.keyRate > 0 ? request.keyRate : codec.defaultKeyRate;

    for (size_t i = 0; i < codec.settings.size(); ++i) {
        const CodecSetting& setting = codec.settings[i];
        if (!setting.Accepts(values[i]))
            return nullptr;
        // A choice value is an index into the choice strings, and those strings are what the
        // option takes; a number is passed as its decimal text.
        const std::string value = setting.IsChoice()
                                      ? std::string(setting.choices[static_cast<size_t>(values[i])])
                                      : std::to_string(values[i]);
        if (!SetOption(context, setting.option, value))
            return nullptr;
    }

    const int32_t quality =
        request.quality < 0 ? codec.defaultQuality : std::min(request.quality, kMaxQuality);
    const bool byDataRate = codec.usesDataRate && request.dataRate > 0;
    // A data rate wins over quality when the codec uses one: for example, 100 kilobytes a second
    // is 100 × 8 × 1024 = 819200 bits a second.
    if (byDataRate) {
        context->bit_rate = int64_t{request.dataRate} * 8 * 1024;
    } else if (codec.quality == QualityMapping::Quantiser) {
        // Maps quality 0 to 10000 linearly onto quantiser 31 down to 2, so 10000 gives 2 and 5000
        // gives 16.5. The result is kept as a lambda and also put on each frame.
        const double quantiser = 31.0 - quality * 29.0 / kMaxQuality;
        self->frameQuality_ = static_cast<int32_t>(std::lround(quantiser * FF_QP2LAMBDA));
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = self->frameQuality_;
    } else if (codec.quality == QualityMapping::RateFactor) {
        // The same mapping onto the rate factor: quality 0 gives 51, 5000 gives 25.5 and 10000
        // gives 0.
        if (!SetOption(context, "crf", std::to_string(51.0 - quality * 51.0 / kMaxQuality)))
            return nullptr;
    }
    // Zero-latency tuning stops libx264 from buffering frames ahead, which keeps Encode's
    // one-packet-per-frame rule.
    if (std::strcmp(codec.encoder, "libx264") == 0 &&
        (!SetOption(context, "tune", "zerolatency") || !SetOption(context, "forced-idr", "1")))
        return nullptr;

    if (avcodec_open2(context, encoder, nullptr) < 0)
        return nullptr;

    self->frame_ = av_frame_alloc();
    self->packet_ = av_packet_alloc();
    if (self->frame_ == nullptr || self->packet_ == nullptr)
        return nullptr;
    self->frame_->format = pixelFormat;
    self->frame_->width = width;
    self->frame_->height = height;
    if (av_frame_get_buffer(self->frame_, 0) < 0)
        return nullptr;
    const AVPixelFormat source = input.biBitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    self->scaler_ =
        sws_getContext(width, height, source, width, height, pixelFormat,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (self->scaler_ == nullptr)
        return nullptr;
    return self;
}

FrameEncoder::~FrameEncoder() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

std::vector<uint8_t> FrameEncoder::OutputFormat() const {
    const size_t extra = context_->extradata != nullptr && context_->extradata_size > 0
                             ? static_cast<size_t>(context_->extradata_size)
                             : 0;
    // An odd amount of extra data gets one zero byte of padding: 5 bytes give 40 + 5 + 1 = 46.
    std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + extra + (extra & 1), 0);
    BITMAPINFOHEADER format{};
    format.biSize = static_cast<uint32_t>(bytes.size());
    format.biWidth = input_.biWidth;
    format.biHeight = std::abs(input_.biHeight);
    format.biPlanes = 1;
    // Some decoders (HuffYUV) tell their bitstream by the depth.
    format.biBitCount = static_cast<uint16_t>(
        context_->bits_per_coded_sample > 0 ? context_->bits_per_coded_sample : input_.biBitCount);
    format.biCompression = codec_->fourcc;
    format.biSizeImage = static_cast<uint32_t>(inputStride_) * static_cast<uint32_t>(format.biHeight);
    std::memcpy(bytes.data(), &format, sizeof format);
    if (extra > 0)
        std::memcpy(bytes.data() + sizeof format, context_->extradata, extra);
    return bytes;
}

bool FrameEncoder::CanEncode(const CodecDescriptor& codec, const BITMAPINFOHEADER& input) {
    // Does a full open with default settings and discards it, so the answer covers every refusal
    // Open can give.
    return Open(codec, codec.DefaultValues(), input, {}) != nullptr;
}

bool FrameEncoder::Encode(const void* bits, std::vector<uint8_t>& out, bool& keyFrame) {
    // If the encoder still holds a reference to the frame's buffers, making the frame writable
    // gives it fresh ones.
    if (bits == nullptr || av_frame_make_writable(frame_) < 0)
        return false;
    // Encoders take rows top-down; a positive height means the bitmap's rows are bottom-up.
    const int height = std::abs(input_.biHeight);
    const uint8_t* first = static_cast<const uint8_t*>(bits);
    int stride = inputStride_;
    if (input_.biHeight > 0) {
        // For bottom-up rows, start at the last row and step backwards: 4 rows of 12 bytes start
        // 36 bytes in, with stride -12.
        first += static_cast<ptrdiff_t>(height - 1) * inputStride_;
        stride = -stride;
    }
    const uint8_t* const planes[1] = {first};
    const int strides[1] = {stride};
    if (sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize) != height)
        return false;
    frame_->pts = nextPts_++;
    frame_->pict_type = AV_PICTURE_TYPE_NONE;
    frame_->quality = frameQuality_;
    if (avcodec_send_frame(context_, frame_) < 0)
        return false;
    // One frame in must give one packet out; an encoder still holding the frame counts as failure.
    if (avcodec_receive_packet(context_, packet_) < 0)
        return false;
    out.assign(packet_->data, packet_->data + packet_->size);
    // Every frame of an intra-only compressor decodes on its own, whatever the encoder flagged.
    keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0 || !codec_->interFrames;
    av_packet_unref(packet_);
    // A zero-delay encoder has nothing more; a second packet would shift every later frame.
    if (avcodec_receive_packet(context_, packet_) >= 0) {
        av_packet_unref(packet_);
        return false;
    }
    return true;
}
