// The interpreter's shared operations: variables, warnings, echo output and the random streams
// that the actions of the grammar (fractal.g) call.
#include "script/FractalParser.hpp"

#include "engine/build_context.h"
#include "script/random_seed.h"
#include "script/script_values.h"

#include <antlr/SemanticException.hpp>

#include <cmath>
#include <iostream>

// If the depth passes kMaxNesting, the count is lowered again before the error is thrown, because
// a constructor that throws leaves no guard behind to undo its increment.
FractalParser::NestingGuard::NestingGuard(FractalParser& p) : parser(p) {
    if (++parser.nesting > kMaxNesting) {
        --parser.nesting;
        parser.semanticError("nesting too deep", parser.LT(1));
    }
}

// Never returns: the SemanticException carries the line and column of the token `at`.
void FractalParser::semanticError(const std::string& message, const ANTLR_USE_NAMESPACE(antlr) RefToken& at) {
    throw ANTLR_USE_NAMESPACE(antlr)
        SemanticException(message, getFilename(), at->getLine(), at->getColumn());
}

void FractalParser::warning(int line, const std::string& text) {
    std::cout << "warning: line " << line << ": " << text << std::endl;
}

// An unknown name is created as an empty Var so that later lookups find it. The warning comes only
// when SkipDepth is 0, so a skipped branch creates the variable silently.
Var& FractalParser::lookupVariable(const std::string& name) {
    auto it = variables.find(name);
    if (it == variables.end()) {
        if (SkipDepth == 0)
            warning(LT(1)->getLine(), "variable '" + name + "' is undefined");
        it = variables.emplace(name, Var{}).first;
    }
    return it->second;
}

// With no engine, the radians flag counts as clear.
double FractalParser::angleUnit() const {
    return engine && engine->radians ? 1.0 : 0.017453292519943295;
}

// Reports every undefined set instead of stopping at the first one. A set counts as defined only
// when its node exists and has edges.
bool FractalParser::checkSetsDefined() {
    bool allDefined = true;
    for (const auto& [name, node] : namedSets) {
        if (node && node->edges)
            continue;
        std::cerr << "error: set '" << name << "' is used but not defined" << std::endl;
        allDefined = false;
    }
    return allDefined;
}

// A reference gives the old value plus a pre-increment and leaves the variable at the old value
// plus both increments; only a plain reference can be assigned to.
double FractalParser::referenceVariable(const std::string& name, int pre, int post, int line, Var*& lvalue) {
    lvalue = nullptr;
    // While skipping, nothing is created or changed and no lvalue is given; the result is what a
    // new variable would give.
    if (SkipDepth != 0)
        return pre;
    const auto [it, added] = variables.try_emplace(name);
    Var& var = it->second;
    // A variable that holds no real counts as 0, so x++ on a new x returns 0 and leaves x at 1.
    const double old = var.type == Var::Real ? var.value : 0;
    var.SetReal(old + pre + post);
    // Only a plain reference is assignable. An increment of a variable that did not exist before
    // is warned about; a plain new one is not.
    if (pre == 0 && post == 0)
        lvalue = &var;
    else if (added)
        warning(line, "variable '" + name + "' is undefined");
    return old + pre;
}

void FractalParser::assign(Var& target, int op, double r) {
    const double v = target.value;
    switch (op) {
    case PLUS_ASSIGN:
        target.SetReal(v + r);
        break;
    case MINUS_ASSIGN:
        target.SetReal(v - r);
        break;
    case STAR_ASSIGN:
        target.SetReal(v * r);
        break;
    case DIV_ASSIGN:
        target.SetReal(v / r);
        break;
    case MOD_ASSIGN:
        target.SetReal(std::fmod(v, r));
        break;
    case POW_ASSIGN:
        target.SetReal(std::pow(v, r));
        break;
    // Every operator token other than the compound ones above is a plain assignment.
    default:
        target.SetReal(r);
        break;
    }
}

double FractalParser::nextRandom() {
    // When the engine has a context, the script's draws continue the context's stream; otherwise
    // they use the parser's own stream.
    MulCongruential40& stream = engine && engine->context ? engine->context->rndSeed : ownRandom;
    // The value is read before the step, so the state that randomize stored gives the first
    // number.
    const double value = stream.Value();
    stream.Next();
    return value;
}

void FractalParser::seedRandom(const ANTLR_USE_NAMESPACE(antlr) RefToken& keyword, double x) {
    const MulCongruential40 state = SeedFromValue(x);
    // randomize sets the script's stream. The other keyword sets the engine's render seed, and
    // only when the engine is a Digraph.
    if (keyword->getType() == LITERAL_randomize) {
        if (engine && engine->context)
            engine->context->rndSeed = state;
        else
            ownRandom = state;
    } else if (auto* graph = dynamic_cast<Digraph*>(engine)) {
        graph->seed = state;
    }
    // The call is echoed to the standard output, in the keyword's own spelling, whether or not a
    // state was stored.
    char digits[32];
    const int length = FormatNumber(digits, x, 14);
    std::cout << keyword->getText() << '(';
    std::cout.write(digits, length) << ')' << std::endl;
}

void FractalParser::echoNumber(double v) {
    char digits[32];
    // Numbers collect on echoLine, and endEcho writes the whole line in one go.
    echoLine.append(digits, static_cast<std::size_t>(FormatNumber(digits, v, 18)));
}

void FractalParser::endEcho() {
    echoLine += '\n';
    std::cout << echoLine << std::flush;
}
