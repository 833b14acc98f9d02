// qvrender end to end: scripts in a temporary folder, the executable from the build's output
// folder, and the pictures decoded by ffmpeg.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/small_file_system.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Exit code of one qvrender run and everything it wrote to stdout and stderr; status stays -1
// unless the shell ended normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// An input that does not open reads as an empty string, so checks on missing files compare against
// "".
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class Qvrender : public testing::Test {
protected:
    // Process id plus test name keeps runs and tests apart; a parameterized test's name holds a
    // slash with its suffix, so its folder is nested one level and create_directories makes both
    // levels.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrender_test_" + std::to_string(getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Written in binary mode, so the file holds exactly `text`, which RenderABmpOfTheRequestedSize
    // later compares byte for byte.
    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs qvrender in the test's folder with the arguments, already quoted for the shell.
    Result Run(const std::string& arguments) {
        // Changing into the folder first makes relative script and image names in `arguments`
        // resolve there; both streams go to files that are read back once the shell returns.
        const std::string command =
            "cd '" + dir.string() + "' && '" QV_OUTPUT_DIR "/qvrender' " + arguments + " >out.txt 2>err.txt";
        Result r;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, so the exit code is taken only from a normal exit; a
        // killed process gives -1, which no test expects.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // Each Run overwrites out.txt and err.txt, so a second Run in one test reads only its own
        // output.
        r.out = ReadFile(dir / "out.txt");
        r.err = ReadFile(dir / "err.txt");
        return r;
    }

    // "WIDTHxHEIGHT" of an image as ffmpeg decodes it, or empty when it does not decode.
    std::string DecodedSize(const fs::path& image) {
        // With csv separator x and no prefix, ffprobe prints one line such as "40x30" for the
        // first video stream; its errors go to /dev/null, so an undecodable file yields no line
        // and an empty result.
        const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                                    "-of csv=s=x:p=0 '" +
                                    image.string() + "' 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 64> line{};
        std::string size;
        // Only the first line is read, at most 63 characters.
        if (pipe && std::fgets(line.data(), line.size(), pipe))
            size = line.data();
        if (pipe)
            pclose(pipe);
        // Trailing line ends are dropped, so the result compares directly with strings like
        // "16x12".
        while (!size.empty() && (size.back() == '\n' || size.back() == '\r'))
            size.pop_back();
        return size;
    }

    fs::path dir;
};

// Appended to most scripts; RenderABmpOfTheRequestedSize expects qvrender to report this position
// as the old one when it changes the camera.
const char* const kCamera = "camera position(3, 2, -5) vertical(0, 1, 0) fov(40);\n";

struct SceneCase {
    const char* name;
    std::string script;
};

class QvrenderScenes : public Qvrender, public testing::WithParamInterface<SceneCase> {};

// Each scene must render at exactly the -s size. Stdout must begin with the camera-change report
// and contain the timing line. The camera is rewritten in memory only, so the script file stays as
// written.
TEST_P(QvrenderScenes, RenderABmpOfTheRequestedSize) {
    Script("scene.qvrb", GetParam().script + kCamera);
    const Result r = Run("scene.qvrb -o scene.bmp -s 40x30");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // rfind with a start of 0 can only match at 0, so this tests that the output begins with the
    // text.
    EXPECT_EQ(r.out.rfind("camera changed:\nold position(3, 2, -5)\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("finished: "), std::string::npos) << r.out;
    EXPECT_EQ(DecodedSize(dir / "scene.bmp"), "40x30");
    // The automatic camera is written back into the in-memory text only; the file stays.
    EXPECT_EQ(ReadFile(dir / "scene.qvrb"), GetParam().script + kCamera);
}

// Every case uses a different map construction, namely plain sums, loops with +=, two sets that
// refer to each other, a stretch and weighted groups, all with the same camera.
INSTANTIATE_TEST_SUITE_P(
    Scenes, QvrenderScenes,
    testing::Values(
        SceneCase{"SierpinskiTetrahedron",
                  "set T = scale(0.5) translate(1, 1, 1) T + scale(0.5) translate(1, -1, -1) T\n"
                  "      + scale(0.5) translate(-1, 1, -1) T + scale(0.5) translate(-1, -1, 1) T;\n"
                  "build T;\n"},
        SceneCase{"MengerSponge",
                  "n = 0;\n"
                  "for (x = -1; x <= 1; x++) for (y = -1; y <= 1; y++) for (z = -1; z <= 1; z++)\n"
                  "  if (abs(x) + abs(y) + abs(z) > 1) {\n"
                  "    if (n++ == 0) set S = translate(2 * x / 3, 2 * y / 3, 2 * z / 3) scale(1 / 3) M;\n"
                  "    else set S += translate(2 * x / 3, 2 * y / 3, 2 * z / 3) scale(1 / 3) M;\n"
                  "  }\n"
                  "set M = S;\nbuild M;\n"},
        SceneCase{"TwoSetsJoinedByAGraph",
                  "set A = scale(0.5) A + translate(1, 0, 0) scale(0.5) B;\n"
                  "set B = rotate(90) scale(0.5) A + translate(0, 1, 0) scale(0.4) B;\n"
                  "build A; metal(0.8) shininess 30;\n"},
        // The stretch (here one that changes nothing) makes the pre-scan pick the Moebius engine;
        // the affine engine cannot build it.
        SceneCase{"MoebiusMap", "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T\n"
                                "      + stretch(0, 0, 1, 0) translate(0, 1, 0) scale(0.5) T;\n"
                                "build T;\n"},
        SceneCase{"GroupsAndChooseCounts",
                  "set A = (scale(0.5) A {2} | 1 + translate(1, 0, 0) scale(0.5) A | 1\n"
                  "       + translate(0, 1, 0) scale(0.5) A {0.5}) % 2;\n"
                  "build A;\n"}),
    [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Upper-case .ICO is still taken as an icon. In the second run there is no -o and no -s, so the
// image takes the script's name with .bmp and the size 320x240.
TEST_F(Qvrender, WritesAnIconAndTakesTheDefaultSizeAndName) {
    Script("tri.qvrb",
           std::string("set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T + translate(0, 1, 0) "
                       "scale(0.5) T;\nbuild T;\n") +
               kCamera);
    Result r = Run("tri.qvrb -s 32x32 -o tri.ICO");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DecodedSize(dir / "tri.ICO"), "32x32");
    r = Run("tri.qvrb");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DecodedSize(dir / "tri.bmp"), "320x240");
}

// Runs on a 64 KiB tmpfs. The first run saves a 16x12 picture, and then the disk is filled so that
// only about 4096 bytes stay free. A 320x240 picture needs at least 76800 bytes even at one byte a
// pixel, so the second save must fail with ENOSPC.
TEST_F(Qvrender, FullDiskKeepsTheOldPictureWhole) {
    SmallFileSystem disk(64 * 1024);
    // Without root or a mount namespace of its own the test is skipped with the reason
    // SmallFileSystem gives.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    Script("sponge.qvrb",
           std::string("set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T + translate(0, 1, 0) "
                       "scale(0.5) T;\nbuild T;\n") +
               kCamera);
    const fs::path picture = disk.Path() / "sponge.bmp";
    // The image path is absolute and single-quoted for the shell, so the picture lands on the
    // small disk while the script stays in the test's folder.
    Result r = Run("sponge.qvrb -s 16x12 -o '" + picture.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string old = ReadFile(picture);
    ASSERT_EQ(DecodedSize(picture), "16x12");
    // Fill writes 4096-byte blocks until ENOSPC and then truncates the filler so that about 4096
    // bytes are free again.
    ASSERT_TRUE(disk.Fill("filler", 4096));

    r = Run("sponge.qvrb -s 320x240 -o '" + picture.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvrender: cannot write " + picture.string() + ": No space left on device\n");
    // The failed save must leave the earlier 16x12 bytes exactly as they were.
    EXPECT_TRUE(ReadFile(picture) == old) << "the old picture changed";
    // Only the filler and the picture remain, so the failed save left no partial or extra file on
    // the disk.
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "sponge.bmp"}));
}

TEST_F(Qvrender, SyntaxErrorLeavesNoImage) {
    Script("bad.qvrb", "set A = scale(0.5) A;\nbuild A;\n  camera position(0, 0, -5) vertical(0, 1, 0) x;\n");
    const Result r = Run("bad.qvrb -o bad.bmp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: line 3:47: expecting ';', found 'x'\n");
    // Even a script that fails to parse prints its timing line on stdout.
    EXPECT_NE(r.out.find("finished: "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.bmp"));
}

TEST_F(Qvrender, MixedMapFamiliesAreRefusedBeforeTheBuild) {
    Script("mixed.qvrb",
           std::string("set A = matrix(1, 0, 0, 0, 1, 0, 0, 0, 1) A;\n\tset B = inverse() B;\nbuild A;\n") +
               kCamera);
    const Result r = Run("mixed.qvrb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "error: line 2:10: Can't detect fractal type: map 'matrix' conficts with map 'inverse'\n");
    // No build started, so there is no timing line either.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "mixed.bmp"));
}

TEST_F(Qvrender, DemoScriptRendersLit) {
    // The demo script comes from the resources folder, reached relative to the fixtures folder and
    // quoted for the shell.
    const Result r = Run("'" QV_FIXTURES_DIR "/../../res/demo.qvrb' -o demo.bmp -s 40x30");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bmp = ReadFile(dir / "demo.bmp");
    ASSERT_GT(bmp.size(), 54u);
    // Bytes 10 and 11 are the low two bytes of the little-endian pixel-data offset in the BMP file
    // header. The scan starts there so that header bytes never count as brightness.
    const std::size_t pixels = static_cast<unsigned char>(bmp[10]) | static_cast<unsigned char>(bmp[11]) << 8;
    unsigned char brightest = 0;
    for (std::size_t i = pixels; i < bmp.size(); ++i)
        brightest = std::max(brightest, static_cast<unsigned char>(bmp[i]));
    // At least one channel byte of 128 or more means some part of the scene is lit rather than all
    // dark.
    EXPECT_GE(brightest, 128);
}

// A picture made on one thread is the reference. The three other spellings of the thread option,
// short, long with a space and long with "=", must each produce a byte-identical file.
TEST_F(Qvrender, ThreadCountLeavesThePictureAlone) {
    const std::string demo = "'" QV_FIXTURES_DIR "/../../res/demo.qvrb' -s 64x48";
    ASSERT_EQ(Run(demo + " -o one.bmp -t 1").status, 0);
    const std::string one = ReadFile(dir / "one.bmp");
    ASSERT_GT(one.size(), 54u);
    for (const char* threads : {"-t 2", "--threads 3", "--threads=4"}) {
        const Result r = Run(demo + " -o many.bmp " + threads);
        ASSERT_EQ(r.status, 0) << threads << ": " << r.err;
        EXPECT_TRUE(one == ReadFile(dir / "many.bmp")) << threads;
    }
}

// The usage line must come first in the output, and the thread option's line must appear somewhere
// after it.
TEST_F(Qvrender, HelpListsTheOptions) {
    const Result r = Run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out.rfind("usage: qvrender SCRIPT [-o IMAGE] [-s WIDTHxHEIGHT] [-t THREADS] [--codec FOURCC]\n", 0),
        0u)
        << r.out;
    EXPECT_NE(r.out.find("  -t, --threads=N   render on N threads, 1 to 1024 (default: one per core)\n"),
              std::string::npos)
        << r.out;
}

// A zero vertical vector makes the engine fail. Its message goes to stdout ahead of the timing
// line, stderr is not checked, and no default flat.bmp is written.
TEST_F(Qvrender, EngineErrorIsEchoedOnTheOutput) {
    Script("flat.qvrb", "build A; set A = scale(0.5) A + translate(1, 0, 0) scale(0.5) A;\ncamera "
                        "position(0, 0, -5) direction(0, 0, 1) vertical(0, 0, 0);\n");
    const Result r = Run("flat.qvrb -s 8x8");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Invalid vertical direction\nfinished: ", 0), 0u) << r.out;
    EXPECT_FALSE(fs::exists(dir / "flat.bmp"));
}

struct ArgumentCase {
    const char* name;
    const char* arguments;
    const char* message;
};

class QvrenderArguments : public Qvrender, public testing::WithParamInterface<ArgumentCase> {};

// An argument error exits with 2, writes nothing to stdout and writes exactly one line to stderr
// that starts with the expected message. For MissingFile the message is only a prefix, and the
// system's reason follows it.
TEST_P(QvrenderArguments, ExitWithStatusTwoAndOneLine) {
    // The script exists so that each failure comes from the arguments rather than from a missing
    // file.
    Script("s.qvrb", "echo 1;");
    const Result r = Run(GetParam().arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find(GetParam().message), 0u) << r.err;
    // This check passes only when the first newline is the last character. An empty err also gives
    // npos on both sides, but the message check above already fails for it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// CodecWithoutVideo shows the default image name s.bmp, taken from s.qvrb. The "AfterEquals" cases
// require "--name=value" to behave exactly like "--name value", while short options and unknown
// names given with "=" are refused whole.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QvrenderArguments,
    testing::Values(
        ArgumentCase{"NoScript", "", "qvrender: no script given"},
        ArgumentCase{"MissingFile", "missing.qvrb", "qvrender: cannot read missing.qvrb: "},
        ArgumentCase{"BadSize", "s.qvrb -s 10by20", "qvrender: bad image size '10by20'"},
        ArgumentCase{"ZeroSize", "s.qvrb -s 0x20", "qvrender: bad image size '0x20'"},
        ArgumentCase{"NoSizeValue", "s.qvrb -s", "qvrender: option -s needs a value"},
        ArgumentCase{"UnknownExtension", "s.qvrb -o s.png",
                     "qvrender: the image must be a .bmp, .ico or .avi"},
        ArgumentCase{"CodecWithoutVideo", "s.qvrb --codec PNG1",
                     "qvrender: --codec needs an .avi image: s.bmp"},
        ArgumentCase{"LongCodec", "s.qvrb -o s.avi --codec PNG12",
                     "qvrender: bad codec 'PNG12', expected up to four characters"},
        ArgumentCase{"MissingCodec", "s.qvrb -o s.avi --codec QQQQ",
                     "qvrender: codec 'QQQQ' is not installed"},
        ArgumentCase{"UnknownOption", "s.qvrb -x", "qvrender: unknown option -x"},
        ArgumentCase{"NoThreads", "s.qvrb -t 0", "qvrender: bad thread count '0', expected 1 to 1024"},
        ArgumentCase{"TooManyThreads", "s.qvrb --threads 2000",
                     "qvrender: bad thread count '2000', expected 1 to 1024"},
        ArgumentCase{"TwoScripts", "s.qvrb s.qvrb", "qvrender: more than one script given"},
        // A long option's value after "=" is read as the next word would be.
        ArgumentCase{"NoThreadsAfterEquals", "s.qvrb --threads=0",
                     "qvrender: bad thread count '0', expected 1 to 1024"},
        ArgumentCase{"EmptyThreadsAfterEquals",
                     "s.qvrb --threads=", "qvrender: bad thread count '', expected 1 to 1024"},
        ArgumentCase{"LongCodecAfterEquals", "s.qvrb -o s.avi --codec=PNG12",
                     "qvrender: bad codec 'PNG12', expected up to four characters"},
        ArgumentCase{"CodecAfterEqualsWithoutVideo", "s.qvrb --codec=PNG1",
                     "qvrender: --codec needs an .avi image: s.bmp"},
        ArgumentCase{"EqualsAfterAShortOption", "s.qvrb -t=4", "qvrender: unknown option -t=4"},
        ArgumentCase{"EqualsAfterHelp", "s.qvrb --help=all", "qvrender: unknown option --help=all"},
        ArgumentCase{"UnknownLongOptionWithAValue", "s.qvrb --size=8x8",
                     "qvrender: unknown option --size=8x8"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

// Three frames of a growing triangle; screen_size changes the size after the video was opened,
// and the half-transparent background gives 32-bit pixels.
const std::string kAnimation = std::string(kCamera) +
                               "screen_size(48, 32); background_opacity(0.5); fps(25);\n"
                               "for (i = 0; i < 3; i++) {\n"
                               "  set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T\n"
                               "        + translate(0, 1, 0) scale(0.5 + i / 10) T;\n"
                               "  build T; save_frame();\n"
                               "}\n";

// The first video stream as ffprobe reads it, with the frames counted by decoding them.
std::string Probe(const fs::path& video) {
    // -count_frames makes nb_read_frames come from decoding every frame. 2>&1 puts ffprobe's
    // errors into the text, so a damaged file changes the comparison.
    Result r;
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                                "-of default=noprint_wrappers=1 '" +
                                video.string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> chunk{};
    // Reads every line until EOF; a popen failure gives an empty string.
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe))
        out += chunk.data();
    if (pipe)
        pclose(pipe);
    return out;
}

// Every frame of a video or picture, decoded by ffmpeg to packed 24-bit rows.
std::string DecodeRgb(const std::string& input) {
    // The input is passed to the shell as given, so callers quote it. bgr24 drops any alpha and
    // lays the frames of a video, or of a numbered sequence like frame-%04d.bmp, end to end.
    const std::string command = "ffmpeg -v error -i " + input + " -f rawvideo -pix_fmt bgr24 - 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> chunk{};
    // fread returns 0 at the end of the stream, which ends the loop.
    for (std::size_t n; pipe && (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        out.append(chunk.data(), n);
    if (pipe)
        pclose(pipe);
    return out;
}

struct CodecCase {
    const char* name;
    const char* option;  // command-line option choosing the codec
    const char* decoder; // what ffprobe decodes the stream with
};

class QvrenderVideo : public Qvrender, public testing::WithParamInterface<CodecCase> {};

// The first run saves the frames as numbered pictures (frame-0001.bmp onward, read back through
// frame-%04d.bmp), and the second records the same frames into one video.
TEST_P(QvrenderVideo, RecordsEveryFrameAtTheScriptsRate) {
    Script("anim.qvrb", kAnimation);
    Result r = Run("anim.qvrb -s 40x30 -o frame.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run(std::string("anim.qvrb -s 40x30 -o anim.avi ") + GetParam().option);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A video takes every frame into the one file named, not into numbered files such as
    // anim-0001.avi.
    EXPECT_FALSE(fs::exists(dir / "anim-0001.avi"));
    // The size is 48x32 from the script's screen_size rather than the -s 40x30, the rate comes
    // from fps(25), and all three save_frame calls become frames.
    EXPECT_EQ(Probe(dir / "anim.avi"), std::string("codec_name=") + GetParam().decoder +
                                           "\nwidth=48\nheight=32\nr_frame_rate=25/1\nnb_read_frames=3\n");
    // Lossless: the same pixels as the pictures, alpha dropped.
    EXPECT_EQ(DecodeRgb("'" + (dir / "anim.avi").string() + "'"),
              DecodeRgb("'" + (dir / "frame-%04d.bmp").string() + "'"));
}

// "DIB" without its trailing space and "--codec=DIB" must choose the same codec as 'DIB '. With no
// --codec at all the stream decodes as png.
INSTANTIATE_TEST_SUITE_P(Codecs, QvrenderVideo,
                         testing::Values(CodecCase{"Uncompressed", "--codec 'DIB '", "rawvideo"},
                                         CodecCase{"UncompressedShortName", "--codec DIB", "rawvideo"},
                                         CodecCase{"Png", "--codec PNG1", "png"},
                                         CodecCase{"UncompressedAfterEquals", "--codec=DIB", "rawvideo"},
                                         CodecCase{"ProgramsChoice", "", "png"}),
                         [](const testing::TestParamInfo<CodecCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Qvrender, VideoFailuresEndTheBuildWithTheirReasons) {
    Script("anim.qvrb", kAnimation);
    // The missing folder is found when the video opens, before the build, so stdout stays empty.
    Result r = Run("anim.qvrb -o missing/anim.avi");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvrender: Can't open AVI file: No such file or directory\n");
    EXPECT_EQ(r.out, "") << "no build starts";

    // A size change between frames cannot go into one stream.
    Script("resize.qvrb", std::string(kCamera) + "for (i = 0; i < 2; i++) {\n"
                                                 "  set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T;\n"
                                                 "  build T; save_frame(); screen_size(20, 20);\n"
                                                 "}\n");
    // The video is opened at 16x16 from -s. The second frame comes out 20x20 after screen_size, so
    // it is refused, while the first frame stays in the file, as the probe below shows.
    r = Run("resize.qvrb -s 16x16 -o resize.avi --codec DIB");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvrender: cannot record frame 2 into resize.avi: frame is 20 x 20 pixels, the "
                     "recording 16 x 16\nerror: line 4:12: can't save frame\n");
    EXPECT_EQ(Probe(dir / "resize.avi"), "codec_name=rawvideo\nwidth=16\nheight=16\nr_frame_rate=1199/50\n"
                                         "nb_read_frames=1\n");

    Script("still.qvrb",
           std::string(kCamera) + "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T;\nbuild T;\n");
    // A script with no save_frame cannot make a video. This is found before the build, so there is
    // no stdout and no file.
    r = Run("still.qvrb -o still.avi");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvrender: no frame saved with save_frame for still.avi\n");
    EXPECT_EQ(r.out, "") << "no build starts";
    EXPECT_FALSE(fs::exists(dir / "still.avi"));

    // A frame that is never reached leaves no video behind either.
    Script("never.qvrb", std::string(kCamera) + "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T;\n"
                                                "build T; if (0) save_frame();\n");
    // Here save_frame is in the script but never runs. The same message comes after the build, and
    // the empty video is not left behind.
    r = Run("never.qvrb -o never.avi");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvrender: no frame saved with save_frame for never.avi\n");
    EXPECT_FALSE(fs::exists(dir / "never.avi"));
}

// File names are bytes: names that are not UTF-8 are written as given, videos too.
TEST_F(Qvrender, WritesToAnyFileNameTheSystemTakes) {
    Script("anim.qvrb", kAnimation);
    Script("still.qvrb",
           std::string(kCamera) + "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T;\nbuild T;\n");
    // Each name holds bytes that are not valid UTF-8, with both lower- and upper-case extensions
    // for videos and pictures.
    const struct {
        const char* script;
        const char* image;
    } cases[] = {
        {"anim.qvrb", "\xE9t\xE9.avi"},
        {"anim.qvrb", "\xFF\xFE.AVI"},
        {"still.qvrb", "caf\xE9.bmp"},
        {"still.qvrb", "\xC3(.ico"},
    };
    for (const auto& c : cases) {
        // The name is single-quoted so the shell passes its bytes through unchanged.
        const Result r = Run(std::string(c.script) + " -s 16x16 -o '" + c.image + "'");
        EXPECT_EQ(r.status, 0) << c.image << ": " << r.err;
        EXPECT_TRUE(fs::exists(dir / c.image)) << c.image;
    }
    // The video with a non-UTF-8 name must also hold all three frames.
    EXPECT_NE(Probe(dir / "\xE9t\xE9.avi").find("nb_read_frames=3\n"), std::string::npos);
}

// "1 min 1 sec", "500 ms": the elapsed-time text back in milliseconds.
std::uint64_t Milliseconds(const std::string& text) {
    // Reads number-and-unit pairs until one fails to parse. A unit starting with "day" covers both
    // "day" and "days", and any unit not listed counts as milliseconds. For example, "1 min 1 sec"
    // gives 60000 + 1000 = 61000.
    std::istringstream words(text);
    std::uint64_t total = 0;
    std::uint64_t value = 0;
    std::string unit;
    while (words >> value >> unit) {
        const std::uint64_t scale = unit.rfind("day", 0) == 0 ? 86400000
                                    : unit == "h"             ? 3600000
                                    : unit == "min"           ? 60000
                                    : unit == "sec"           ? 1000
                                                              : 1;
        total += value * scale;
    }
    return total;
}

// The processor time is the build's own: here the pre-scan reads two megabytes that the run
// never gets to, and the start-up and the pre-scan are not part of the build.
TEST_F(Qvrender, ProcessorTimeIsTheBuildsOwn) {
    std::string text = "x = = 1;\n";
    for (int i = 0; i < 200000; ++i)
        text += "a b c d e\n";
    Script("long.qvrb", text);
    const Result r = Run("long.qvrb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: line 1:5: unexpected token: =\n");
    const std::string wall = "finished: ";
    const std::string processor = " (clear proc time: ";
    const std::size_t wallAt = r.out.find(wall);
    const std::size_t processorAt = r.out.find(processor);
    // The timing line must open the output, since the failing script echoes nothing.
    ASSERT_EQ(wallAt, 0u) << r.out;
    ASSERT_NE(processorAt, std::string::npos) << r.out;
    // The wall time lies between "finished: " and the processor label, and the processor time
    // follows the label.
    const std::uint64_t wallMs = Milliseconds(r.out.substr(wall.size(), processorAt - wall.size()));
    const std::uint64_t processorMs = Milliseconds(r.out.substr(processorAt + processor.size()));
    // If start-up or the pre-scan were counted, the processor time could exceed the wall time of
    // the build.
    EXPECT_LE(processorMs, wallMs) << r.out;
}

// The last line's comment needs no line end, as in the desktop program's editor.
TEST_F(Qvrender, CommentOnTheLastLineWithoutALineEndBuilds) {
    // Both comment styles are tried as a last line with no line end after it.
    for (const char* end : {"# the end", "// the end"}) {
        Script("end.qvrb", std::string(kCamera) +
                               "set T = scale(0.5) T + translate(1, 0, 0) scale(0.5) T;\n"
                               "build T;\n" +
                               end);
        const Result r = Run("end.qvrb -s 8x8");
        EXPECT_EQ(r.status, 0) << end << ": " << r.err;
    }
}

// The echo reaches stdout before the timing line. The run still ends with status 1 because nothing
// was built, yet stderr stays empty.
TEST_F(Qvrender, ScriptThatDrawsNothingFailsWithoutMessage) {
    Script("echo.qvrb", "echo \"hello\";");
    const Result r = Run("echo.qvrb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("hello\nfinished: ", 0), 0u) << r.out;
}

} // namespace

TEST_F(Qvrender, NamedLossyCodecRecordsAtItsOwnQuality) {
    // Fine detail in light and shade, which the lowest quality smears.
    Script(
        "tetra.qvrb",
        "camera position(1.5, 2, -4) vertical(0, 1, 0) fov(40);\n"
        "background(0.08, 0.1, 0.16); ambient(0.25); light direction(-1, -2, 1) color(1);\n"
        "set T = scale(0.5) translate(0, 1, 0) T + scale(0.5) translate(-0.943, -0.333, -0.544) T\n"
        "      + scale(0.5) translate(0.943, -0.333, -0.544) T + scale(0.5) translate(0, -0.333, 1.089) T;\n"
        "build T; color(0.9, 0.7, 0.25); save_frame();\n");
    Result r = Run("tetra.qvrb -s 160x120 -o frame.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    // MJPG is lossy, so the video's frame is compared with the saved picture by the mean absolute
    // difference per colour byte.
    r = Run("tetra.qvrb -s 160x120 -o tetra.avi --codec MJPG");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string video = DecodeRgb("'" + (dir / "tetra.avi").string() + "'");
    const std::string frame = DecodeRgb("'" + (dir / "frame-0001.bmp").string() + "'");
    // Equal sizes mean the same dimensions and frame count, since both decode to packed bgr24.
    ASSERT_EQ(video.size(), frame.size());
    ASSERT_FALSE(video.empty());
    double difference = 0;
    // Bytes are made unsigned and widened to int before subtracting, so a negative difference is
    // formed and then made positive by abs.
    for (std::size_t i = 0; i < video.size(); ++i)
        difference +=
            std::abs(int(static_cast<unsigned char>(video[i])) - int(static_cast<unsigned char>(frame[i])));
    // A mean below 6 out of 255 per byte shows that the codec ran at a higher quality than its
    // lowest.
    EXPECT_LT(difference / double(video.size()), 6.0) << "not the lowest quality";
}
