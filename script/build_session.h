#ifndef QV_SCRIPT_BUILD_SESSION_H
#define QV_SCRIPT_BUILD_SESSION_H

#include "engine/build_context.h"
#include "engine/random.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class Digraph;

// What one build came to.
struct BuildReport {
    // The run drew its picture, or recorded its frames, with neither a stop nor an engine error.
    bool success = false;
    // The user asked the build to stop.
    bool interrupted = false;
    // The engine's stop flag was up at the end: a stop request, or an engine error (which raises it).
    bool stopped = false;
    // Wall time of the run, and the processor time of the thread that ran it over the same span
    // (nothing where the system does not report it); 100-nanosecond units.
    std::uint64_t wallTime = 0;
    std::optional<std::uint64_t> processorTime;
};

// The events of a build, in this order: OnRunStarted, then any number of OnScriptRewritten and
// OnFrame while the script runs, then OnImageReady after a successful run, then OnFinished. Every
// call comes on the thread that runs the build and must not wait for another that may wait for it.
class BuildListener {
public:
    virtual ~BuildListener() = default;
    // The run begins: from here on the context's stage and progress say how far it is.
    virtual void OnRunStarted() {}
    // The engine rewrote the camera statement in the context's text.
    virtual void OnScriptRewritten() {}
    // save_frame rendered a frame into the context's pixels; false ends the script.
    virtual bool OnFrame() { return true; }
    // A successful run left its picture in the context's pixels.
    virtual void OnImageReady() {}
    virtual void OnFinished(const BuildReport&) {}
};

// The renderer's memory budget: the larger of the available physical memory and a quarter of the
// total, at least 102400 bytes.
std::int64_t MemoryBudget(std::uint64_t totalPhys, std::uint64_t availPhys);
// The same from the machine's memory as it is now (the least budget when it cannot be read).
std::int64_t SystemMemoryBudget();

// One script's builds, without any windows: the build context and the engine of the last build,
// the pre-scan that picks the engine, the run on the caller's thread with its timing and its log
// line, and the stop requests. The desktop program's documents, qvrender, the benchmarks and the
// fuzz target all build through it.
class BuildSession {
public:
    // The run itself; tests put a stand-in here (a run that ignores the stop flag, say).
    using RunFunction = bool (*)(Digraph& engine);

    BuildSession();
    ~BuildSession();
    BuildSession(const BuildSession&) = delete;
    BuildSession& operator=(const BuildSession&) = delete;

    BuildContext& Context() { return m_context; }
    const BuildContext& Context() const { return m_context; }
    // The engine of the last pre-scan: null before the first, after a refused one, and after
    // ReleaseEngine. It stays between builds, where the image's point information comes from it.
    Digraph* Engine() const { return m_engine.get(); }

    // Before each build, on the thread that owns the context while no build runs: drops the old
    // engine, pre-scans the text (which also finds out whether it records frames, and at what rate)
    // and makes the engine it needs, takes the memory budget fresh from the machine and forgets the
    // last build's stop requests. False, with no engine, when the pre-scan refused the script; it
    // has written why on the standard error stream.
    bool Prepare();
    void ReleaseEngine();

    // Runs the prepared build on the calling thread, with `listener` receiving its events: the
    // seed rule, the script and its final render, the context's results, then on the standard
    // output stream the engine's error text (unless the session is closing) and the line that
    // ends every build, "finished: " or "interrupted: " with the times.
    BuildReport Run(BuildListener& listener);

    // Any thread, at any moment. Stop is the user's request: the build ends as interrupted. Close
    // stops it for an owner that goes away: the engine's error text is no longer echoed. A request
    // that comes before the run begins ends the build there without running the script; one that
    // comes while the run is only beginning may be cleared by it (the run clears the stop flag),
    // so an owner that must be sure asks again until the build has ended.
    void Stop();
    void Close();
    bool IsInterrupted() const { return m_interrupted; }
    bool IsClosing() const { return m_closing; }

    void SetRunFunction(RunFunction run) { m_run = run; }

private:
    void RaiseStopFlag();
    static bool OnFrame(void* session);
    static void OnTextChanged(void* session);

    BuildContext m_context;
    std::unique_ptr<Digraph> m_engine;
    RunFunction m_run;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_closing{false};
    // Set only while Run runs.
    BuildListener* m_listener = nullptr;
};

#endif
