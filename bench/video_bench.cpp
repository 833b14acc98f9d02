// video_bench [frames]: records 1920 x 1080 frames through VideoRecorder with each installed
// compressor and uncompressed, and prints frames per second and bytes per frame.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vfw/codec_table.h"
#include "video/codec_choice.h"
#include "video/video_recorder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Smooth shading with fine detail on a dark background, moving a little each frame, like a
// rendered fractal turning in front of the camera.
std::vector<uint8_t> MakeFrame(int frame) {
    // Rows are padded to a multiple of 4 bytes; at 1920 pixels a row is 5760 bytes, already a
    // multiple, so there is no padding.
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Coordinates are in units of 300 pixels around a centre that moves 4 pixels right
            // each frame; beyond r = 2.5, about 474 pixels out, pixels keep the zero background.
            const double dx = (x - kWidth / 2.0 - frame * 4) / 300.0, dy = (y - kHeight / 2.0) / 300.0;
            const double r = dx * dx + dy * dy;
            if (r > 2.5)
                continue;
            const double detail = std::sin(dx * 40 + frame * 0.1) * std::cos(dy * 37);
            uint8_t* pixel = &bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            pixel[0] = static_cast<uint8_t>(std::lround(90 + 60 * detail - 20 * r));
            pixel[1] = static_cast<uint8_t>(std::lround(120 + 50 * detail * dx));
            pixel[2] = static_cast<uint8_t>(std::lround(200 - 60 * r + 30 * detail));
        }
    return bits;
}

void Run(const char* name, FOURCC code, const std::vector<std::vector<uint8_t>>& frames, int count,
         const std::filesystem::path& file) {
    // A choice whose code differs from the one asked for is taken to mean that the compressor is
    // not installed.
    const CodecChoice codec = LoadCodecChoice(SavedCodecChoice{code, kDefaultQuality, 0, 0, {}});
    if (codec.code != code) {
        std::printf("%-6s not available\n", name);
        return;
    }
    VideoRecorder recorder;
    // Timing starts before Open and ends after Close, so opening and finishing the file count too.
    const auto start = std::chrono::steady_clock::now();
    if (!recorder.Open(file.c_str(), kWidth, kHeight, codec)) {
        std::printf("%-6s cannot open: %s\n", name, recorder.lastError);
        return;
    }
    for (int i = 0; i < count; ++i)
        if (!recorder.AddFrame(frames[static_cast<size_t>(i) % frames.size()].data())) {
            std::printf("%-6s frame %d failed: %s\n", name, i, recorder.lastError);
            return;
        }
    recorder.Close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Bytes per frame come from the size of the whole file, so the container overhead is spread
    // over the frames.
    const auto bytes = std::filesystem::file_size(file);
    std::printf("%-6s %8.1f frames/s %12.0f bytes/frame\n", name, count / seconds,
                static_cast<double>(bytes) / count);
    std::filesystem::remove(file);
}

} // namespace

int main(int argc, char** argv) {
    // There is always at least one frame, so the divisions by count in Run never divide by zero.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 10; ++i)
        frames.push_back(MakeFrame(i));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_video_bench.avi";
    std::printf("%d frames of %d x %d\n", count, kWidth, kHeight);
    Run("DIB", kUncompressedCode, frames, count, file);
    for (const CodecDescriptor& codec : KnownCodecs()) {
        // The compressor's name is the four bytes of its code in memory order.
        const std::string name(reinterpret_cast<const char*>(&codec.fourcc), 4);
        Run(name.c_str(), codec.fourcc, frames, count, file);
    }
    return 0;
}
