#ifndef QV_VIDEO_VIDEO_RECORDER_H
#define QV_VIDEO_VIDEO_RECORDER_H

// Records the frames of one animation build into an AVI file, through the compressor of a codec
// choice when it names one. It copies the choice when it opens and owns its encoder, so the options
// page may change the program's choice during a recording.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vfw/frame_encoder.h"
#include "platform/vfw/video_formats.h"
#include "video/avi_writer.h"
#include "video/codec_choice.h"

// 24-bit RGB frames of that size, rows padded to 4 bytes.
void InitRgb24Header(BITMAPINFOHEADER* header, int32_t width, int32_t height);

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Frames of width x height, 24-bit bottom-up RGB rows padded to 4 bytes. The path is the file
    // name's bytes as the system takes them.
    bool Open(const char* path, int32_t width, int32_t height, const CodecChoice& codec);
    bool OpenWithFormat(const char* path, const BITMAPINFOHEADER* input, const CodecChoice& codec);
    void SetSoftwareName();

    // One frame of the input format: frameSize bytes.
    bool AddFrame(const void* bits);
    // One frame as the renderer left it: converted to the input format when only its depth or row
    // padding differs. The recording is opened before the run at the size asked for, which a
    // screen_size statement may still change: a first frame of another size starts the file again
    // at its size; a later one is refused with an error text.
    bool AddFrame(const void* bits, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride);

    int32_t GetFrameCount() const;
    // False (with the error text) when the file could not be completed; safe to call twice.
    bool Close();
    void SetError(const char* text);
    // Frames go through the compressor of the choice.
    bool IsCompressing() const { return encoder_ != nullptr; }

    AviWriter* writer;
    BITMAPINFOHEADER inputFormat;
    int32_t frameSize;
    float fps;
    char* lastError;

private:
    bool SetErrnoError();
    bool OpenEncoder(const char* path);

    CodecChoice codec_; // as it was when the file was opened
    std::unique_ptr<FrameEncoder> encoder_;
    std::vector<uint8_t> packet_; // the last compressed frame

    std::string path_;               // of the open file, to start it again at the first frame's size
    std::vector<uint8_t> converted_; // a frame brought into the input format
};

#endif
