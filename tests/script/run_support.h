#ifndef QV_TESTS_SCRIPT_RUN_SUPPORT_H
#define QV_TESTS_SCRIPT_RUN_SUPPORT_H

#include "engine/affine.h"
#include "engine/build_context.h"
#include "tests/script/case_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class FractalParser;

struct RunOutcome {
    bool ok = false;
    std::string out; // the standard output stream
    std::string err; // the standard error stream
};

// A build context with a small picture and room to render it, and an affine engine on it, as a
// document hands them to RunScript.
class RunHarness {
public:
    RunHarness();

    RunOutcome Run(const std::string& script);

    BuildContext context;
    Affine engine;
};

// Parses and executes a script against `engine` without the run's checks and render, so that the
// graph is seen as the statements left it; `inspect` is called with the parser before it goes.
// Returns "error: " and the failure's text, or nothing.
std::string ParseInto(Affine& engine, const std::string& script,
                      const std::function<void(FractalParser&)>& inspect = {});

// Table rows: a script that ParseInto must end with `error` ("error: line L:C: ..."), or run to
// its end when `error` is empty.
struct ParseErrorCase {
    const char* name;
    const char* script;
    const char* error;
};

// Parses each row into a fresh affine engine and compares the error exactly.
class ParseErrors : public testing::TestWithParam<ParseErrorCase> {};

#endif
