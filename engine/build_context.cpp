#include "engine/build_context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "engine/out_of_memory.h"

BuildContext::BuildContext() {
    // The runtime's rand() is never seeded, so a fresh document starts from the same stream.
    rndSeed.low = static_cast<std::uint32_t>(std::rand()) & 0x3FFF;
    rndSeed.mid = static_cast<std::uint32_t>(std::rand()) & 0x3FFF;
    rndSeed.high = static_cast<std::uint32_t>(std::rand()) & 0xFFF;
}

BuildContext::~BuildContext() {
    FreeBitmap();
    text.Release();
}

void BuildContext::FreeBitmap() {
    delete[] depth;
    depth = nullptr;
    depthValid = false;
    delete[] pixels;
    pixels = nullptr;
}

bool BuildContext::LoadText(std::FILE* stream) {
    std::string file;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        file.append(chunk, got);
    }

    // Every line, the last one too, ends with CR LF in memory, whatever the file used. Lines are
    // kept whole however long they are, so opening and saving a script never breaks a token.
    std::string converted;
    converted.reserve(file.size() + file.size() / 16 + 2);
    std::string_view rest(file);
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const bool lastPiece = lf == std::string_view::npos;
        std::string_view line = rest.substr(0, lastPiece ? rest.size() : lf);
        rest.remove_prefix(lastPiece ? rest.size() : lf + 1);
        // The text is NUL-terminated, so a NUL byte ends what can be kept of its line.
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.remove_suffix(1);
        }
        // Line-end bytes after the last LF are no line of their own.
        if (lastPiece && line.empty()) {
            break;
        }
        converted.append(line).append("\r\n");
    }
    text.Append(converted.c_str(), converted.size());
    return !std::ferror(stream);
}

bool BuildContext::SaveText(std::FILE* stream) {
    const std::uint64_t length = text.Length();
    if (length > 0) {
        std::fwrite(text.Text(), 1, length, stream);
    }
    std::fflush(stream);
    return !std::ferror(stream);
}

void BuildContext::AllocateBitmap(std::uint32_t w, std::int32_t h, std::int32_t bpp) {
    if (pixels && w == width && static_cast<std::uint32_t>(h) == height &&
        static_cast<std::uint32_t>(bpp) == bitsPerPixel) {
        return;
    }
    width = w;
    height = static_cast<std::uint32_t>(h);
    bitsPerPixel = (bpp == 32) ? 32 : 24;
    hasAlpha = bitsPerPixel == 32;

    // Sizes are worked out in 64 bits: a buffer of 2^32 bytes or more is refused rather than
    // wrapped to a small one that the renderer would overrun.
    const std::uint64_t rowBytes = (std::uint64_t(w) * bitsPerPixel / 8 + 3) & ~std::uint64_t(3);
    const std::uint64_t byteCount = rowBytes * height;
    stride = static_cast<std::uint32_t>(rowBytes);

    // Both old buffers go first: the depth buffer must never outlive the size it was made for.
    FreeBitmap();
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 32;
    if (h < 0 || rowBytes >= kLimit || byteCount >= kLimit) {
        throw OutOfMemory(kBitmapOutOfMemory);
    }
    pixels = new (std::nothrow) unsigned char[byteCount];
    if (!pixels) {
        throw OutOfMemory(kBitmapOutOfMemory);
    }
    depth = new (std::nothrow) float[std::uint64_t(w) * height];
    if (!depth) {
        std::cerr << "warning: not enough memory for optional z-buffer" << std::endl;
    }
}

void BuildContext::ClearBitmap() {
    imageComplete = false;
    if (pixels) {
        std::memset(pixels, 0, std::size_t(stride) * height);
    }
}

void BuildContext::SetRequestedSize(std::int32_t w, std::int32_t h) {
    requestedWidth = w;
    requestedHeight = h;
    if (selectionVisible && selectionHalfWidth > 0) {
        SetSelection(selectionHalfWidth, 0);
    }
}

void BuildContext::SetSelection(std::int32_t dx, std::int32_t dy) {
    // 64-bit arithmetic so that no distance or product can wrap.
    std::int64_t hw = std::max<std::int64_t>(std::abs(std::int64_t(dx)), 5);
    std::int64_t hh = std::max<std::int64_t>(std::abs(std::int64_t(dy)), 5);
    const std::int64_t w = requestedWidth;
    const std::int64_t h = requestedHeight;
    if (w != 0 && h != 0) {
        // Enlarge one half size so the selection keeps the image's aspect.
        if (w * hh < h * hw) {
            hh = h * hw / w;
        } else {
            hw = w * hh / h;
        }
    }
    const auto toInt32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    selectionHalfWidth = toInt32(hw);
    const std::int64_t ax = selectionAnchor.x;
    const std::int64_t ay = selectionAnchor.y;
    selection.left = toInt32(std::max<std::int64_t>(ax - hw, 0));
    selection.top = toInt32(std::max<std::int64_t>(ay - hh, 0));
    selection.right = toInt32(std::min(ax + hw, w));
    selection.bottom = toInt32(std::min(ay + hh, h));
}
