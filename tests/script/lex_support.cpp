/*
 * Helpers for the lexer tests: LexAll feeds a string through FractalLexer and records each token's
 * type, text, line and column until end of input, or stops at the first recognition error and
 * keeps its text.
 */
#include "tests/script/lex_support.h"

#include "script/FractalLexer.hpp"
#include "script/str_buffer.h"

#include <antlr/TokenStreamRecognitionException.hpp>

std::ostream& operator<<(std::ostream& out, const Lexed& token) {
    return out << "{" << token.type << " \"" << token.text << "\" " << token.line << ":" << token.column
               << "}";
}

void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << c.name;
}

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

LexResult LexAll(const std::string& text, int tabSize) {
    LexResult result;
    StrBuffer input(text.c_str());
    FractalLexer lexer(input);
    lexer.setTabsize(tabSize);
    try {
        for (antlr::RefToken token = lexer.nextToken(); token->getType() != T::EOF_;
             token = lexer.nextToken())
            result.tokens.push_back(
                {token->getType(), token->getText(), token->getLine(), token->getColumn()});
    } catch (const antlr::TokenStreamRecognitionException& e) {
        // Tokens read before the failure stay in result.tokens, so a caller sees both the tokens
        // and the error.
        result.error = e.toString();
    }
    return result;
}
