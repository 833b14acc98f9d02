/*
 * Tests that building an animation script records its frames into a video file picked in a save
 * dialog before the build starts, that the image window shows a copy of each handed-over frame
 * rather than the live render buffer, and that a cancelled or unopenable file ends the build
 * before its run. The first test checks the written video with ffprobe when it is installed. The
 * second test swaps the document's script runner for PaintingRun, which passes frames out through
 * the context's frame callback and then waits on a shared counter that the test advances.
 */
#include "tests/app/build_support.h"

#include "engine/build_context.h"
#include "engine/digraph.h"

#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstring>

using RecordingTest = BuildTest;

namespace {

// The loop body runs three times and saves one frame each time, so the video holds three frames;
// fps(12.5) is what ffprobe reports as the rate 25/2.
constexpr const char* kAnimation =
    "camera position(3, 2, -5) vertical(0, 1, 0) fov(40);\n"
    "fps(12.5);\n"
    "for (i = 0; i < 3; i++) {\n"
    "  set T = scale(0.5) translate(1, 1, 1) T + scale(0.5) translate(1, -1, -1) T\n"
    "        + scale(0.5) translate(-1, 1, -1) T + scale(0.4 + i / 20) translate(-1, -1, 1) T;\n"
    "  build T; save_frame();\n"
    "}\n";

// ffprobe's view of the video's first stream, frames counted by decoding them; empty without it.
QString Probe(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=width,height,r_frame_rate,nb_read_frames"), QStringLiteral("-of"),
                 QStringLiteral("default=noprint_wrappers=1"), path});
    // The output is key=value lines with no section wrappers, and the first test compares it whole
    // as one string.
    probe.waitForFinished();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

// A run of two frames of one colour each, that paints the pixels over after each frame as the
// renderer of the next frame would, and waits there until the test lets it go on.
struct PaintingRun {
    // Counters are static because Run is installed as a plain function pointer with no object;
    // both persist across tests, so each test resets them.
    static inline std::atomic<int> framesGiven{0};
    static inline std::atomic<int> released{0};

    // Same signature as the document's script runner; returning false, when no callback is set or
    // the callback refuses a frame, ends the run early.
    static bool Run(Digraph& engine) {
        BuildContext& context = *engine.context;
        // Clearing stop first means the wait loop below breaks only on a stop requested during
        // this run.
        engine.stop = 0;
        // A 4 by 2 bitmap at 24 bits; filling stride times height bytes covers every row including
        // any padding.
        context.AllocateBitmap(4, 2, 24);
        for (int frame = 1; frame <= 2; ++frame) {
            // Frame 1 is filled with 0x10 and frame 2 with 0x20, so pixel (0, 0) of a correct copy
            // is the grey qRgb(0x10 * frame, ...).
            std::memset(context.pixels, 0x10 * frame, std::size_t(context.stride) * context.height);
            if (!context.frameCallback || !context.frameCallback(context.frameCallbackData))
                return false;
            ++framesGiven;
            // The next frame is being rendered into the same buffer.
            std::memset(context.pixels, 0xEE, std::size_t(context.stride) * context.height);
            // Polls every millisecond until the test sets released to this frame number, or a stop
            // is requested, so the test inspects the window while the buffer already holds 0xEE.
            while (released < frame && !engine.stop)
                QThread::msleep(1);
        }
        return true;
    }
};

} // namespace

TEST_F(RecordingTest, AnimationIsRecordedIntoTheChosenFileAndShownFrameByFrame) {
    doc->SetTitle(QStringLiteral("Spin.qvrb"));
    SetScript(kAnimation);
    const QString path = dir.filePath(QStringLiteral("spin.avi"));
    dialogs.AnswerFileDialog(path);
    frame->Run(CommandId::BuildFractal);
    // The file is asked for before the worker starts, on the interface thread.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    const FileChoice asked = dialogs.FileDialogs()[0];
    EXPECT_FALSE(asked.open);
    // The title Spin.qvrb gives the suggested name Spin.avi, with the extension swapped.
    EXPECT_EQ(asked.fileName, "Spin.avi");
    EXPECT_EQ(asked.defaultExtension, "avi");
    EXPECT_EQ(asked.filter, "Avi Files (*.avi)|*.avi|All Files (*.*)|*.*||");
    EXPECT_TRUE(asked.overwritePrompt);
    ASSERT_TRUE(WaitForBuilds());

    EXPECT_EQ(doc->GetStatusText(), "Ready");
    EXPECT_TRUE(Log().contains(QStringLiteral("finished: "))) << Log().toStdString();
    ASSERT_NE(doc->bitmapView, nullptr) << "the frames open the image window";
    EXPECT_EQ(doc->displayBitmap.size(), QSize(320, 240));
    EXPECT_EQ(doc->recorder, nullptr);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // Without ffprobe the test is skipped rather than failed, after all the checks above have
    // already run.
    if (QProcess::execute(QStringLiteral("ffprobe"), {QStringLiteral("-version")}) != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_EQ(Probe(path).toStdString(), "width=320\nheight=240\nr_frame_rate=25/2\nnb_read_frames=3\n");
}

TEST_F(RecordingTest, ImageWindowShowsACopyOfEachFrameNotTheBufferBeingRendered) {
    // The replaced runner is the only script the build runs, so the script set below is never
    // interpreted.
    CFractalDoc::s_runScript = &PaintingRun::Run;
    PaintingRun::framesGiven = 0;
    PaintingRun::released = 0;
    SetScript("camera position(0, 0, -5) vertical(0, 1, 0);\nsave_frame();\n");
    dialogs.AnswerFileDialog(dir.filePath(QStringLiteral("paint.avi")));
    frame->Run(CommandId::BuildFractal);
    for (int frame = 1; frame <= 2; ++frame) {
        // First wait until the worker has handed this frame over, then until the view shows the
        // frame's colour even though the buffer was repainted.
        ASSERT_TRUE(WaitFor([frame] { return PaintingRun::framesGiven == frame; }));
        ASSERT_TRUE(WaitFor([this, frame] {
            return doc->bitmapView && !doc->displayBitmap.isNull() &&
                   doc->displayBitmap.pixel(0, 0) == qRgb(0x10 * frame, 0x10 * frame, 0x10 * frame);
        })) << "frame "
            << frame;
        // With progress still at its earlier negative value the progress text is just the status
        // text; at 50.0 it gains a prefix such as "[50.00%, Frame 1] ".
        EXPECT_EQ(doc->GetProgressText(), doc->GetStatusText()) << "no progress yet";
        doc->context->progress = 50.0;
        EXPECT_TRUE(doc->GetProgressText().startsWith(QStringLiteral("[50.00%, Frame %1] ").arg(frame)))
            << doc->GetProgressText().toStdString();
        // Setting progress back to -1.0 before releasing restores "no progress" for the next
        // frame's first check.
        doc->context->progress = -1.0;
        // Letting the runner go on: after frame 2 it returns true and the build finishes, so the
        // status returns to Ready.
        PaintingRun::released = frame;
    }
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(doc->GetStatusText(), "Ready");
}

TEST_F(RecordingTest, CancelledOrUnopenableFileEndsTheBuildBeforeItsRun) {
    SetScript(kAnimation);
    // A cancelled dialog leaves no build running and no recorder.
    dialogs.AnswerFileDialog(std::nullopt);
    frame->Run(CommandId::BuildFractal);
    EXPECT_FALSE(doc->IsBuilding());
    EXPECT_EQ(doc->recorder, nullptr);

    // The folder "missing" does not exist, so the file cannot be created; the error is shown in a
    // critical box and logged, and the build never reports finished.
    const QString path = dir.filePath(QStringLiteral("missing/spin.avi"));
    dialogs.AnswerFileDialog(path);
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::BuildFractal);
    EXPECT_FALSE(doc->IsBuilding());
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Can't open AVI file: No such file or directory");
    EXPECT_EQ(dialogs.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(Log().contains(QStringLiteral("error: Can't open AVI file: No such file or directory")))
        << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("finished: ")));
    EXPECT_EQ(dialogs.Unexpected(), 0);
}
