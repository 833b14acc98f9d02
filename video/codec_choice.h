#ifndef QV_VIDEO_CODEC_CHOICE_H
#define QV_VIDEO_CODEC_CHOICE_H

// The compressor that recordings go through, with the quality, key-frame interval, data rate and
// settings asked of it: a small value that the main frame loads from the "VideoCodec" settings at
// start-up, the options page changes and the main frame saves at exit. A recorder copies it when
// it opens, so a change during a recording does not reach that recording.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/codec_table.h"
#include "platform/vfw/video_formats.h"

struct CodecChoice {
    FOURCC code = kUncompressedCode;   // "DIB ": no compressor, frames stored as they are
    int32_t quality = kDefaultQuality; // 0 to 10000, or the codec's default
    int32_t keyRate = 0;               // a key frame every so many frames; 0: the codec's own interval
    int32_t dataRate = 0;              // kilobytes per second; 0: none asked for
    std::vector<int32_t> settings;     // the codec's own settings, one per setting of its descriptor

    // The compressor with its own defaults.
    static CodecChoice Of(const CodecDescriptor& codec);

    bool IsCompressed() const { return code != 0 && code != kUncompressedCode; }
    // The installed compressor the choice names, or null (also for uncompressed).
    const CodecDescriptor* Codec() const;

    bool operator==(const CodecChoice&) const = default;
};

// The values of the "VideoCodec" settings section.
struct SavedCodecChoice {
    FOURCC code = 0; // 0: nothing saved
    int32_t quality = 0;
    int32_t keyRate = 0;
    int32_t dataRate = 0;
    std::string settings; // "CodecData": the codec's own settings as "key=value" lines

    bool operator==(const SavedCodecChoice&) const = default;
};

// Whether the compressor takes the frames a recording gives it (320 x 240 RGB stands for all).
bool CanRecordWith(const CodecDescriptor& codec);

// The first of "PNG1", "HFYU" and "ZLIB" that is installed and takes the frames, else uncompressed.
CodecChoice DefaultCodecChoice();

// The saved compressor with the saved values when it is installed and takes the frames ("DIB "
// gives uncompressed); otherwise the default choice, with its codec's own defaults. The values come
// from outside the program: those out of range count as not asked for, and settings the codec
// cannot read leave its defaults.
CodecChoice LoadCodecChoice(const SavedCodecChoice& saved);
// "DIB " and zeros without an installed compressor.
SavedCodecChoice SaveCodecChoice(const CodecChoice& choice);

// The program's choice: read and changed on the interface thread only.
extern CodecChoice g_videoCodec;

#endif
