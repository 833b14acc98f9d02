// Fuzz target over the script lexer and parser. Every input runs as a script against a fresh
// engine and build context, with both standard streams discarded. Like a user pressing Stop, a
// watchdog asks for a stop once the run has taken longer than the budget, so scripts that loop
// forever end; one that does not end soon after the stop is a hang for the fuzzer to report.
// Failures that a script may cause are the run's ordinary exceptions; anything else escapes.
#include "tests/fuzz/script_fuzz_target.h"

#include "engine/affine.h"
#include "engine/build_context.h"
#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <antlr/ANTLRException.hpp>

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

void RunScript(const std::string& text, Corvex& engine) {
    StrBuffer input(text.c_str());
    FractalLexer lexer(input);
    lexer.setTabsize(1);
    FractalParser parser(lexer);
    parser.engine = &engine;
    try {
        parser.program();
    } catch (const antlr::ANTLRException&) {
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DiscardBuffer discard;
    const std::string text(reinterpret_cast<const char*>(data), size);
    BuildContext context;
    Affine engine;
    engine.context = &context;

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, g_scriptRunBudget, [&] { return done; }))
            engine.stop = 1;
    });

    std::streambuf* const out = std::cout.rdbuf(&discard);
    std::streambuf* const err = std::cerr.rdbuf(&discard);
    RunScript(text, engine);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);

    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    return 0;
}
