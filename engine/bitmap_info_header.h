#ifndef QV_ENGINE_BITMAP_INFO_HEADER_H
#define QV_ENGINE_BITMAP_INFO_HEADER_H

#include <array>
#include <cstdint>

// The 40-byte bitmap information header shared by BMP and ICO files. Files store it little-endian
// whatever the host, so it is written field by field rather than as a struct image.
struct BitmapInfoHeader {
    static constexpr std::uint32_t kSize = 40;

    std::uint32_t size = kSize;
    std::int32_t width = 0;
    std::int32_t height = 0; // positive: rows bottom-up
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0; // 0: uncompressed RGB, no bit-field masks
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;

    std::array<unsigned char, kSize> Encode() const;
};

// Little-endian writers for the file headers around it.
inline void PutLe16(unsigned char* out, std::uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutLe32(unsigned char* out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out + 2, value >> 16);
}

#endif
