/*
 * Writes the rendered pixel buffer to a stream as an uncompressed BMP file or as a one-image icon
 * file. Both carry the info header that FillInfoHeader builds from width, height, bit depth and
 * stride, then the pixel rows as they lie in the buffer; the icon adds a one-bit transparency
 * mask.
 */
#include "engine/build_context.h"

#include <algorithm>
#include <vector>

namespace {

// File header of 14 bytes, then the info header.
constexpr std::uint32_t kBmpHeaderBytes = 14 + BitmapInfoHeader::kSize;
// Icon directory of 6 bytes and one 16-byte entry.
constexpr std::uint32_t kIconHeaderBytes = 6 + 16;
// About 3780 pixels per metre is 96 dots per inch.
constexpr std::int32_t kBmpPixelsPerMetre = 3780;
constexpr std::size_t kBmpWritePiece = 4194304;

bool PutBytes(std::FILE* stream, const unsigned char* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, stream) == count;
}

} // namespace

void BuildContext::FillInfoHeader(BitmapInfoHeader& header) const {
    header = BitmapInfoHeader{};
    header.width = static_cast<std::int32_t>(width);
    header.height = static_cast<std::int32_t>(height);
    header.planes = 1;
    header.bitCount = static_cast<std::uint16_t>(bitsPerPixel);
    header.sizeImage = stride * height;
}

bool BuildContext::WriteBmp(std::FILE* stream) const {
    if (!pixels) {
        return false;
    }
    const std::uint32_t imageBytes = stride * height;
    BitmapInfoHeader info;
    FillInfoHeader(info);
    info.xPelsPerMeter = kBmpPixelsPerMetre;
    info.yPelsPerMeter = kBmpPixelsPerMetre;

    // Offset 2 holds the whole file size and offset 10 where the pixels start, right after both
    // headers.
    unsigned char fileHeader[14] = {'B', 'M'};
    PutLe32(fileHeader + 2, imageBytes + kBmpHeaderBytes);
    PutLe32(fileHeader + 10, kBmpHeaderBytes);
    PutBytes(stream, fileHeader, sizeof fileHeader);
    PutBytes(stream, info.Encode().data(), BitmapInfoHeader::kSize);
    // The two header writes are checked together through the stream's error flag.
    if (std::ferror(stream)) {
        return false;
    }
    for (std::size_t done = 0; done < imageBytes;) {
        // A 10 MiB image goes out as 4, 4 and 2 MiB; the first short write ends with false.
        const std::size_t piece = std::min<std::size_t>(imageBytes - done, kBmpWritePiece);
        if (!PutBytes(stream, pixels + done, piece)) {
            return false;
        }
        done += piece;
    }
    std::fflush(stream);
    return !std::ferror(stream);
}

bool BuildContext::CanSaveIcon() const {
    // The icon directory has one byte per dimension, so nothing wider or taller than 256 fits;
    // only a finished image is saved.
    return imageComplete && pixels && width <= 256 && height <= 256;
}

void BuildContext::WriteIcon(std::FILE* stream) const {
    if (!CanSaveIcon()) {
        return;
    }
    const std::uint32_t imageBytes = stride * height;
    // Each mask row holds one bit per pixel, padded to whole bytes and then to a multiple of four:
    // width 33 needs 5 bytes and gets 8; an empty image gets no mask.
    const std::uint32_t maskStride = ((width + 7) / 8 + 3) & ~3u;
    const std::uint32_t maskBytes = maskStride * height;

    BitmapInfoHeader info;
    FillInfoHeader(info);
    if (maskBytes > 0) {
        // An icon's height counts the colour image and its mask.
        info.height *= 2;
    }

    unsigned char header[kIconHeaderBytes] = {};
    PutLe16(header + 2, 1);                        // resource type: icon
    PutLe16(header + 4, 1);                        // one image
    header[6] = static_cast<unsigned char>(width); // 256 is written as 0
    header[7] = static_cast<unsigned char>(height);
    PutLe16(header + 10, 1);
    PutLe16(header + 12, bitsPerPixel);
    // Offset 14 is the size of the image data and offset 18 where it starts, just after this
    // directory.
    PutLe32(header + 14, BitmapInfoHeader::kSize + imageBytes + maskBytes);
    PutLe32(header + 18, kIconHeaderBytes);
    PutBytes(stream, header, sizeof header);
    PutBytes(stream, info.Encode().data(), BitmapInfoHeader::kSize);
    PutBytes(stream, pixels, imageBytes);

    if (maskBytes > 0) {
        // A set bit marks a transparent pixel, leftmost pixel in the most significant bit. Only
        // an alpha channel can make pixels transparent; alpha up to 4 counts as none at all.
        std::vector<unsigned char> mask(maskBytes, 0);
        if (bitsPerPixel == 32) {
            for (std::uint32_t row = 0; row < height; ++row) {
                // With 32 bits per pixel, the fourth byte of each pixel is its alpha.
                const unsigned char* alpha = pixels + std::size_t(row) * stride + 3;
                unsigned char* maskRow = mask.data() + std::size_t(row) * maskStride;
                for (std::uint32_t x = 0; x < width; ++x, alpha += 4) {
                    if (*alpha <= 4) {
                        // Pixel 10 sets bit 0x20 of byte 1.
                        maskRow[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                    }
                }
            }
        }
        PutBytes(stream, mask.data(), maskBytes);
    }
    std::fflush(stream);
}
