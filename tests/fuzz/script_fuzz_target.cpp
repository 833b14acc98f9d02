// Fuzz target over what a build runs: every input is a script text that goes through a build
// session as the desktop program's Build does (the pre-scan that picks the affine or the Moebius
// engine, the run, and the final render, here of a tiny picture), with both standard streams
// discarded. Like a user pressing Stop, a watchdog asks for a stop once the run has taken longer
// than the budget, so scripts that loop or render for ever end; one that does not end soon after
// the stop is a hang for the fuzzer to report. Failures that a script may cause are reported by
// the session as a failed build; anything that escapes it is a finding.
#include "tests/fuzz/script_fuzz_target.h"

#include "engine/build_context.h"
#include "script/build_session.h"

#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

std::chrono::milliseconds g_scriptRunBudget{25};

namespace {

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The picture asked for; a script's screen_size may ask for another.
constexpr std::int32_t kWidth = 8;
constexpr std::int32_t kHeight = 6;
// Far more than a tiny picture needs, and far less than the fuzzer's memory limit: a script that
// asks for a huge picture fails as it would on a small machine.
constexpr std::int64_t kMemoryBudget = std::int64_t(64) << 20;

} // namespace

BuildReport BuildFuzzInput(BuildSession& session, const std::uint8_t* data, std::size_t size) {
    // The text ends at its first NUL, as every script text does.
    session.Context().text.AssignText(reinterpret_cast<const char*>(data), size);
    session.Context().SetRequestedSize(kWidth, kHeight);
    if (!session.Prepare())
        return BuildReport();
    session.Context().memoryBudget = kMemoryBudget;
    // One render thread: a tiny picture gains nothing from more, and the fuzzer's runs stay alike.
    session.Context().renderThreads = 1;

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, g_scriptRunBudget, [&] { return done; }))
            return;
        // Asked again until the run ends: a run that was only beginning clears the first request.
        do
            session.Stop();
        while (!finished.wait_for(lock, std::chrono::milliseconds(1), [&] { return done; }));
    });
    BuildListener listener;
    const BuildReport report = session.Run(listener);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    return report;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DiscardBuffer discard;
    BuildSession session;
    std::streambuf* const out = std::cout.rdbuf(&discard);
    std::streambuf* const err = std::cerr.rdbuf(&discard);
    BuildFuzzInput(session, data, size);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    return 0;
}
