/*
 * Runs one script build on an engine and reports how it went. Prepare must come first: it frees
 * any previous engine, makes a new one bound to the session's context and sets the memory budget.
 * Run wires the context's frame and text callbacks to this session, runs the script once, clears
 * the callbacks and tells the listener. Stop and Close both raise the engine's stop flag; Stop
 * marks the report interrupted, and Close keeps the error text off the console.
 */
#include "script/build_session.h"

#include "engine/digraph.h"
#include "script/elapsed_time.h"
#include "script/engine_factory.h"
#include "script/memory_status.h"
#include "script/run_script.h"
#include "script/thread_time.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

// Wall-clock time in 100-nanosecond units, from a clock that never steps back.
std::uint64_t Now() {
    // The steady clock keeps wall times from going negative when the system clock is changed.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

} // namespace

std::int64_t MemoryBudget(std::uint64_t totalPhys, std::uint64_t availPhys) {
    // The budget is at least a quarter of physical memory, even when little is free, and never
    // below 102400. For example, 8 GiB total with 1 GiB free gives 2 GiB, and no memory status
    // gives 102400.
    const std::uint64_t budget = std::max<std::uint64_t>(availPhys, totalPhys / 4);
    // The upper bound keeps the value in range for the signed result.
    return std::int64_t(std::clamp<std::uint64_t>(budget, 102400, std::uint64_t(INT64_MAX)));
}

std::int64_t SystemMemoryBudget() {
    const std::optional<MemoryStatus> memory = GlobalMemoryStatus();
    return memory ? MemoryBudget(memory->totalPhys, memory->availPhys) : MemoryBudget(0, 0);
}

BuildSession::BuildSession() : m_run(&RunScript) {}

BuildSession::~BuildSession() = default;

bool BuildSession::Prepare() {
    m_interrupted = false;
    m_closing = false;
    // The old engine is freed before the new one is made, so two never exist at once.
    m_engine.reset();
    m_engine = CreateEngine(m_context);
    if (!m_engine)
        return false;
    m_engine->context = &m_context;
    m_context.memoryBudget = SystemMemoryBudget();
    return true;
}

void BuildSession::ReleaseEngine() {
    m_engine.reset();
}

void BuildSession::RaiseStopFlag() {
    if (Digraph* engine = m_engine.get())
        engine->stop = 1;
}

void BuildSession::Stop() {
    m_interrupted = true;
    RaiseStopFlag();
}

void BuildSession::Close() {
    m_closing = true;
    RaiseStopFlag();
}

bool BuildSession::OnFrame(void* data) {
    auto& self = *static_cast<BuildSession*>(data);
    const Digraph& engine = *self.m_engine;
    // Returns false without asking the listener once the build is stopped or has an error, before
    // any pixels exist, or outside a run.
    if (engine.stop || !engine.errorText.IsEmpty() || !self.m_context.pixels || !self.m_listener)
        return false;
    return self.m_listener->OnFrame();
}

void BuildSession::OnTextChanged(void* data) {
    auto& self = *static_cast<BuildSession*>(data);
    if (self.m_listener)
        self.m_listener->OnScriptRewritten();
}

BuildReport BuildSession::Run(BuildListener& listener) {
    BuildContext& context = m_context;
    Digraph* const engine = m_engine.get();
    BuildReport report;
    if (!engine) {
        listener.OnFinished(report);
        return report;
    }

    m_listener = &listener;
    context.frameCallback = &OnFrame;
    context.frameCallbackData = this;
    context.textChangedCallback = &OnTextChanged;
    context.textChangedCallbackData = this;
    context.selectionAllowed = false;
    engine->errorText.Release();
    context.progress = -1.0;
    context.stage = BuildStage::Parsing;
    listener.OnRunStarted();

    // A zoom, or a new size in both directions, draws the same picture again.
    const bool zoom = context.selectionVisible && context.depth && context.depthValid;
    const bool resized = context.imageComplete && std::uint32_t(context.requestedWidth) != context.width &&
                         std::uint32_t(context.requestedHeight) != context.height;
    if (zoom || resized)
        context.rndSeed = context.lastSeed;
    // This is the seed the run started from; it is saved as lastSeed only on success.
    const MulCongruential40 startSeed = context.rndSeed;

    const std::uint64_t start = Now();
    const std::optional<std::uint64_t> processorStart = CurrentThreadProcessorTime();
    // Helper threads add their processor time to the context, so the difference is this run's
    // share.
    const std::uint64_t helpersStart = context.helperProcessorTime;
    bool ok = false;
    // A stop asked for before the run ends the build here: the run would clear the stop flag.
    if (m_interrupted || m_closing)
        engine->stop = 1;
    else
        ok = m_run(*engine);
    const std::optional<std::uint64_t> processorEnd = CurrentThreadProcessorTime();

    // Success needs the run's own result, no stop, no error text and a picture.
    report.success = ok && !engine->stop && engine->errorText.IsEmpty() && context.pixels;
    if (report.success) {
        // Progress is completed only if the run reported any; -1 means none was reported.
        if (context.progress >= 0)
            context.progress = 100.0;
        context.selectionVisible = false;
        context.imageComplete = true;
        context.imageReady = true;
        context.lastSeed = startSeed;
    }
    context.selectionAllowed = context.depth && context.depthValid;
    // The callbacks are cleared so nothing calls into this session after the run.
    context.frameCallback = nullptr;
    context.frameCallbackData = nullptr;
    context.textChangedCallback = nullptr;
    context.textChangedCallbackData = nullptr;
    m_listener = nullptr;

    if (!m_closing && !engine->errorText.IsEmpty())
        std::cout << engine->errorText.Text() << std::endl;

    report.interrupted = m_interrupted;
    report.stopped = engine->stop != 0;
    report.wallTime = Now() - start;
    // Processor time is reported only when both thread readings were available.
    if (processorStart && processorEnd)
        report.processorTime = *processorEnd - *processorStart + (context.helperProcessorTime - helpersStart);
    std::cout << (report.interrupted ? "interrupted: " : "finished: ") << FormatElapsedTime(report.wallTime);
    if (report.processorTime)
        std::cout << " (clear proc time: " << FormatElapsedTime(*report.processorTime) << ")";
    std::cout << std::endl;

    // The image is announced before the run is reported finished.
    if (report.success)
        listener.OnImageReady();
    listener.OnFinished(report);
    return report;
}
