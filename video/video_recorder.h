#ifndef QV_VIDEO_VIDEO_RECORDER_H
#define QV_VIDEO_VIDEO_RECORDER_H

// Records the frames of one animation build into an AVI file, through the compressor chosen in the
// process-wide settings when there is one. Lives on the build's worker thread: it copies the
// settings while it opens and afterwards works on its own codec, so the options page may change them
// during a recording.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/vfw_types.h"
#include "video/avi_writer.h"

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Frames of width x height, 24-bit bottom-up RGB rows padded to 4 bytes. The path is the file
    // name's bytes as the system takes them.
    bool Open(const char* path, int32_t width, int32_t height);
    bool OpenWithFormat(const char* path, const BITMAPINFOHEADER* input);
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

    COMPVARS* compVars; // own copy of the settings, with its own codec
    AviWriter* writer;
    BITMAPINFOHEADER inputFormat;
    int32_t frameSize;
    bool compressing;
    float fps;
    char* lastError;

private:
    bool SetErrnoError();

    std::string path_;               // of the open file, to start it again at the first frame's size
    std::vector<uint8_t> converted_; // a frame brought into the input format
};

#endif
