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
    engine.context = &context;
}

ParseOutcome ScriptHarness::Run(const std::string& script) {
    std::stringstream out;
    ParseOutcome outcome = RunInto(script, out.rdbuf());
    outcome.out = out.str();
    return outcome;
}

ParseOutcome ScriptHarness::RunInto(const std::string& script, std::streambuf* out) {
    ParseOutcome outcome;
    std::stringstream err;
    StreamRedirect redirectOut(std::cout, out);
    StreamRedirect redirectErr(std::cerr, err.rdbuf());
    StrBuffer input(script.c_str());
    FractalLexer lexer(input);
    lexer.setTabsize(1);
    FractalParser parser(lexer);
    parser.engine = &engine;
    if (prepare)
        prepare(parser);
    try {
        parser.program();
    } catch (const antlr::ANTLRException& e) {
        err << "error: " << e.toString() << "\n";
    } catch (const std::exception& e) {
        err << "error: " << e.what() << "\n";
    }
    outcome.error = err.str();
    outcome.variables = parser.variables;
    return outcome;
}

TEST_P(ScriptTable, WritesItsOutputAndError) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run(GetParam().script);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.error, GetParam().error);
}
