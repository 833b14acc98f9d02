/*
 * Serialises the header into its 40 bytes, each field little-endian at its fixed offset through
 * PutLe16 and PutLe32. The signed fields are cast to unsigned, so their two's-complement bits are
 * stored unchanged.
 */
#include "engine/bitmap_info_header.h"

std::array<unsigned char, BitmapInfoHeader::kSize> BitmapInfoHeader::Encode() const {
    std::array<unsigned char, kSize> out{};
    PutLe32(&out[0], size);
    PutLe32(&out[4], static_cast<std::uint32_t>(width));
    PutLe32(&out[8], static_cast<std::uint32_t>(height));
    PutLe16(&out[12], planes);
    PutLe16(&out[14], bitCount);
    PutLe32(&out[16], compression);
    PutLe32(&out[20], sizeImage);
    PutLe32(&out[24], static_cast<std::uint32_t>(xPelsPerMeter));
    PutLe32(&out[28], static_cast<std::uint32_t>(yPelsPerMeter));
    PutLe32(&out[32], colorsUsed);
    PutLe32(&out[36], colorsImportant);
    return out;
}
