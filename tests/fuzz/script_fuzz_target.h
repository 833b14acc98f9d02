#ifndef QV_TESTS_FUZZ_SCRIPT_FUZZ_TARGET_H
#define QV_TESTS_FUZZ_SCRIPT_FUZZ_TARGET_H

#include "script/build_session.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// How long one input may run before the watchdog asks the engine to stop.
extern std::chrono::milliseconds g_scriptRunBudget;

// One input built in `session` as the fuzz target builds it (a picture of 8 x 6 pixels, a memory
// budget of 64 MiB, a stop after the budget); the standard streams are the caller's.
BuildReport BuildFuzzInput(BuildSession& session, const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif
