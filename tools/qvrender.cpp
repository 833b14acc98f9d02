// qvrender SCRIPT [-o IMAGE] [-s WIDTHxHEIGHT] [-t THREADS] [--codec FOURCC]: builds a script headless, as a
// document's Build does, and writes the picture to IMAGE (.bmp or .ico; by default the script's name
// with .bmp, in the current folder). Frames that the script saves with save_frame go to
// IMAGE-0001.bmp and on, or, when IMAGE is an .avi file, into that video through the compressor
// named by --codec ("DIB " for none; by default the one the program would choose); a script
// without save_frame cannot make a video. The render traces on THREADS threads, by default one per
// core; the picture is the same on any number.
// The long options take their value as the next word or after "=" (--threads=4).
// The log goes to the standard streams as in the program's output window. Exit status: 0 success,
// 1 the build failed or no engine was made, 2 bad arguments or an unreadable script. Ctrl+C stops
// the build as the Stop command does.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/atomic_file.h"
#include "engine/build_context.h"
#include "script/build_session.h"
#include "video/codec_choice.h"
#include "video/video_recorder.h"

namespace {

constexpr const char* kUsage =
    "usage: qvrender SCRIPT [-o IMAGE] [-s WIDTHxHEIGHT] [-t THREADS] [--codec FOURCC]";

constexpr const char* kHelp =
    "Builds a Quorvane script headless and writes its picture.\n"
    "  -o IMAGE          the picture: .bmp or .ico, or an .avi video of the frames that save_frame saves\n"
    "                    (default: the script's name with .bmp, in the current folder)\n"
    "  -s WIDTHxHEIGHT   the picture's size (default 320x240)\n"
    "  -t, --threads=N   render on N threads, 1 to 1024 (default: one per core)\n"
    "  --codec=FOURCC    the video's compressor, DIB for none (default: the program's choice)\n"
    "  -h, --help        show this text\n"
    "Exit status: 0 success, 1 the build failed, 2 bad arguments or an unreadable script.\n";

enum class ImageKind { Bmp, Icon, Avi };

struct Options {
    std::string script;
    std::string image;
    ImageKind kind = ImageKind::Bmp;
    std::int32_t width = 0; // 0: the build context's default size
    std::int32_t height = 0;
    std::int32_t threads = 0;    // 0: one per core
    std::optional<FOURCC> codec; // none: the program's own choice
    bool help = false;
};

// The session whose build runs, for the Ctrl+C handler; a stop request only stores lock-free
// atomics, which is safe in a signal handler.
std::atomic<BuildSession*> g_session{nullptr};

// Before the build runs only the pre-scan does, which has nothing to stop or write: Ctrl+C there
// ends the program as a failed build.
void OnInterrupt(int) {
    BuildSession* session = g_session.load();
    if (!session)
        _exit(1);
    session->Stop();
}

int BadArguments(const std::string& message) {
    std::cerr << "qvrender: " << message << " (" << kUsage << ")" << std::endl;
    return 2;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Offset of the extension's dot in a path, or its length when the file name has none.
std::size_t ExtensionStart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool inName = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return inName ? dot : path.size();
}

std::optional<ImageKind> KindOf(const std::string& path) {
    const std::string extension = Lower(std::string_view(path).substr(ExtensionStart(path)));
    if (extension == ".bmp")
        return ImageKind::Bmp;
    if (extension == ".ico")
        return ImageKind::Icon;
    if (extension == ".avi")
        return ImageKind::Avi;
    return std::nullopt;
}

// "640x480": two whole numbers from 1 to 65535.
bool ParseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
    const auto number = [](std::string_view digits, std::int32_t& out) {
        if (digits.empty() || digits.size() > 5)
            return false;
        std::int32_t v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return v >= 1 && v <= 65535;
    };
    const std::size_t x = text.find_first_of("xX");
    return x != std::string::npos && number(std::string_view(text).substr(0, x), width) &&
           number(std::string_view(text).substr(x + 1), height);
}

// A whole number from 1 to 1024.
bool ParseThreads(const std::string& text, std::int32_t& threads) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    threads = std::stoi(text);
    return threads >= 1 && threads <= 1024;
}

// One to four printable characters, padded with blanks as "DIB " is.
bool ParseFourCC(const std::string& text, FOURCC& code) {
    if (text.empty() || text.size() > 4)
        return false;
    char c[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E)
            return false;
        c[i] = text[i];
    }
    code = MakeFourCC(c[0], c[1], c[2], c[3]);
    return true;
}

// Returns 0 when the options are complete, else the exit status after the message was written.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return 0;
        }
        // A long option takes its value in the same word too, as in --threads=4.
        std::optional<std::string> joined;
        if (const std::size_t equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            joined = arg.substr(equals + 1);
            arg.resize(equals);
            if (arg != "--threads" && arg != "--codec")
                return BadArguments("unknown option " + std::string(argv[i]));
        }
        if (arg == "-o" || arg == "-s" || arg == "-t" || arg == "--threads" || arg == "--codec") {
            if (!joined && i + 1 >= argc)
                return BadArguments("option " + arg + " needs a value");
            const std::string value = joined ? *joined : argv[++i];
            if (arg == "-o") {
                options.image = value;
            } else if (arg == "--codec") {
                FOURCC code = 0;
                if (!ParseFourCC(value, code))
                    return BadArguments("bad codec '" + value + "', expected up to four characters");
                options.codec = code;
            } else if (arg == "-t" || arg == "--threads") {
                if (!ParseThreads(value, options.threads))
                    return BadArguments("bad thread count '" + value + "', expected 1 to 1024");
            } else if (!ParseSize(value, options.width, options.height)) {
                return BadArguments("bad image size '" + value + "', expected WIDTHxHEIGHT");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadArguments("unknown option " + arg);
        } else if (options.script.empty()) {
            options.script = arg;
        } else {
            return BadArguments("more than one script given");
        }
    }
    if (options.script.empty())
        return BadArguments("no script given");
    if (options.image.empty()) {
        const std::size_t slash = options.script.find_last_of('/');
        const std::string name = options.script.substr(slash == std::string::npos ? 0 : slash + 1);
        options.image = name.substr(0, ExtensionStart(name)) + ".bmp";
    }
    const std::optional<ImageKind> kind = KindOf(options.image);
    if (!kind)
        return BadArguments("the image must be a .bmp, .ico or .avi file: " + options.image);
    options.kind = *kind;
    if (options.codec && options.kind != ImageKind::Avi)
        return BadArguments("--codec needs an .avi image: " + options.image);
    return 0;
}

bool WriteImage(const BuildContext& context, const std::string& path, ImageKind kind) {
    if (kind == ImageKind::Icon && !context.CanSaveIcon()) {
        std::cerr << "qvrender: an icon holds at most 256 x 256 pixels: " << path << std::endl;
        return false;
    }
    // The old picture stays whole until the new one is written completely.
    const int error = WriteFileAtomically(path, [&](std::FILE* file) {
        if (kind == ImageKind::Bmp)
            return context.WriteBmp(file);
        context.WriteIcon(file);
        return true;
    });
    if (error) {
        std::cerr << "qvrender: cannot write " << path << ": " << std::strerror(error) << std::endl;
        return false;
    }
    return true;
}

// Writes the frames that save_frame hands on, as numbered images or into the video; a frame that
// cannot be written ends the script.
class FrameWriter : public BuildListener {
public:
    FrameWriter(BuildContext& context, const Options& options, VideoRecorder* recorder)
        : m_context(context), m_options(options), m_recorder(recorder) {}

    bool OnFrame() override {
        m_context.imageComplete = true;
        if (m_recorder)
            return Record();
        const std::string& image = m_options.image;
        const std::size_t dot = ExtensionStart(image);
        char number[16];
        std::snprintf(number, sizeof number, "-%04d", written + 1);
        if (!WriteImage(m_context, image.substr(0, dot) + number + image.substr(dot), m_options.kind)) {
            failed = true;
            return false;
        }
        ++written;
        return true;
    }

    int written = 0;
    bool failed = false;

private:
    bool Record() {
        const BuildContext& c = m_context;
        // The recorder converts or refuses frames whose layout differs from the file's.
        if (!c.pixels || !m_recorder->AddFrame(c.pixels, static_cast<std::int32_t>(c.width),
                                               static_cast<std::int32_t>(c.height),
                                               static_cast<std::int32_t>(c.bitsPerPixel),
                                               static_cast<std::int32_t>(c.stride))) {
            std::cerr << "qvrender: cannot record frame " << written + 1 << " into " << m_options.image
                      << ": " << (m_recorder->lastError ? m_recorder->lastError : "no picture") << std::endl;
            failed = true;
            return false;
        }
        ++written;
        return true;
    }

    BuildContext& m_context;
    const Options& m_options;
    VideoRecorder* m_recorder; // set when the frames go into a video
};

// The compressor named on the command line, or the program's own choice; none, with a message,
// when the named one is not installed or cannot take the frames.
std::optional<CodecChoice> ChooseCodec(const Options& options) {
    if (!options.codec)
        return DefaultCodecChoice();
    const FOURCC code = *options.codec;
    // At the codec's own quality, as the options page offers it first.
    const CodecChoice choice = LoadCodecChoice(SavedCodecChoice{code, kDefaultQuality, 0, 0, {}});
    if (choice.code == code)
        return choice;
    std::cerr << "qvrender: codec '" << FourCCText(code)
              << "' is not installed or cannot compress 24-bit RGB frames" << std::endl;
    return std::nullopt;
}

// Opens the video before the run, as the document does, so that a file that cannot be written
// stops the build before any work.
std::unique_ptr<VideoRecorder> OpenRecording(const Options& options, const BuildContext& context,
                                             const CodecChoice& codec) {
    auto recorder = std::make_unique<VideoRecorder>();
    if (context.fps > 0)
        recorder->fps = context.fps;
    if (!recorder->Open(options.image.c_str(), context.requestedWidth, context.requestedHeight, codec)) {
        std::cerr << "qvrender: Can't open AVI file: " << (recorder->lastError ? recorder->lastError : "")
                  << std::endl;
        return nullptr;
    }
    recorder->SetSoftwareName();
    return recorder;
}

int NoFrames(const Options& options) {
    std::cerr << "qvrender: no frame saved with save_frame for " << options.image << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options))
        return status;
    if (options.help) {
        std::cout << kUsage << "\n" << kHelp;
        return 0;
    }

    BuildSession session;
    BuildContext& context = session.Context();
    std::FILE* script = std::fopen(options.script.c_str(), "rb");
    if (!script) {
        std::cerr << "qvrender: cannot read " << options.script << ": " << std::strerror(errno) << std::endl;
        return 2;
    }
    const bool loaded = context.LoadText(script);
    std::fclose(script);
    if (!loaded) {
        std::cerr << "qvrender: cannot read " << options.script << std::endl;
        return 2;
    }
    if (options.width > 0)
        context.SetRequestedSize(options.width, options.height);
    context.renderThreads = options.threads;

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // A second Ctrl+C ends the program at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);

    // The pre-scan picks the engine; when it fails it has written its error and no build starts.
    if (!session.Prepare())
        return 1;
    std::unique_ptr<VideoRecorder> recorder;
    if (options.kind == ImageKind::Avi) {
        const std::optional<CodecChoice> codec = ChooseCodec(options);
        if (!codec)
            return 2;
        if (!context.animation)
            return NoFrames(options);
        recorder = OpenRecording(options, context, *codec);
        if (!recorder)
            return 1;
    }
    FrameWriter frames(context, options, recorder.get());
    g_session = &session;
    const BuildReport report = session.Run(frames);
    signal(SIGINT, SIG_DFL);
    g_session = nullptr;

    if (recorder) {
        // The file is complete after every frame; closing reports what the last completion met.
        if (!recorder->Close()) {
            std::cerr << "qvrender: cannot complete " << options.image << ": "
                      << (recorder->lastError ? recorder->lastError : "") << std::endl;
            return 1;
        }
        if (report.success && frames.written == 0) {
            std::remove(options.image.c_str());
            return NoFrames(options);
        }
    }
    if (!report.success || frames.failed)
        return 1;
    if (frames.written == 0 && !WriteImage(context, options.image, options.kind))
        return 1;
    return 0;
}
