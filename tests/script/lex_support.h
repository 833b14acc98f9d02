#ifndef QV_TESTS_SCRIPT_LEX_SUPPORT_H
#define QV_TESTS_SCRIPT_LEX_SUPPORT_H

#include "script/FractalParserTokenTypes.hpp"
#include "tests/script/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using T = FractalParserTokenTypes;

struct Lexed {
    int type;
    std::string text;
    int line;
    int column;

    bool operator==(const Lexed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Lexed& token);

// Every token of a text up to, not including, the end-of-input token, or up to the first lexical
// error, whose full text ("line L:C: message") goes to `error`.
struct LexResult {
    std::vector<Lexed> tokens;
    std::string error;
};

LexResult LexAll(const std::string& text, int tabSize = 8);

// Table rows for the parameterised lexer suites, named after their `name`.
struct TokenCase {
    const char* name;
    std::string text;
    std::vector<Lexed> tokens;
};

struct ErrorCase {
    const char* name;
    std::string text;
    std::string error;
    int tabSize = 8;
};

void PrintTo(const TokenCase& c, std::ostream* out);
void PrintTo(const ErrorCase& c, std::ostream* out);

#endif
