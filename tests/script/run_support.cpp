/*
 * Runs scripts for the script tests. RunHarness hands its own build context and affine engine to
 * RunScript and captures both standard streams. ParseInto runs only the parse step and discards
 * standard output.
 */
#include "tests/script/run_support.h"

#include "script/run_script.h"
#include "tests/script/parse_support.h"

#include <iostream>
#include <sstream>

RunHarness::RunHarness() {
    engine.context = &context;
    // The 24 by 16 requested size is the width and height that tests such as
    // SkippedSettingsChangeNothing check against. The budget 64 << 20 is 67,108,864.
    context.SetRequestedSize(24, 16);
    context.memoryBudget = std::int64_t{64} << 20;
}

RunOutcome RunHarness::Run(const std::string& script) {
    context.text.Assign(script.c_str());
    std::stringstream out;
    std::stringstream err;
    RunOutcome outcome;
    {
        StreamRedirect redirectOut(std::cout, out.rdbuf());
        StreamRedirect redirectErr(std::cerr, err.rdbuf());
        outcome.ok = RunScript(engine);
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST_P(ParseErrors, EndTheRunWithTheMessageAtItsToken) {
    Affine engine;
    EXPECT_EQ(ParseInto(engine, GetParam().script), GetParam().error);
}

std::string ParseInto(Affine& engine, const std::string& script,
                      const std::function<void(FractalParser&)>& inspect) {
    std::stringstream out;
    StreamRedirect redirectOut(std::cout, out.rdbuf());
    return ParseScript(engine, script, {}, inspect);
}
