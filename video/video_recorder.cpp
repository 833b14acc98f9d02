#include "video/video_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/vfw/compression_manager.h"
#include "video/codec_settings.h"

namespace {

int64_t RowBytes(int64_t width, int32_t bitCount) {
    return (width * (bitCount / 8) + 3) / 4 * 4;
}

} // namespace

VideoRecorder::VideoRecorder()
    : compVars(static_cast<COMPVARS*>(std::calloc(1, sizeof(COMPVARS)))), writer(nullptr), inputFormat{},
      frameSize(0), compressing(false), fps(23.98f), lastError(nullptr) {}

VideoRecorder::~VideoRecorder() {
    Close();
    ICCompressorFree(compVars);
    std::free(compVars);
    std::free(lastError);
}

bool VideoRecorder::Open(const char* path, int32_t width, int32_t height) {
    InitRgb24Header(&inputFormat, width, height);
    const BITMAPINFOHEADER input = inputFormat;
    return OpenWithFormat(path, &input);
}

bool VideoRecorder::OpenWithFormat(const char* path, const BITMAPINFOHEADER* input) {
    if (input == nullptr || input->biSize > sizeof(BITMAPINFOHEADER)) {
        errno = EINVAL;
        return false;
    }
    if (compVars == nullptr) {
        errno = ENOMEM;
        return SetErrnoError();
    }
    // A recorder opened again starts a new file.
    Close();
    path_ = path != nullptr ? path : "";
    std::memcpy(&inputFormat, input, sizeof inputFormat);
    frameSize = static_cast<int32_t>(inputFormat.biSizeImage);

    bool compress = false;
    {
        std::lock_guard lock(g_videoCompVarsMutex);
        if (IsCompressorSelected(g_videoCompVars)) {
            ICCompressorFree(compVars);
            compVars->cbSize = sizeof(COMPVARS);
            compVars->fccType = g_videoCompVars->fccType;
            compVars->fccHandler = g_videoCompVars->fccHandler;
            compVars->lKey = g_videoCompVars->lKey;
            compVars->lDataRate = g_videoCompVars->lDataRate;
            compVars->lQ = g_videoCompVars->lQ;
            compVars->dwFlags = ICMF_COMPVARS_VALID;
            compVars->hic = ICOpen(ICTYPE_VIDEO, compVars->fccHandler, ICMODE_COMPRESS);
            // The configuration made in the options page lives in the settings' codec.
            if (compVars->hic != nullptr && g_videoCompVars->hic != nullptr)
                CopyCodecState(g_videoCompVars->hic, compVars->hic);
            compress = true;
        } else {
            compVars->dwFlags = 0;
        }
    }

    if (compress) {
        const int32_t formatSize = ICCompressGetFormatSize(compVars->hic, &inputFormat);
        if (formatSize < static_cast<int32_t>(sizeof(BITMAPINFOHEADER))) {
            SetError("couldn't get format from codec");
            return false;
        }
        auto* output = static_cast<BITMAPINFOHEADER*>(std::calloc(1, static_cast<size_t>(formatSize)));
        if (output == nullptr)
            return false;
        if (ICCompressGetFormat(compVars->hic, &inputFormat, output) != ICERR_OK) {
            std::free(output);
            SetError("couldn't get format from codec");
            return false;
        }
        if (!ICSeqCompressFrameStart(compVars, &inputFormat)) {
            std::free(output);
            SetError("couldn't start video compression");
            return false;
        }
        writer = AviWriter::OpenWithFormat(path, compVars->fccHandler, output, fps);
        std::free(output);
        if (writer == nullptr) {
            const int error = errno;
            ICSeqCompressFrameEnd(compVars);
            errno = error;
            return SetErrnoError();
        }
        compressing = true;
        AviWriter::SetQuality(writer, compVars->lQ);
        return true;
    }

    const bool plainRgb24 = inputFormat.biPlanes == 1 && inputFormat.biBitCount == 24 &&
                            inputFormat.biCompression == BI_RGB && inputFormat.biClrImportant == 0;
    writer = plainRgb24 ? AviWriter::OpenRgb24(path, static_cast<uint32_t>(inputFormat.biWidth),
                                               inputFormat.biHeight, fps)
                        : AviWriter::OpenWithFormat(path, 0, &inputFormat, fps);
    if (writer == nullptr)
        return SetErrnoError();
    // The writer works out the size of formats that leave it 0.
    frameSize = static_cast<int32_t>(writer->format->biSizeImage);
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
    if (IsCompressorSelected(compVars)) {
        int32_t keyFrame = 0;
        size = frameSize;
        data = ICSeqCompressFrame(compVars, 0, bits, &keyFrame, &size);
        if (data == nullptr) {
            SetError("couldn't compress frame");
            return false;
        }
        AviWriter::SetKeyFrame(writer, keyFrame != 0);
    }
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
    if ((width != inputFormat.biWidth || height != inputFormat.biHeight) && GetFrameCount() == 0 &&
        width > 0 && height > 0 && inputFormat.biCompression == BI_RGB) {
        BITMAPINFOHEADER resized = inputFormat;
        resized.biWidth = width;
        resized.biHeight = height;
        resized.biSizeImage = static_cast<uint32_t>(RowBytes(width, inputFormat.biBitCount) * height);
        const std::string path = path_;
        if (!OpenWithFormat(path.c_str(), &resized))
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
            if (errno == 0)
                errno = EIO;
            SetErrnoError();
        }
        writer = nullptr;
    }
    if (IsCompressorSelected(compVars) && compressing) {
        ICSeqCompressFrameEnd(compVars);
        compressing = false;
    }
    return completed;
}

void VideoRecorder::SetError(const char* text) {
    std::free(lastError);
    lastError = text != nullptr ? strdup(text) : nullptr;
}

bool VideoRecorder::SetErrnoError() {
    SetError(std::strerror(errno));
    return false;
}
