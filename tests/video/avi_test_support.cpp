/*
 * Helpers for the AVI writer tests that give each test its own temporary folder, pull
 * little-endian numbers, four-character codes and idx1 entries out of a written file, and run
 * ffprobe and ffmpeg through a shell to read files back independently. MakeDib builds a bottom-up,
 * 32-bit-padded 24-bit frame whose pixels depend on frame, column and row. DibToTopDown turns that
 * frame into the unpadded top-down BGR rows ffmpeg decodes to, so a test compares DecodeBgr24
 * output with it byte for byte. PngFormat and PngFormatWithData build the BITMAPINFOHEADER for a
 * PNG1 stream, the latter with zeroed format data after the header.
 */
#include "tests/video/avi_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

void AviFileTest::SetUp() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer must be writable
    // and is afterwards the folder's path; a failed ASSERT here stops the test before its body
    // runs.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_avi_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void AviFileTest::TearDown() {
    // Removes the folder with every file the test wrote into it.
    std::filesystem::remove_all(dir_);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, since the stream buffer reports end of
    // input at once.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Records a non-fatal failure and returns 0, so a test that reads a truncated file keeps
    // running and reports every mismatch.
    if (offset + 4 > bytes.size()) {
        ADD_FAILURE() << "read past the end of the file at " << offset;
        return 0;
    }
    // Little-endian: bytes 10 08 00 00 give 0x810. The top byte is widened to uint32_t first,
    // because shifting a promoted int left by 24 could reach its sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

std::string CodeAt(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size())
        return "<end>";
    // Past the end it returns "<end>", five characters long, so it can never equal a real
    // four-character code.
    return std::string(bytes.begin() + static_cast<long>(offset),
                       bytes.begin() + static_cast<long>(offset) + 4);
}

std::vector<IndexEntry> ReadIndex(const std::vector<uint8_t>& bytes, size_t moviList) {
    EXPECT_EQ(CodeAt(bytes, moviList), "LIST");
    EXPECT_EQ(CodeAt(bytes, moviList + 8), "movi");
    // A LIST's size counts from its type code onward, so the next chunk starts 8 bytes past the
    // size field plus that size; with the default 2048 and one 230400-byte frame the size is
    // 230412 and idx1 sits at 2048 + 8 + 230412.
    const size_t index = moviList + 8 + U32At(bytes, moviList + 4);
    EXPECT_EQ(CodeAt(bytes, index), "idx1");
    const uint32_t size = U32At(bytes, index + 4);
    EXPECT_EQ(index + 8 + size, bytes.size()) << "the index ends the file";
    std::vector<IndexEntry> entries;
    // Each entry is 16 bytes: code, flags, offset, size. The loop stops at the declared index size
    // and at the file's end, whichever comes first.
    for (size_t at = index + 8; at + 16 <= index + 8 + size && at + 16 <= bytes.size(); at += 16)
        entries.push_back(
            {CodeAt(bytes, at), U32At(bytes, at + 4), U32At(bytes, at + 8), U32At(bytes, at + 12)});
    return entries;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    // Only the command's standard output is captured; its standard error and exit status are not,
    // so a failing command shows up as empty or short output.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HaveFfmpegTools() {
    // Zero exit status only when the shell finds both tools on the path.
    return std::system("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0;
}

std::map<std::string, std::string> ProbeVideo(const std::string& path) {
    // -count_frames makes ffprobe decode every frame to report nb_read_frames, while nb_frames
    // comes from the file's headers; the default writer without wrappers prints one key=value line
    // per field.
    std::istringstream lines(
        RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_frames,"
                   "nb_read_frames -of default=noprint_wrappers=1 '" +
                   path + "'"));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

std::vector<uint8_t> DecodeBgr24(const std::string& path) {
    // All frames come out back to back on standard output, each as top-down rows of 3 bytes per
    // pixel with no padding.
    const std::string out = RunCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgr24 -");
    return {out.begin(), out.end()};
}

std::vector<uint8_t> EncodePng(const std::string& folder, const std::vector<uint8_t>& dib, int width,
                               int height) {
    const std::string raw = folder + "/frame.bgr";
    {
        const std::vector<uint8_t> rows = DibToTopDown(dib, width, height);
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    }
    const std::string png =
        RunCommand("ffmpeg -v error -f rawvideo -pix_fmt bgr24 -s " + std::to_string(width) + "x" +
                   std::to_string(height) + " -i '" + raw + "' -frames:v 1 -c:v png -f image2pipe -");
    return {png.begin(), png.end()};
}

namespace {
int RowBytes(int width) {
    // Rounds 3 bytes per pixel up to a multiple of 4: width 5 gives 15, padded to 16; width 6
    // gives 18, padded to 20.
    return (width * 3 + 3) / 4 * 4;
}
} // namespace

std::vector<uint8_t> MakeDib(int width, int height, int frame) {
    std::vector<uint8_t> dib(static_cast<size_t>(RowBytes(width) * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &dib[static_cast<size_t>(y * RowBytes(width) + x * 3)];
            // Values wrap modulo 256 and shift with the frame number, so frames decoded in the
            // wrong order or twice do not match; padding bytes stay zero.
            pixel[0] = static_cast<uint8_t>(17 * x + frame);
            pixel[1] = static_cast<uint8_t>(29 * y + 3 * frame);
            pixel[2] = static_cast<uint8_t>(x * y + 101 * frame);
        }
    return dib;
}

std::vector<uint8_t> DibToTopDown(const std::vector<uint8_t>& dib, int width, int height) {
    std::vector<uint8_t> rows;
    // Walks the rows from the last stored to the first, turning bottom-up storage into top-down
    // order and dropping each row's padding.
    for (int y = height - 1; y >= 0; --y) {
        const auto row = dib.begin() + y * RowBytes(width);
        rows.insert(rows.end(), row, row + width * 3);
    }
    return rows;
}

BITMAPINFOHEADER PngFormat(int width, int height) {
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biCompression = MakeFourCC('P', 'N', 'G', '1');
    // The uncompressed, padded size of one frame, as a BI_RGB header would carry it.
    format.biSizeImage = static_cast<uint32_t>(RowBytes(width) * height);
    return format;
}

std::vector<uint8_t> PngFormatWithData(int width, int height, uint32_t size) {
    BITMAPINFOHEADER format = PngFormat(width, height);
    // biSize is set to the whole buffer, so the header claims the zeroed bytes after it as format
    // data; size must be at least the header's own size, since the copy writes that many bytes.
    format.biSize = size;
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &format, sizeof format);
    return bytes;
}
