// qvrender end to end: scripts in a temporary folder, the executable from the build's output
// folder, and the pictures decoded by ffmpeg.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class Qvrender : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrender_test_" + std::to_string(getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs qvrender in the test's folder with the arguments, already quoted for the shell.
    Result Run(const std::string& arguments) {
        const std::string command =
            "cd '" + dir.string() + "' && '" QV_OUTPUT_DIR "/qvrender' " + arguments + " >out.txt 2>err.txt";
        Result r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(dir / "out.txt");
        r.err = ReadFile(dir / "err.txt");
        return r;
    }

    // "WIDTHxHEIGHT" of an image as ffmpeg decodes it, or empty when it does not decode.
    std::string DecodedSize(const fs::path& image) {
        const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                                    "-of csv=s=x:p=0 '" +
                                    image.string() + "' 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 64> line{};
        std::string size;
        if (pipe && std::fgets(line.data(), line.size(), pipe))
            size = line.data();
        if (pipe)
            pclose(pipe);
        while (!size.empty() && (size.back() == '\n' || size.back() == '\r'))
            size.pop_back();
        return size;
    }

    fs::path dir;
};

const char* const kCamera = "camera position(3, 2, -5) vertical(0, 1, 0) fov(40);\n";

struct SceneCase {
    const char* name;
    std::string script;
};

class QvrenderScenes : public Qvrender, public testing::WithParamInterface<SceneCase> {};

TEST_P(QvrenderScenes, RenderABmpOfTheRequestedSize) {
    Script("scene.qvrb", GetParam().script + kCamera);
    const Result r = Run("scene.qvrb -o scene.bmp -s 40x30");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("camera changed:\nold position(3, 2, -5)\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("finished: "), std::string::npos) << r.out;
    EXPECT_EQ(DecodedSize(dir / "scene.bmp"), "40x30");
    // The automatic camera is written back into the in-memory text only; the file stays.
    EXPECT_EQ(ReadFile(dir / "scene.qvrb"), GetParam().script + kCamera);
}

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
        SceneCase{"GroupsAndChooseCounts",
                  "set A = (scale(0.5) A {2} | 1 + translate(1, 0, 0) scale(0.5) A | 1\n"
                  "       + translate(0, 1, 0) scale(0.5) A {0.5}) % 2;\n"
                  "build A;\n"}),
    [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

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

TEST_F(Qvrender, SyntaxErrorLeavesNoImage) {
    Script("bad.qvrb", "set A = scale(0.5) A;\nbuild A;\n  camera position(0, 0, -5) vertical(0, 1, 0) x;\n");
    const Result r = Run("bad.qvrb -o bad.bmp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: line 3:47: expecting ';', found 'x'\n");
    EXPECT_NE(r.out.find("finished: "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.bmp"));
}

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

TEST_P(QvrenderArguments, ExitWithStatusTwoAndOneLine) {
    Script("s.qvrb", "echo 1;");
    const Result r = Run(GetParam().arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find(GetParam().message), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, QvrenderArguments,
    testing::Values(ArgumentCase{"NoScript", "", "qvrender: no script given"},
                    ArgumentCase{"MissingFile", "missing.qvrb", "qvrender: cannot read missing.qvrb: "},
                    ArgumentCase{"BadSize", "s.qvrb -s 10by20", "qvrender: bad image size '10by20'"},
                    ArgumentCase{"ZeroSize", "s.qvrb -s 0x20", "qvrender: bad image size '0x20'"},
                    ArgumentCase{"NoSizeValue", "s.qvrb -s", "qvrender: option -s needs a value"},
                    ArgumentCase{"UnknownExtension", "s.qvrb -o s.png",
                                 "qvrender: the image must be a .bmp or .ico"},
                    ArgumentCase{"UnknownOption", "s.qvrb -x", "qvrender: unknown option -x"},
                    ArgumentCase{"TwoScripts", "s.qvrb s.qvrb", "qvrender: more than one script given"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

TEST_F(Qvrender, ScriptThatDrawsNothingFailsWithoutMessage) {
    Script("echo.qvrb", "echo \"hello\";");
    const Result r = Run("echo.qvrb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("hello\nfinished: ", 0), 0u) << r.out;
}

} // namespace
