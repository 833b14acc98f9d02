/*
 * Tests the Save Bitmap As command: which file types the dialog offers, how the file's type
 * follows its name and the chosen filter, the bytes that are written, and the error messages.
 * SetImage puts a known pattern straight into the build context's bitmap without a build. Upright
 * turns that buffer into the top-down BGR or BGRA rows a decoder returns. Where ffprobe and ffmpeg
 * are installed, the parameterised cases decode each written file with them and compare it byte
 * for byte with Upright's rows. The last tests write into a missing folder and onto a full mounted
 * disk.
 */
#include "tests/app/app_fixture.h"

#include "tests/small_file_system.h"

#include "engine/build_context.h"

#include <QFile>
#include <QProcess>

using ExportTest = AppTest;

namespace {

// Gives the document a finished picture whose every byte tells its place: the build that would
// make it is not what these tests are about.
void SetImage(CFractalDoc* doc, std::uint32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
    // Each channel byte is worked out from x and y, so a misplaced pixel or a swapped channel
    // shows as a mismatch; for x = 2, y = 1 the bytes are 15, 6, 6 and, with 32 bits, an alpha of
    // 33.
    BuildContext& c = *doc->context;
    c.AllocateBitmap(width, height, bitsPerPixel);
    // Bytes per pixel: 3 for 24 bits, 4 for 32 bits.
    const int step = bitsPerPixel / 8;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are addressed through the stride, not width × step, so any padding at the end
            // of a row is skipped.
            unsigned char* p = c.pixels + std::size_t(y) * c.stride + x * step;
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(x * 3);
            p[2] = static_cast<unsigned char>(y * 5 + 1);
            if (step == 4)
                p[3] = static_cast<unsigned char>((x + y) * 11);
        }
    // The picture is marked complete, as a finished build would leave it, so the document treats
    // it as ready to save.
    c.imageComplete = true;
}

// The picture as a reader shows it: rows top-down, blue, green, red (and alpha with four bytes).
QByteArray Upright(const BuildContext& c, int bytesPerPixel) {
    // The loop runs from the last row of the buffer to the first, so the buffer's bottom-up rows
    // come out top-down, the order a decoder gives.
    QByteArray rows;
    const int step = static_cast<int>(c.bitsPerPixel / 8);
    for (int y = static_cast<int>(c.height) - 1; y >= 0; --y)
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const unsigned char* p = c.pixels + std::size_t(y) * c.stride + x * step;
            // The first three bytes are copied as they lie, which is already blue, green, red.
            rows.append(reinterpret_cast<const char*>(p), 3);
            if (bytesPerPixel == 4)
                rows.append(step == 4 ? char(p[3]) : char(0xFF));
        }
    return rows;
}

// The file decoded by ffmpeg into "bgr24" or "bgra" pixels, and the name of its decoder.
struct Decoded {
    QString codec;
    QByteArray pixels;
};

Decoded Decode(const QString& path, const char* pixelFormat) {
    Decoded d;
    QProcess probe;
    // With "csv=p=0", ffprobe prints only the codec name of each stream, with no header; trimming
    // removes the line end.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 path});
    probe.waitForFinished();
    d.codec = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    QProcess ffmpeg;
    // The file is decoded to raw frames in the requested pixel format on standard output, so the
    // bytes compare directly with Upright's rows.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                  QString::fromLatin1(pixelFormat), QStringLiteral("-")});
    // If a tool fails or cannot start, its output stays empty, and the size check in the test then
    // fails.
    ffmpeg.waitForFinished();
    d.pixels = ffmpeg.readAllStandardOutput();
    return d;
}

// Only ffprobe is probed; the test is skipped when it cannot start or exits with an error.
bool HaveFfmpeg() {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-version")});
    return probe.waitForFinished() && probe.exitCode() == 0;
}

} // namespace

TEST_F(ExportTest, WithoutAnImage_SaysBuildFirstAndAsksForNoFile) {
    CFractalDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Without an image the menu item is disabled, so the handler is called directly to reach its
    // own check.
    EXPECT_FALSE(ActionOf(CommandId::FileSaveBitmapAs)->isEnabled());
    // Reached only when the image goes between the menu's update and the command.
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    doc->OnSaveBitmapAs();
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Build Fractal First!");
    EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(dialogs.MessageBoxes()[0].buttons, QMessageBox::Ok);
    // The refusal comes before any file dialog is shown.
    EXPECT_TRUE(dialogs.FileDialogs().empty());
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

TEST_F(ExportTest, IconTypeIsOfferedUpTo256Pixels) {
    CFractalDoc* doc = ActiveDoc();
    doc->SetTitle(QStringLiteral("Tree.qvrb"));
    // 256 × 256 is the largest size offered as an icon; 257 in width already drops the icon type
    // from the filter.
    SetImage(doc, 256, 256, 24);
    // Answering with no file cancels the dialog, so only the request itself is recorded.
    dialogs.AnswerFileDialog(std::nullopt);
    frame->Run(CommandId::FileSaveBitmapAs);
    SetImage(doc, 257, 256, 24);
    doc->SetTitle(QStringLiteral(".hidden"));
    dialogs.AnswerFileDialog(std::nullopt);
    frame->Run(CommandId::FileSaveBitmapAs);

    const std::vector<FileChoice> asked = dialogs.FileDialogs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].defaultExtension, "bmp");
    // The suggested file name is the title without its extension.
    EXPECT_EQ(asked[0].fileName, "Tree");
    EXPECT_TRUE(asked[0].overwritePrompt);
    EXPECT_EQ(asked[0].filter,
              "Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png|Icon Files (*.ico)|*.ico||");
    EXPECT_EQ(asked[1].filter, "Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png||");
    // A title whose only dot is its first character has no extension to cut.
    EXPECT_EQ(asked[1].fileName, ".hidden") << "a title that starts with its only dot stays whole";
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

TEST_F(ExportTest, NameWithoutExtension_GetsTheExtensionOfTheChosenType) {
    CFractalDoc* doc = ActiveDoc();
    SetImage(doc, 16, 16, 24);
    const struct {
        int filterIndex;
        const char* typed;
        const char* written;
        QByteArray signature;
    } cases[] = {
        {0, "plain", "plain.bmp", QByteArray("BM")},
        {1, "picture", "picture.png", QByteArray("\x89PNG")},
        {2, "icon", "icon.ico", QByteArray("\0\0\1\0", 4)},
        {1, "kept.bmp", "kept.bmp", QByteArray("BM")},
    };
    for (const auto& c : cases) {
        dialogs.AnswerFileDialog(dir.filePath(QString::fromLatin1(c.typed)), c.filterIndex);
        frame->Run(CommandId::FileSaveBitmapAs);
        const QByteArray written = ReadFile(dir.filePath(QString::fromLatin1(c.written)));
        EXPECT_TRUE(written.startsWith(c.signature))
            << c.written << ": " << written.left(4).toHex().toStdString();
    }
    // The extension is added only once, from the chosen filter, and no file is written under the
    // other type's extension.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("picture.bmp"))));
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

TEST(AddIconFilterTest, InsertsAtTheClampedPosition) {
    // The position counts characters: 6 places the icon pair after "A|*.a|", before the closing
    // "|"; 99 is clamped to the end of "A|", and -3 to the start.
    EXPECT_EQ(AddIconFilter(QStringLiteral("A|*.a||"), 6), "A|*.a|Icon Files (*.ico)|*.ico||");
    EXPECT_EQ(AddIconFilter(QStringLiteral("A|"), 99), "A|Icon Files (*.ico)|*.ico|");
    EXPECT_EQ(AddIconFilter(QStringLiteral("A|"), -3), "Icon Files (*.ico)|*.ico|A|");
}

// One export case: a test name, the file name typed, the picture's size and depth, and what the
// file must decode to.
struct SaveCase {
    const char* name;
    const char* file;
    std::uint32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    const char* codec;       // what ffprobe finds in the file, whatever its name
    bool icon;               // an icon file (whose image is a BMP)
    const char* pixelFormat; // compared in this form: alpha only where the file keeps it
};

class ExportFormats : public ExportTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(ExportFormats, IndependentDecoderReadsTheSamePixels) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const SaveCase& t = GetParam();
    CFractalDoc* doc = ActiveDoc();
    SetImage(doc, t.width, t.height, t.bitsPerPixel);
    const QString path = dir.filePath(QString::fromLatin1(t.file));
    dialogs.AnswerFileDialog(path);
    frame->Run(CommandId::FileSaveBitmapAs);
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
    EXPECT_EQ(doc->GetStatusText(), "Ready");

    // The file's own signature says what it is, whatever its name.
    const QByteArray start = ReadFile(path).left(4);
    // The expected signature follows from the case: PNG for codec "png", the icon header for
    // icons, and "BM" for every other case.
    const QByteArray signature = QByteArray(t.codec) == "png" ? QByteArray("\x89PNG")
                                 : t.icon                     ? QByteArray("\0\0\1\0", 4)
                                                              : QByteArray("BM");
    EXPECT_TRUE(start.startsWith(signature)) << start.toHex().toStdString();
    const Decoded decoded = Decode(path, t.pixelFormat);
    EXPECT_EQ(decoded.codec, t.codec);
    // The expected rows carry alpha only when the case decodes as "bgra".
    const QByteArray expected = Upright(*doc->context, QByteArray(t.pixelFormat) == "bgra" ? 4 : 3);
    ASSERT_EQ(decoded.pixels.size(), expected.size());
    EXPECT_TRUE(decoded.pixels == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExportFormats,
    testing::Values(SaveCase{"Bmp", "a.bmp", 33, 17, 24, "bmp", false, "bgr24"},
                    SaveCase{"PngWithUpperCaseName", "X.PNG", 33, 17, 24, "png", false, "bgr24"},
                    SaveCase{"PngKeepsAlpha", "alpha.png", 20, 9, 32, "png", false, "bgra"},
                    SaveCase{"Icon", "small.ico", 16, 16, 24, "bmp", true, "bgr24"},
                    SaveCase{"OtherNameIsBmp", "x.jpg", 10, 6, 24, "bmp", false, "bgr24"},
                    SaveCase{"IconNameTooLargeIsBmp", "big.ico", 300, 300, 24, "bmp", false, "bgr24"}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The target folder does not exist, so the file cannot be created in either format.
TEST_F(ExportTest, UnwritableFile_NamesThePathAndTheReason) {
    CFractalDoc* doc = ActiveDoc();
    SetImage(doc, 8, 8, 32);
    for (const char* name : {"missing/x.bmp", "missing/x.png"}) {
        dialogs.Clear();
        const QString path = dir.filePath(QString::fromLatin1(name));
        dialogs.AnswerFileDialog(path);
        dialogs.AnswerMessageBox(QMessageBox::Ok);
        frame->Run(CommandId::FileSaveBitmapAs);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        const MessageBoxRequest box = dialogs.MessageBoxes()[0];
        // For both formats the message starts with the path and goes on with a reason, which is
        // what the length check requires.
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error occurred while saving \"") + path + "\":\n"))
            << box.text.toStdString();
        EXPECT_GT(box.text.size(),
                  QString(QStringLiteral("Error occurred while saving \"") + path + "\":\n").size());
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(doc->GetStatusText(), "Ready");
        // The exact system text is checked only for BMP.
        if (path.endsWith(QStringLiteral(".bmp"))) {
            EXPECT_EQ(box.text, "Error occurred while saving \"" + path + "\":\nNo such file or directory");
        }
    }
}

// Every type saved over its old file on a full disk: the old picture stays as it was, the reason
// is named, and nothing else is left on the disk.
TEST_F(ExportTest, FullDiskKeepsTheOldPictureOfEveryType) {
    SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    CFractalDoc* doc = ActiveDoc();
    const QString folder = QString::fromStdString(disk.Path().string());
    const QStringList names = {QStringLiteral("old.bmp"), QStringLiteral("old.ico"),
                               QStringLiteral("old.png")};
    auto save = [&](const QString& name) {
        dialogs.Clear();
        dialogs.AnswerFileDialog(folder + QLatin1Char('/') + name);
        dialogs.AnswerMessageBox(QMessageBox::Ok);
        frame->Run(CommandId::FileSaveBitmapAs);
    };
    SetImage(doc, 8, 8, 32);
    std::vector<QByteArray> old;
    for (const QString& name : names) {
        save(name);
        ASSERT_TRUE(dialogs.MessageBoxes().empty());
        old.push_back(ReadFile(folder + QLatin1Char('/') + name));
    }
    ASSERT_TRUE(disk.Fill("filler", 0));

    // 200 × 150 × 4 bytes is 120000 bytes, more than the whole 64 KiB disk, so each new save must
    // fail.
    SetImage(doc, 200, 150, 32);
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString path = folder + QLatin1Char('/') + names[i];
        save(names[i]);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        EXPECT_EQ(dialogs.MessageBoxes()[0].text,
                  "Error occurred while saving \"" + path + "\":\nNo space left on device");
        // Each old file stays byte for byte as it was, so a failed save never truncates it.
        EXPECT_TRUE(ReadFile(path) == old[std::size_t(i)]) << "the old picture changed";
        EXPECT_EQ(doc->GetStatusText(), "Ready");
    }
    // The disk holds only the filler and the three old files, so no temporary file is left behind.
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "old.bmp", "old.ico", "old.png"}));
}
