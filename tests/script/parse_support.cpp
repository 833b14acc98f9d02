/*
 * Runs scripts through the parser as a run would: ParseScript sets up lexer and parser with tab
 * size 1, runs the program and turns an exception into an "error: " line, while ScriptHarness
 * redirects standard output and error around it so a test gets all the script wrote and the
 * variables it left.
 */
#include "tests/script/parse_support.h"

#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <antlr/ANTLRException.hpp>

#include <iostream>
#include <sstream>

StreamRedirect::StreamRedirect(std::ostream& stream, std::streambuf* buffer)
    : stream_(stream), saved_(stream.rdbuf(buffer)) {}

StreamRedirect::~StreamRedirect() {
    stream_.rdbuf(saved_);
}

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

ScriptHarness::ScriptHarness() {
    // The engine keeps a pointer to this harness's own context, so the two must live and die
    // together.
    engine.context = &context;
}

ParseOutcome ScriptHarness::Run(const std::string& script) {
    std::stringstream out;
    ParseOutcome outcome = RunInto(script, out.rdbuf());
    outcome.out = out.str();
    return outcome;
}

std::string ParseScript(Affine& engine, const std::string& script,
                        const std::function<void(FractalParser&)>& prepare,
                        const std::function<void(FractalParser&)>& inspect) {
    StrBuffer input(script.c_str());
    FractalLexer lexer(input);
    lexer.setTabsize(1);
    FractalParser parser(lexer);
    parser.engine = &engine;
    if (prepare)
        prepare(parser);
    std::string error;
    try {
        parser.program();
    } catch (const antlr::ANTLRException& e) {
        error = "error: " + e.toString();
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what();
    }
    // inspect runs even after a failure, so variables set before the error still reach the caller.
    if (inspect)
        inspect(parser);
    return error;
}

ParseOutcome ScriptHarness::RunInto(const std::string& script, std::streambuf* out) {
    ParseOutcome outcome;
    std::stringstream err;
    StreamRedirect redirectOut(std::cout, out);
    StreamRedirect redirectErr(std::cerr, err.rdbuf());
    const std::string error = ParseScript(
        engine, script, prepare, [&](FractalParser& parser) { outcome.variables = parser.variables; });
    if (!error.empty())
        err << error << "\n";
    outcome.error = err.str();
    return outcome;
}

TEST_P(ScriptTable, WritesItsOutputAndError) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run(GetParam().script);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.error, GetParam().error);
}
