/*
 * Supports build tests. FakeRun stands in for the script run on the worker thread and is steered
 * through static atomic flags, so Reset must come before each test. WaitFor processes events until
 * a condition holds. BuildTest takes the program's first document and swaps
 * CFractalDoc::s_runScript to FakeRun::Run for steered builds. It restores RunScript when the test
 * ends.
 */
#include "tests/app/build_support.h"

#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "engine/build_context.h"
#include "engine/digraph.h"
#include "platform/system/thread_priority.h"
#include "script/run_script.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstring>

void FakeRun::Reset() {
    entered = released = ignoreStop = clearFirstStop = stopCleared = readText = false;
    textLength = 0;
}

bool FakeRun::Run(Digraph& engine) {
    BuildContext& context = *engine.context;
    // A stop left from an earlier build is cleared before the run starts.
    engine.stop = 0;
    context.stage = BuildStage::Parsing;
    // Recorded as seen on the worker thread, for tests to compare with what the program set.
    seedAtStart = context.rndSeed;
    niceness = CurrentThreadNiceness();
    // The pointer is taken once, so readText keeps measuring the text where it lay at the start.
    const char* text = context.text.Text();
    entered = true;
    while (!released) {
        if (engine.stop) {
            // With clearFirstStop, the first stop is swallowed once; any later stop ends the run
            // unless ignoreStop is set.
            if (clearFirstStop && !stopCleared) {
                engine.stop = 0;
                stopCleared = true;
            } else if (!ignoreStop) {
                return false;
            }
        }
        if (readText)
            textLength = std::strlen(text);
        QThread::msleep(1);
    }
    // Only a released run gives a picture; a stopped run returns false without one.
    context.AllocateBitmap(8, 8, 24);
    return true;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void BuildTest::SetUp() {
    AppTest::SetUp();
    FakeRun::Reset();
    doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    g_pLogBar->Clear();
}

void BuildTest::TearDown() {
    // Every steered worker ends before the program closes.
    FakeRun::released = true;
    WaitForBuilds();
    // Every following test starts with the real run, whatever this one swapped in.
    CFractalDoc::s_runScript = &RunScript;
    AppTest::TearDown();
}

void BuildTest::SetScript(const char* text) {
    doc->GetScriptView()->LoadText(text);
    doc->SetModifiedFlag();
}

std::string BuildTest::EditorText() const {
    return doc->GetScriptView()->GetCtrl().GetText().toStdString();
}

void BuildTest::StartFakeBuild() {
    CFractalDoc::s_runScript = &FakeRun::Run;
    frame->Run(CommandId::BuildFractal);
    ASSERT_TRUE(doc->IsBuilding());
    // entered is set from the worker thread once FakeRun::Run begins.
    ASSERT_TRUE(WaitFor([] { return FakeRun::entered.load(); }));
}

void BuildTest::Build() {
    frame->Run(CommandId::BuildFractal);
    ASSERT_TRUE(WaitForBuilds());
}

QString BuildTest::Log() const {
    // Pending log text is moved into the edit before it is read.
    g_pLogBar->ShowPending();
    return g_pLogBar->GetEdit()->toPlainText();
}

