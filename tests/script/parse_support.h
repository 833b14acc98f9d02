#ifndef QV_TESTS_SCRIPT_PARSE_SUPPORT_H
#define QV_TESTS_SCRIPT_PARSE_SUPPORT_H

#include "engine/affine.h"
#include "engine/build_context.h"
#include "script/var.h"
#include "tests/script/case_name.h"

class FractalParser;

#include <gtest/gtest.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <streambuf>
#include <string>

// Replaces the buffer of a standard stream for the lifetime of the object.
class StreamRedirect {
public:
    StreamRedirect(std::ostream& stream, std::streambuf* buffer);
    ~StreamRedirect();
    StreamRedirect(const StreamRedirect&) = delete;
    StreamRedirect& operator=(const StreamRedirect&) = delete;

private:
    std::ostream& stream_;
    std::streambuf* saved_;
};

// Lexes, parses and executes `script` against `engine` with the run's settings (tab size 1);
// `prepare` is called with the parser before the parse and `inspect` after it. The standard
// streams are the caller's to redirect. Returns "error: " and the failure's text, or nothing.
std::string ParseScript(Affine& engine, const std::string& script,
                        const std::function<void(FractalParser&)>& prepare,
                        const std::function<void(FractalParser&)>& inspect);

struct ParseOutcome {
    std::string out;   // everything written to the standard output stream
    std::string error; // "error: ..." as the run reports a failure, or empty
    std::map<std::string, Var> variables;
};

// A build context and an affine engine, as a run gives them to the parser. Run() lexes and parses
// a script against them with the run's settings (tab size 1) and reports a failure the way the
// run does: "error: " and the exception's text.
class ScriptHarness {
public:
    ScriptHarness();

    ParseOutcome Run(const std::string& script);
    // The same, with the standard output stream already redirected by the caller.
    ParseOutcome RunInto(const std::string& script, std::streambuf* out);

    BuildContext context;
    Affine engine;
    // Called on the parser before the run starts.
    std::function<void(FractalParser&)> prepare;
};

// Table rows: a script and what it must write; `error` empty means it runs to its end.
struct ScriptCase {
    const char* name;
    std::string script;
    std::string out;
    std::string error;
};

void PrintTo(const ScriptCase& c, std::ostream* out);

// Runs each row through a fresh harness and compares the output and the error exactly.
class ScriptTable : public testing::TestWithParam<ScriptCase> {};

#endif
