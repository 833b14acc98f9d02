#include "tests/script/run_support.h"

#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/run_script.h"
#include "script/str_buffer.h"
#include "tests/script/parse_support.h"

#include <antlr/ANTLRException.hpp>

#include <iostream>
#include <sstream>

RunHarness::RunHarness() {
    engine.context = &context;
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

std::string ParseInto(Affine& engine, const std::string& script,
                      const std::function<void(FractalParser&)>& inspect) {
    std::stringstream out;
    StreamRedirect redirectOut(std::cout, out.rdbuf());
    StrBuffer input(script.c_str());
    FractalLexer lexer(input);
    lexer.setTabsize(1);
    FractalParser parser(lexer);
    parser.engine = &engine;
    std::string error;
    try {
        parser.program();
    } catch (const antlr::ANTLRException& e) {
        error = "error: " + e.toString();
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what();
    }
    if (inspect)
        inspect(parser);
    return error;
}
