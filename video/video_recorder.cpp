/*
 * Records 24- or 32-bit frames into an AVI file through AviWriter. Frames are stored as they are
 * or compressed by a FrameEncoder built from the CodecChoice copied at opening. Open or
 * OpenWithFormat sets the input format and frame size and opens the writer and the encoder.
 * AddFrame hands each frame over, and its overload with a size and layout converts the frame
 * first. Close completes the file, and each failure leaves a heap copy of its text in lastError.
 */
#include "video/video_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t RowBytes(int64_t width, int32_t bitCount) {
    // Bytes per row, padded to a multiple of 4: two pixels of 24 bits take 6 bytes, stored in 8.
    return (width * (bitCount / 8) + 3) / 4 * 4;
}

} // namespace

void InitRgb24Header(BITMAPINFOHEADER* header, int32_t width, int32_t height) {
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<uint32_t>(RowBytes(width, 24) * std::abs(int64_t{height}));
}

VideoRecorder::VideoRecorder()
    : writer(nullptr), inputFormat{}, frameSize(0), fps(23.98f), lastError(nullptr) {}

VideoRecorder::~VideoRecorder() {
    // The file is completed before the error text is freed, since Close may set a new one.
    Close();
    std::free(lastError);
}

bool VideoRecorder::Open(const char* path, int32_t width, int32_t height, const CodecChoice& codec) {
    InitRgb24Header(&inputFormat, width, height);
    // Passes a copy, because OpenWithFormat copies its input into inputFormat and would otherwise
    // copy the header onto itself.
    const BITMAPINFOHEADER input = inputFormat;
    return OpenWithFormat(path, &input, codec);
}

bool VideoRecorder::OpenWithFormat(const char* path, const BITMAPINFOHEADER* input, const CodecChoice& codec) {
    // Only the fixed header is copied, so a longer header is refused. This failure sets errno but
    // not lastError.
    if (input == nullptr || input->biSize > sizeof(BITMAPINFOHEADER)) {
        errno = EINVAL;
        return false;
    }
    // A recorder opened again starts a new file.
    const CodecChoice choice = codec;
    Close();
    codec_ = choice;
    path_ = path != nullptr ? path : "";
    std::memcpy(&inputFormat, input, sizeof inputFormat);
    frameSize = static_cast<int32_t>(inputFormat.biSizeImage);
    if (codec_.IsCompressed())
        return OpenEncoder(path);

    const bool plainRgb24 = inputFormat.biPlanes == 1 && inputFormat.biBitCount == 24 &&
                            inputFormat.biCompression == BI_RGB && inputFormat.biClrImportant == 0;
    // Plain 24-bit RGB goes through the writer's RGB path with only width and height. Any other
    // format is passed whole, with code 0.
    writer = plainRgb24 ? AviWriter::OpenRgb24(path, static_cast<uint32_t>(inputFormat.biWidth),
                                               inputFormat.biHeight, fps)
                        : AviWriter::OpenWithFormat(path, 0, &inputFormat, fps);
    if (writer == nullptr)
        return SetErrnoError();
    // The writer works out the size of formats that leave it 0.
    frameSize = static_cast<int32_t>(writer->format->biSizeImage);
    return true;
}

bool VideoRecorder::OpenEncoder(const char* path) {
    const CodecDescriptor* codec = codec_.Codec();
    const EncoderRequest request{codec_.quality, codec_.keyRate, codec_.dataRate};
    if (codec != nullptr)
        encoder_ = FrameEncoder::Open(*codec, codec_.settings, inputFormat, request);
    // Close has already reset encoder_, so it is null here when the codec is not installed or
    // would not open.
    if (encoder_ == nullptr) {
        // A codec that takes the frames with its settings but not at the rates asked of it could
        // give a format but not start.
        const bool hasFormat =
            codec != nullptr && FrameEncoder::Open(*codec, codec_.settings, inputFormat, {}) != nullptr;
        SetError(hasFormat ? "couldn't start video compression" : "couldn't get format from codec");
        return false;
    }
    const std::vector<uint8_t> format = encoder_->OutputFormat();
    // The stream takes the encoder's output format under the codec's FOURCC.
    writer = AviWriter::OpenWithFormat(path, codec_.code,
                                       reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), fps);
    if (writer == nullptr) {
        // No encoder outlives a failed file open.
        encoder_.reset();
        return SetErrnoError();
    }
    AviWriter::SetQuality(writer, codec_.quality);
    return true;
}

void VideoRecorder::SetSoftwareName() {
    if (writer != nullptr)
        AviWriter::SetSoftwareName(writer);
}

bool VideoRecorder::AddFrame(const void* bits) {
    if (writer == nullptr) {
        SetError("no AVI file is open");
        return false;
    }
    const void* data = bits;
    int32_t size = frameSize;
    if (encoder_ != nullptr) {
        bool keyFrame = false;
        if (!encoder_->Encode(bits, packet_, keyFrame)) {
            SetError("couldn't compress frame");
            return false;
        }
        data = packet_.data();
        size = static_cast<int32_t>(packet_.size());
        // The key-frame flag is set before the frame it describes is added.
        AviWriter::SetKeyFrame(writer, keyFrame);
    }
    // Cleared so that a writer failure that sets no errno leaves lastError unchanged instead of
    // reporting an old errno.
    errno = 0;
    if (AviWriter::AddFrame(writer, data, size) != 0) {
        if (errno != 0)
            SetErrnoError();
        return false;
    }
    return true;
}

bool VideoRecorder::AddFrame(const void* bits, int32_t width, int32_t height, int32_t bitsPerPixel,
                             int32_t stride) {
    if (writer == nullptr) {
        SetError("no AVI file is open");
        return false;
    }
    // Before the first frame, a different size reopens the same path at that size with the same
    // codec, replacing the empty file. A recording opened at 320 x 240 that gets a 640 x 480 frame
    // becomes 640 x 480 with 1920-byte rows.
    if ((width != inputFormat.biWidth || height != inputFormat.biHeight) && GetFrameCount() == 0 &&
        width > 0 && height > 0 && inputFormat.biCompression == BI_RGB) {
        BITMAPINFOHEADER resized = inputFormat;
        resized.biWidth = width;
        resized.biHeight = height;
        resized.biSizeImage = static_cast<uint32_t>(RowBytes(width, inputFormat.biBitCount) * height);
        // Copied first because OpenWithFormat assigns path_ from the pointer it is given.
        const std::string path = path_;
        if (!OpenWithFormat(path.c_str(), &resized, codec_))
            return false;
    }
    if (width != inputFormat.biWidth || height != inputFormat.biHeight) {
        const std::string text = "frame is " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels, the recording " + std::to_string(inputFormat.biWidth) + " x " +
                                 std::to_string(inputFormat.biHeight);
        SetError(text.c_str());
        return false;
    }
    const int32_t depth = inputFormat.biBitCount;
    // Only bottom-up frames (positive height) of 24 or 32 bits whose stride holds a full row are
    // taken.
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || (depth != 24 && depth != 32) || height <= 0 ||
        stride < width * (bitsPerPixel / 8) || inputFormat.biCompression != BI_RGB) {
        const std::string text =
            "frames of " + std::to_string(bitsPerPixel) + " bits per pixel cannot be recorded";
        SetError(text.c_str());
        return false;
    }
    const int64_t rowBytes = RowBytes(width, depth);
    if (bitsPerPixel == depth && stride == rowBytes)
        return AddFrame(bits);

    // Zero-filled so that row padding is written as zeros; the buffer is reused between frames.
    converted_.assign(static_cast<size_t>(rowBytes * height), 0);
    const int sourceStep = bitsPerPixel / 8;
    const int targetStep = depth / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = static_cast<const uint8_t*>(bits) + static_cast<int64_t>(y) * stride;
        uint8_t* target = converted_.data() + y * rowBytes;
        // Alpha is dropped going to 24 bits and opaque going to 32.
        for (int32_t x = 0; x < width; ++x, source += sourceStep, target += targetStep) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            if (targetStep == 4)
                target[3] = sourceStep == 4 ? source[3] : 0xFF;
        }
    }
    return AddFrame(converted_.data());
}

int32_t VideoRecorder::GetFrameCount() const {
    return writer != nullptr ? AviWriter::GetFrameCount(writer) : 0;
}

bool VideoRecorder::Close() {
    bool completed = true;
    if (writer != nullptr) {
        errno = 0;
        // The last completion may be where a full disk shows.
        if (AviWriter::Close(writer) != 0) {
            completed = false;
            // Sets EIO when the writer failed without setting errno, so the error text always
            // names a failure.
            if (errno == 0)
                errno = EIO;
            SetErrnoError();
        }
        // The writer is dropped even when closing fails, so the recorder can be opened again.
        writer = nullptr;
    }
    encoder_.reset();
    return completed;
}

void VideoRecorder::SetError(const char* text) {
    std::free(lastError);
    lastError = text != nullptr ? strdup(text) : nullptr;
}

bool VideoRecorder::SetErrnoError() {
    // Returns false so that a failing open can end with return SetErrnoError().
    SetError(std::strerror(errno));
    return false;
}
