#ifndef QV_PLATFORM_VFW_COMPRESSION_MANAGER_H
#define QV_PLATFORM_VFW_COMPRESSION_MANAGER_H

// The video compression manager: finds, opens and drives the compressors of codec_table.h. Calls
// answer ICERR_OK or a negative ICERR_ code unless said otherwise; handles come from ICOpen and
// go back through ICClose.

#include <cstddef>
#include <cstdint>

#include "platform/vfw/codec_table.h"
#include "platform/vfw/vfw_types.h"

// Describes the compressor of type fccType (ICTYPE_VIDEO or 0 for any) with the code fccHandler,
// or, when fccHandler is below 256, the one at that index. False when there is none.
bool ICInfo(FOURCC fccType, FOURCC fccHandler, ICINFO* info);

// Opens a compressor in ICMODE_COMPRESS or ICMODE_QUERY; null when there is none of that code.
HIC ICOpen(FOURCC fccType, FOURCC fccHandler, uint32_t mode);
int32_t ICClose(HIC hic);

// Fills at most size bytes of info; returns the bytes filled, 0 for a bad handle.
int32_t ICGetInfo(HIC hic, ICINFO* info, uint32_t size);

// ICERR_OK when the compressor takes frames of format in; with out, also when it would write out.
int32_t ICCompressQuery(HIC hic, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out);
// Bytes of the output format for in (header and codec data), or a negative ICERR_ code.
int32_t ICCompressGetFormatSize(HIC hic, const BITMAPINFOHEADER* in);
// Writes the output format into out, which holds ICCompressGetFormatSize bytes.
int32_t ICCompressGetFormat(HIC hic, const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out);

// With state null, the size of the state; otherwise copies it when size holds it and returns the
// bytes copied (0 when it does not fit).
int32_t ICGetState(HIC hic, void* state, uint32_t size);
inline int32_t ICGetStateSize(HIC hic) {
    return ICGetState(hic, nullptr, 0);
}
// Takes a state that ICGetState gave and returns its size; a state it cannot read is refused with 0
// and the settings stay as they were. Null resets the settings to the defaults (result 0).
int32_t ICSetState(HIC hic, const void* state, uint32_t size);

// The settings behind the state, for the configuration box.
const CodecDescriptor* ICGetCodec(HIC hic);
int32_t ICGetSetting(HIC hic, size_t index);
bool ICSetSetting(HIC hic, size_t index, int32_t value);

int32_t ICGetDefaultQuality(HIC hic, uint32_t* quality);
int32_t ICGetDefaultKeyFrameRate(HIC hic, uint32_t* keyRate);

// The boxes are drawn by whoever installs a provider (the desktop program); without one, the queries
// answer ICERR_UNSUPPORTED. parent is the owning window, or null.
struct ICDialogProvider {
    // Shows the settings of hic and applies them when the user accepts; ICERR_OK then.
    int32_t (*configure)(HIC hic, void* parent);
    void (*about)(HIC hic, void* parent);
};
void ICSetDialogProvider(const ICDialogProvider* provider);
int32_t ICQueryConfigure(HIC hic);
int32_t ICConfigure(HIC hic, void* parent);
int32_t ICQueryAbout(HIC hic);
int32_t ICAbout(HIC hic, void* parent);

// Starts compressing frames of format in with the compressor, quality, key-frame and data rates of
// pc; sets lpbiIn, lpbiOut and lFrame. False when the compressor refuses.
bool ICSeqCompressFrameStart(COMPVARS* pc, const BITMAPINFOHEADER* in);
// Compresses one frame of the started format. Returns the compressed bytes (owned by the compressor,
// valid until the next call), their count in *size and whether the frame decodes on its own in
// *keyFrame; null when the compressor gives nothing. A key frame is made every lKey frames and when
// flags hold ICCOMPRESS_KEYFRAME.
void* ICSeqCompressFrame(COMPVARS* pc, uint32_t flags, const void* bits, int32_t* keyFrame, int32_t* size);
void ICSeqCompressFrameEnd(COMPVARS* pc);

// Ends any sequence, closes pc->hic and frees what the manager allocated in pc.
void ICCompressorFree(COMPVARS* pc);

#endif
