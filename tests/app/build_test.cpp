/*
 * Drives the document's build command end to end. Some tests build real scripts with SetScript and
 * Build. Others start a fake run that holds until FakeRun::released is set, and whose other static
 * flags make it ignore stops, clear the first stop, or read the script text. After each build the
 * tests wait through WaitForBuilds or WaitFor, then check the status text, the log, the views and
 * the shared BuildContext. Message-box answers are queued on dialogs before the call that raises
 * them, and the boxes shown are read back afterwards in order. FakeRun keeps its state between
 * runs, so loops call FakeRun::Reset before each StartFakeBuild.
 */
#include "tests/app/build_support.h"

#include "app/fractal_bitmap_view.h"
#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "engine/build_context.h"
#include "engine/corvex.h"
#include "platform/system/thread_priority.h"
#include "script/build_session.h"
#include "tests/script/test_scripts.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <cstring>
#include <memory>

namespace {

// Holds a fake build open and writes each stage into the shared BuildContext by hand. The text the
// document formats and the text the frame copies on each status tick can then be compared before
// the worker is let go.
TEST_F(BuildTest, Build_RunsOnTheWorkerShowsTheStagesAndOpensTheImageWindow) {
    StartFakeBuild();
    // A larger niceness means a lower scheduling priority, so the value the fake run saw on the
    // worker must exceed this thread's.
    EXPECT_GT(FakeRun::niceness, CurrentThreadNiceness()) << "the worker runs below normal priority";
    EXPECT_FALSE(ActionOf(CommandId::BuildFractal)->isEnabled());
    EXPECT_TRUE(ActionOf(CommandId::BuildStop)->isEnabled());
    // The timer may start only after the command returns, so the check waits for it rather than
    // failing at once.
    EXPECT_TRUE(frame->IsProgressTimerActive() || WaitFor([this] { return frame->IsProgressTimerActive(); }));
    EXPECT_EQ(doc->GetProgressText(), "Parsing...");
    struct Stage {
        BuildStage stage;
        double progress;
        const char* text;
    };
    // A negative progress gives the bare stage text. With a percentage, 3.14159 shows with two
    // decimals as [3.14%] and 100 shows as [100.00%].
    for (const Stage& s : {Stage{BuildStage::Analysing, -1, "Analysing..."},
                           Stage{BuildStage::Building, 3.14159, "[3.14%] Building..."},
                           Stage{BuildStage::Building, 100, "[100.00%] Building..."}}) {
        doc->context->stage = s.stage;
        doc->context->progress = s.progress;
        EXPECT_EQ(doc->GetProgressText(), s.text);
        // Each tick copies the document's progress text into the message area, which the check
        // after it confirms for every stage.
        frame->OnStatusTimer();
        EXPECT_EQ(frame->GetMessageText(), s.text);
    }
    // Setting released lets the held fake run return, so WaitForBuilds can see the build end.
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(doc->GetStatusText(), "Ready");
    // One more tick after the build has ended is what stops the progress timer.
    frame->OnStatusTimer();
    EXPECT_FALSE(frame->IsProgressTimerActive()) << "the timer ends with the build";
    ASSERT_NE(doc->bitmapView, nullptr);
    // The fake run yields an 8 by 8 image, unlike the 320 by 240 of a real script.
    EXPECT_EQ(doc->displayBitmap.size(), QSize(8, 8));
    EXPECT_TRUE(doc->context->imageComplete);
    EXPECT_TRUE(Log().contains(QStringLiteral("building: ") + doc->GetTitle()));
    EXPECT_TRUE(Log().contains(QStringLiteral("finished: ")));
}

// Clears displayBitmap by hand to force DrawImage to paint from the context's pixel buffer. It
// then checks the two cases where that buffer must not be read: while a build runs, and when its
// size no longer matches the image.
TEST_F(BuildTest, DrawImage_WithoutADisplayCopyDrawsThePixelsOnlyWhenNoBuildCanChangeThem) {
    SetScript(kSierpinski);
    Build();
    ASSERT_FALSE(doc->displayBitmap.isNull());
    QImage canvas(320, 240, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // The display copy could not be had: the picture comes straight from the pixels.
    doc->displayBitmap = QImage();
    // No build is running and the buffer still has its built size, so the direct draw succeeds.
    EXPECT_TRUE(doc->DrawImage(painter));

    // A build under way may free or overwrite them.
    StartFakeBuild();
    EXPECT_FALSE(doc->DrawImage(painter));
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());

    // A buffer of another size than the one shown is not read with the old size.
    doc->displayBitmap = QImage();
    // The new 16 by 12 buffer no longer matches the 320 by 240 image that was shown, so DrawImage
    // declines.
    doc->context->AllocateBitmap(16, 12, 24);
    EXPECT_FALSE(doc->DrawImage(painter));
}

// With no size set, a real script renders at 320 by 240. The camera the engine writes back must
// leave the editor with no undo step.
TEST_F(BuildTest, Build_OfARealScriptRendersAtTheDefaultSizeAndRewritesTheAutomaticCamera) {
    SetScript(kSierpinski);
    Build();
    EXPECT_EQ(doc->GetStatusText(), "Ready");
    ASSERT_NE(doc->bitmapView, nullptr);
    EXPECT_EQ(doc->displayBitmap.size(), QSize(320, 240));
    EXPECT_EQ(doc->bitmapView->GetClientRect().size(), QSize(320, 240)) << "the window fits the image";
    // The script gives no direction: the engine chose one and the editor shows it, with nothing to undo.
    EXPECT_NE(EditorText().find("direction("), std::string::npos) << EditorText();
    EXPECT_FALSE(doc->GetScriptView()->GetCtrl().CanUndo());
    EXPECT_TRUE(doc->context->selectionAllowed);

    // The point under the mouse, in scene coordinates, goes to the status bar.
    frame->SetMessageText(QString());
    // Point 160,120 is the centre of the 320 by 240 view, and a flag of 0 means no button is held.
    // The status text then opens with the bracket of a coordinate pair.
    doc->bitmapView->OnMouseMove(0, QPoint(160, 120));
    EXPECT_TRUE(frame->GetMessageText().startsWith(QLatin1Char('(')))
        << frame->GetMessageText().toStdString();
}

// The editor keeps the text as typed: a comment may be its last line, without a line end.
TEST_F(BuildTest, CommentOnTheLastLine_BuildsWithoutALineEnd) {
    // Each comment style is appended to the sample text with nothing after it, so the comment is
    // the last line.
    for (const char* end : {"# the end", "// the end"}) {
        SetScript((std::string(kSierpinski) + end).c_str());
        Build();
        EXPECT_EQ(doc->GetStatusText(), "Ready") << end << ": " << Log().toStdString();
    }
}

// A camera written back by the engine must count as an edit. A sample chosen afterwards must then
// open beside the changed script, raising the document count to two.
TEST_F(BuildTest, CameraWriteBack_MarksTheScriptModifiedSoASampleOpensBesideIt) {
    SetScript(kSierpinski);
    doc->SetModifiedFlag(false);
    Build();
    ASSERT_NE(EditorText().find("direction("), std::string::npos) << "the engine wrote its camera back";
    EXPECT_TRUE(doc->IsModified());

    frame->OnSample(0);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(Documents().size(), 2u) << "the changed script was replaced by the sample";
    EXPECT_NE(EditorText().find("direction("), std::string::npos);
}

// Builds at 100 by 100 and drags a selection. The zoom build must keep lastSeed, while the plain
// rebuild after it must step it.
TEST_F(BuildTest, Zoom_RebuildsWithTheSameSeedAndRewritesTheCameraPosition) {
    SetScript(kSierpinski);
    // Small, since a zoomed view costs more to render.
    doc->OnImageSize(CommandId::Size100x100);
    Build();
    ASSERT_NE(doc->bitmapView, nullptr);
    const MulCongruential40 seed = doc->context->lastSeed;
    const std::string before = EditorText();

    CFractalBitmapView* view = doc->bitmapView;
    // The drag runs from x 45 to x 60 on one row, which gives a half width of 60 - 45 = 15.
    view->OnLButtonDown(MK_LBUTTON, QPoint(45, 45));
    view->OnMouseMove(MK_LBUTTON, QPoint(60, 45));
    view->OnLButtonUp(0, QPoint(60, 45));
    ASSERT_TRUE(doc->context->selectionVisible);
    EXPECT_EQ(doc->context->selectionHalfWidth, 15);
    // The rectangle is painted with the image: light dashes on its edge, gone once hidden.
    const BuildContext::Rect& r = doc->context->selection;
    // Looks at the first four pixels of the selection's top edge. A dashed border that is shown
    // has at least one white dash among them.
    const auto edgeIsWhite = [&](const QImage& shot) {
        for (int x = r.left; x < r.left + 4; ++x)
            if (shot.pixelColor(x, r.top) == Qt::white)
                return true;
        return false;
    };
    // grab renders the view afresh, so each shot reflects the selection flag set just before it.
    EXPECT_TRUE(edgeIsWhite(view->grab().toImage()));
    doc->ShowSelection(false);
    EXPECT_FALSE(edgeIsWhite(view->grab().toImage()));
    doc->ShowSelection(true);

    // This build uses the visible selection as a zoom, which hides the selection and keeps the
    // seed.
    Build();
    EXPECT_EQ(doc->GetStatusText(), "Ready") << Log().toStdString();
    EXPECT_FALSE(doc->context->selectionVisible);
    EXPECT_EQ(std::memcmp(&doc->context->lastSeed, &seed, sizeof seed), 0) << "a zoom draws the same picture";
    EXPECT_NE(EditorText(), before) << "the camera moved towards the selection";

    // No selection is left, so this build is a plain one and takes a new seed.
    Build();
    EXPECT_NE(std::memcmp(&doc->context->lastSeed, &seed, sizeof seed), 0)
        << "a plain rebuild steps the seed";
}

// Each case resets a finished 320 by 240 context with lastSeed {1,2,3} and rndSeed {4,5,6},
// requests a new fixed size, and reads the seed the fake run saw at its start. Only 640 by 480,
// where width and height both differ, gets {1,2,3}. Changing one dimension or neither gets
// {4,5,6}.
TEST_F(BuildTest, SeedRule_ReusesTheLastSeedOnlyWhenBothDimensionsChange) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        bool reused;
    };
    for (const Case& c :
         {Case{640, 480, true}, Case{640, 240, false}, Case{320, 480, false}, Case{320, 240, false}}) {
        BuildContext& context = *doc->context;
        context.imageComplete = true;
        context.width = 320;
        context.height = 240;
        context.lastSeed = {1, 2, 3};
        context.rndSeed = {4, 5, 6};
        doc->fixedSize = true;
        context.SetRequestedSize(c.width, c.height);
        // FakeRun keeps static state from the previous case, so it is reset before each run.
        FakeRun::Reset();
        StartFakeBuild();
        FakeRun::released = true;
        ASSERT_TRUE(WaitForBuilds());
        const MulCongruential40 expected = c.reused ? MulCongruential40{1, 2, 3} : MulCongruential40{4, 5, 6};
        EXPECT_EQ(std::memcmp(&FakeRun::seedAtStart, &expected, sizeof expected), 0)
            << c.width << "x" << c.height;
    }
}

// A 4096 by 4096 image keeps the real engine busy long enough for the stop to land while it is
// still working.
TEST_F(BuildTest, Stop_EndsALongBuildAsCanceledAndLogsTheInterruption) {
    SetScript(kSierpinski);
    doc->fixedSize = true;
    doc->context->SetRequestedSize(4096, 4096);
    frame->Run(CommandId::BuildFractal);
    ASSERT_TRUE(doc->IsBuilding());
    // Waiting until parsing is over makes the stop reach an engine that is already running.
    ASSERT_TRUE(WaitFor([this] { return doc->context->stage.load() != BuildStage::Parsing; }));
    frame->Run(CommandId::BuildStop);
    // The stop command sets the session's interrupt flag at once, before the worker has ended.
    EXPECT_TRUE(doc->session->IsInterrupted());
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(doc->GetStatusText(), "Canceled!");
    EXPECT_TRUE(Log().contains(QStringLiteral("\ninterrupted: "))) << Log().toStdString();
    EXPECT_EQ(doc->bitmapView, nullptr) << "a stopped build shows no image";
}

TEST_F(BuildTest, StopKeys_ShiftF7AndCtrlBreakInEachFormTheKeyboardGivesEndTheBuild) {
    // X sends Ctrl+Break as the Break keysym, which Qt names no key; other platforms say Cancel.
    constexpr quint32 kXBreakKeysym = 0xff6b;
    // Each entry pairs a Qt key code with an optional native keysym. The X entry leaves the key at
    // 0 and relies on the keysym alone.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keysym;
    } keys[] = {
        {"Shift+F7", Qt::Key_F7, Qt::ShiftModifier, 0},
        {"Ctrl+Pause", Qt::Key_Pause, Qt::ControlModifier, 0},
        {"Ctrl+Break from X", 0, Qt::ControlModifier, kXBreakKeysym},
        {"Ctrl+Cancel", Qt::Key_Cancel, Qt::ControlModifier, 0},
    };
    QWidget* editor = &doc->GetScriptView()->GetCtrl();
    for (const auto& k : keys) {
        FakeRun::Reset();
        StartFakeBuild();
        // The keysym goes into QKeyEvent's native virtual key argument, with the scan code and the
        // native modifiers left at 0.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, 0, k.keysym, 0);
        // The event is sent to the editor, so the stop keys must work while the script has focus.
        QCoreApplication::sendEvent(editor, &press);
        EXPECT_TRUE(WaitForBuilds()) << k.name << " left the build running";
        EXPECT_EQ(doc->GetStatusText(), "Canceled!") << k.name;
    }
}

// clearFirstStop makes the fake run clear the stop flag once as it starts. The stop sent right
// after must still end the run as canceled, and stopCleared shows the clearing did happen.
TEST_F(BuildTest, Stop_GivenBeforeTheRunClearsTheFlagIsKeptUntilTheRunEnds) {
    FakeRun::clearFirstStop = true;
    StartFakeBuild();
    frame->Run(CommandId::BuildStop);
    ASSERT_TRUE(WaitForBuilds()) << "the stop was lost";
    EXPECT_TRUE(FakeRun::stopCleared);
    EXPECT_EQ(doc->GetStatusText(), "Canceled!");
}

// The first script fails in the worker with a line number. The second, missing a closing
// parenthesis, is caught before any worker starts.
TEST_F(BuildTest, ScriptError_EndsWithErrorAndTheMessageInTheLog) {
    SetScript("set A = ;\n");
    Build();
    EXPECT_EQ(doc->GetStatusText(), "Error");
    EXPECT_TRUE(Log().contains(QStringLiteral("error: line 1:"))) << Log().toStdString();
    EXPECT_EQ(doc->bitmapView, nullptr);

    // An error that the pre-scan finds starts no worker and leaves the status alone.
    g_pLogBar->Clear();
    SetScript("set A = scale(0.5 A;\n");
    frame->Run(CommandId::BuildFractal);
    EXPECT_FALSE(doc->IsBuilding());
    EXPECT_EQ(doc->GetEngine(), nullptr);
    // Error remains from the first build, because a pre-scan failure leaves the status as it was.
    EXPECT_EQ(doc->GetStatusText(), "Error");
    EXPECT_TRUE(Log().startsWith(QStringLiteral("building: ") + doc->GetTitle())) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("error: "))) << Log().toStdString();
}

// Uses a fake run that ignores stops, so StopBuild's watchdog asks whether to terminate it. The
// queued answers No and then Cancel show that No waits and asks again, and that Cancel keeps the
// build. A later Yes abandons the worker.
TEST_F(BuildTest, Watchdog_AsksAboutAWorkerThatIgnoresTheStopAndFollowsTheAnswer) {
    FakeRun::ignoreStop = true;
    StartFakeBuild();
    const std::shared_ptr<BuildContext> oldContext = doc->context;

    dialogs.AnswerMessageBox(QMessageBox::No);
    dialogs.AnswerMessageBox(QMessageBox::Cancel);
    // Passing true gives the question a Cancel button; the false call below offers only Yes and
    // No.
    EXPECT_FALSE(doc->StopBuild(true));
    EXPECT_TRUE(doc->IsBuilding()) << "Cancel keeps the build";
    EXPECT_FALSE(g_bStopWait);
    auto boxes = dialogs.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "No waits again and asks again";
    EXPECT_EQ(boxes[0].text, "Calculation process does not respond!\nTerminate it?");
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    dialogs.AnswerMessageBox(QMessageBox::Yes);
    EXPECT_TRUE(doc->StopBuild(false));
    boxes = dialogs.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes leaves the worker to itself: the document is idle at once, with fresh state.
    EXPECT_FALSE(doc->IsBuilding());
    EXPECT_EQ(doc->GetEngine(), nullptr);
    // Abandoning installs a new BuildContext, while the worker keeps the old one alive through its
    // own shared pointer.
    EXPECT_NE(doc->context, oldContext);
    EXPECT_TRUE(ActionOf(CommandId::BuildFractal)->isEnabled());

    // The abandoned worker ends later; its results do not reach the document.
    const QString status = doc->GetStatusText();
    FakeRun::released = true;
    // Once the worker has ended, the test's oldContext is the last owner, with a use_count of 1.
    ASSERT_TRUE(WaitFor([&] { return oldContext.use_count() == 1; }));
    // Events queued by the ended worker are delivered here, so the checks after it would catch any
    // change they made.
    ProcessEvents();
    EXPECT_EQ(doc->GetStatusText(), status);
    EXPECT_EQ(doc->bitmapView, nullptr);
    EXPECT_FALSE(doc->context->imageReady);

    // The next build starts afresh.
    FakeRun::Reset();
    StartFakeBuild();
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(doc->GetStatusText(), "Ready");
    EXPECT_NE(doc->bitmapView, nullptr);
}

// Saving stores the editor's text; the worker reads the build's text where it lay all along.
TEST_F(BuildTest, SaveAndCloseWhileBuilding_LeaveTheTextTheWorkerReadsInPlace) {
    SetScript("build T;\n");
    FakeRun::readText = true;
    FakeRun::ignoreStop = true;
    StartFakeBuild();
    // block is the address of the text the build reads. It must stay in place and unchanged
    // through the save.
    const char* block = doc->GetScriptText().Text();

    // Far longer than the block the build reads, so that storing it there would move the block.
    const std::string longer = "// " + std::string(20000, 'x') + "\nbuild T;\n";
    SetScript(longer.c_str());
    const QString path = dir.filePath(QStringLiteral("saved.qvrb"));
    dialogs.AnswerFileDialog(path);
    frame->Run(CommandId::FileSave);
    // The file receives the editor's longer text, while the document's script text still points at
    // the block holding the build's original text.
    EXPECT_EQ(ReadFile(path).toStdString(), longer);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetScriptText().Text(), block);
    EXPECT_STREQ(block, "build T;\n");
    EXPECT_TRUE(doc->IsBuilding());

    // Closing while the worker ignores the stop: Yes gives the worker up, the document goes.
    std::weak_ptr<BuildContext> context = doc->context;
    dialogs.AnswerMessageBox(QMessageBox::Yes);
    // The queued Yes answers the question that closing raises about the worker that ignores the
    // stop.
    doc->OnCloseDocument();
    ProcessEvents();
    EXPECT_TRUE(Documents().empty());
    // The weak pointer outlives the document, which shows that the worker still owns the context.
    EXPECT_FALSE(context.expired()) << "the worker keeps its text";
    const std::size_t read = FakeRun::textLength;
    // The worker read 9 characters, the length of "build T;\n", from the original block.
    EXPECT_EQ(read, std::strlen("build T;\n"));
    FakeRun::released = true;
    ASSERT_TRUE(WaitFor([&] { return context.expired(); }));
}

// With its script window gone, a building document holds only the text the build reads in place:
// Save refuses before it touches the file.
TEST_F(BuildTest, SaveWhileBuildingWithoutAScriptWindow_LeavesTheFileUntouched) {
    // A first fake build completes and opens the bitmap view, so the second build runs with an
    // image window.
    StartFakeBuild();
    FakeRun::released = true;
    ASSERT_TRUE(WaitForBuilds());
    ASSERT_NE(doc->bitmapView, nullptr);
    FakeRun::Reset();
    StartFakeBuild();

    const QString path = WriteFile(QStringLiteral("kept.qvrb"), "old text\n");
    CFractalScriptView* view = doc->GetScriptView();
    // Removing the script view leaves the bitmap view as the document's only view while the second
    // build runs.
    doc->RemoveView(view);
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(doc->OnSaveDocument(path));
    // The view is put back after the refused save, so the document ends the test with both views.
    doc->AddView(view);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Could not save the document to \"" + path + "\":\nDevice or resource busy");
    EXPECT_EQ(ReadFile(path), "old text\n");
}

// A closing main window first asks every build to stop, then asks about the worker that ignores
// the request. Cancel keeps the window and the build; Yes lets the program close.
TEST_F(BuildTest, CloseMainWindow_StopsEveryBuildAndCancelKeepsTheProgramOpen) {
    FakeRun::ignoreStop = true;
    StartFakeBuild();
    // The document is marked unmodified, so the only box shown is the watchdog question and not a
    // save prompt.
    doc->SetModifiedFlag(false);
    dialogs.AnswerMessageBox(QMessageBox::Cancel);
    frame->close();
    ProcessEvents();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible() || !frame->isHidden());
    EXPECT_TRUE(doc->IsBuilding());
    EXPECT_TRUE(doc->session->IsClosing());
    EXPECT_TRUE(doc->session->IsInterrupted()) << "each build was asked to stop before the question";
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    dialogs.AnswerMessageBox(QMessageBox::Yes);
    frame->close();
    ProcessEvents();
    EXPECT_EQ(app->m_pMainWnd, nullptr) << "Yes leaves the worker and the program closes";
    // The window has closed, so the pointer is cleared before teardown.
    frame = nullptr;
}

// While minimised, the progress moves into the window title. Once restored, the message area shows
// it again and the title returns to its plain form.
TEST_F(BuildTest, StatusRefresh_ShowsProgressInTheTitleWhileMinimised) {
    StartFakeBuild();
    doc->context->stage = BuildStage::Building;
    doc->context->progress = 42;
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return frame->IsIconic(); }));
    frame->RefreshStatus();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("[42.00%] ") + doc->GetTitle());
    frame->showNormal();
    ASSERT_TRUE(WaitFor([this] { return !frame->IsIconic(); }));
    frame->RefreshStatus();
    EXPECT_EQ(frame->GetMessageText(), "[42.00%] Building...");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorvane - ") + doc->GetTitle());

    // With no active document there is no build to report, so Ready is shown.
    g_pActiveDoc = nullptr;
    frame->RefreshStatus();
    EXPECT_EQ(frame->GetMessageText(), "Ready");
}

// With auto build off, choosing sample 1 loads it without building. With it on, sample 0, which
// the log names First, builds at once.
TEST_F(BuildTest, AutoBuild_BuildsAChosenSampleOnlyWhenOn) {
    g_bAutoBuild = false;
    doc->OnSample(1);
    ProcessEvents();
    EXPECT_FALSE(doc->IsBuilding());
    EXPECT_FALSE(Log().contains(QStringLiteral("building: ")));

    g_bAutoBuild = true;
    doc->OnSample(0);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_TRUE(Log().contains(QStringLiteral("building: First"))) << Log().toStdString();
}

} // namespace
