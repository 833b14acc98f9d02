#ifndef QV_PLATFORM_VFW_CODEC_STATE_H
#define QV_PLATFORM_VFW_CODEC_STATE_H

// A compressor's state is its settings as text, one "key=value" line each after a first line that
// names the compressor ("codec=PNG1"). The text comes back from saved settings, so parsing refuses
// anything it did not write itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/codec_table.h"

// Longest state text accepted; real states are a few dozen bytes.
constexpr size_t kMaxCodecStateSize = 1024;

std::string FormatCodecState(const CodecDescriptor& codec, const std::vector<int32_t>& values);

// Fills values (one per setting) from the text; settings the text leaves out keep their defaults.
// On any fault returns false and leaves values unchanged.
bool ParseCodecState(const CodecDescriptor& codec, const void* data, size_t size,
                     std::vector<int32_t>& values);

#endif
