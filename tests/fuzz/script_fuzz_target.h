#ifndef QV_TESTS_FUZZ_SCRIPT_FUZZ_TARGET_H
#define QV_TESTS_FUZZ_SCRIPT_FUZZ_TARGET_H

#include <chrono>
#include <cstddef>
#include <cstdint>

// How long one input may run before the watchdog asks the engine to stop.
extern std::chrono::milliseconds g_scriptRunBudget;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif
