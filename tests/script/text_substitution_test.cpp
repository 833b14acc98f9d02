/*
 * Tests the lexer's text substitution. `name := body;` records a body, later uses of the name are
 * replaced by the tokens read from it, and the definition itself yields no tokens. Each case lists
 * the expected token types, texts, lines and columns, and each error case lists the message the
 * lexer stops with. The SubstitutionState tests look at the lexer's own records: the expanded-byte
 * counter against maxExpandedText, the stack of bodies being read, and each alias's position and
 * active mark.
 */
#include "tests/script/lex_support.h"

#include "script/FractalLexer.hpp"
#include "script/str_buffer.h"

#include <antlr/TokenStreamRecognitionException.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Substitution : public testing::TestWithParam<TokenCase> {};

TEST_P(Substitution, ReplacesNamesByTheirBodies) {
    const LexResult r = LexAll(GetParam().text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.tokens, GetParam().tokens);
}

// Tokens read from a body carry positions within the definition.
const TokenCase kCases[] = {
    {"BodySemicolonIsDroppedStatementSemicolonStays",
     "N := 5;\nx = N;",
     {{T::IDENT, "x", 2, 1}, {T::ASSIGN, "=", 2, 3}, {T::INTEGER, "5", 1, 6}, {T::SEMI, ";", 2, 6}}},
    {"NameUsedBeforeItsDefinitionIsAnIdentifier",
     "N;\nN := 1;\nN;",
     {{T::IDENT, "N", 1, 1}, {T::SEMI, ";", 1, 2}, {T::INTEGER, "1", 2, 6}, {T::SEMI, ";", 3, 2}}},
    {"LaterDefinitionAppliesToLaterUses",
     "N := 1; N; N := 2; N;",
     {{T::INTEGER, "1", 1, 6}, {T::SEMI, ";", 1, 10}, {T::INTEGER, "2", 1, 17}, {T::SEMI, ";", 1, 21}}},
    {"BodyUsingAnotherNameTwiceExpandsItTwice",
     "B := 7;\nA := B + B;\nA;",
     {{T::INTEGER, "7", 1, 6}, {T::PLUS, "+", 2, 8}, {T::INTEGER, "7", 1, 6}, {T::SEMI, ";", 3, 2}}},
    {"NamesInABodyResolveWhenTheBodyIsRead",
     "A := B;\nB := 3;\nA;",
     {{T::INTEGER, "3", 2, 6}, {T::SEMI, ";", 3, 2}}},
    {"KeywordIsNeverAName",
     "if := 5;",
     {{T::LITERAL_if, "if", 1, 1},
      {T::COLON, ":", 1, 4},
      {T::ASSIGN, "=", 1, 5},
      {T::INTEGER, "5", 1, 7},
      {T::SEMI, ";", 1, 8}}},
    {"DefinitionInsideABranchStillDefines",
     "if (0) { N := 3; }\nN;",
     {{T::LITERAL_if, "if", 1, 1},
      {T::LPAREN, "(", 1, 4},
      {T::INTEGER, "0", 1, 5},
      {T::RPAREN, ")", 1, 6},
      {T::LCURLY, "{", 1, 8},
      {T::RCURLY, "}", 1, 18},
      {T::INTEGER, "3", 1, 15},
      {T::SEMI, ";", 2, 2}}},
    {"BlanksAndCommentsMaySeparateNameAndColonEquals", "N /* c */ # d\n := 4;\nN", {{T::INTEGER, "4", 2, 5}}},
    {"DefinitionOnLineThreeUsedOnLineTen",
     "\n\nabcd :=\t 8 * k;\n\n\n\n\n\n\nabcd ;z",
     {{T::INTEGER, "8", 3, 10},
      {T::STAR, "*", 3, 12},
      {T::IDENT, "k", 3, 14},
      {T::SEMI, ";", 10, 6},
      {T::IDENT, "z", 10, 7}}},
    {"MultiLineBodyCountsItsLinesAtDefinitionAndUse",
     "N := 1 + // one\n 2 /* two\n */;\ny = N;\nz",
     {{T::IDENT, "y", 4, 1},
      {T::ASSIGN, "=", 4, 3},
      {T::INTEGER, "1", 1, 6},
      {T::PLUS, "+", 1, 8},
      {T::INTEGER, "2", 2, 2},
      {T::SEMI, ";", 4, 6},
      {T::IDENT, "z", 5, 1}}},
    {"SemicolonInQuotesEndsTheDefinition",
     "S := \"a;\" \";",
     {{T::STRING, " ", 1, 9}, {T::SEMI, ";", 1, 12}}},
    {"SlashInABodyIsTakenUnlessAComment",
     "D := 6 / 3;\nD",
     {{T::INTEGER, "6", 1, 6}, {T::DIV, "/", 1, 8}, {T::INTEGER, "3", 1, 10}}},
    {"UseAtTheEndOfTheText", "N := 5;\nN", {{T::INTEGER, "5", 1, 6}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Substitution, testing::ValuesIn(kCases), CaseName());

class SubstitutionErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SubstitutionErrors, EndTheLexerWithTheirPosition) {
    EXPECT_EQ(LexAll(GetParam().text).error, GetParam().error);
}

const ErrorCase kErrors[] = {
    // The position is that of the name being expanded inside the body.
    {"BodyUsingItsOwnName", "N := 1 + N;\nx = N;", "line 1:10: recursion found in substitution "},
    {"BodiesUsingEachOther", "A := B;\nB := A;\nA;", "line 2:6: recursion found in substitution "},
    // The use of x re-defines A while A is being expanded; A stays marked, so its next use
    // inside a body is refused instead of starting over for ever.
    {"RedefinitionInsideItsOwnExpansion", "C := x := A;\nA := C x;;\nA;",
     "line 1:11: recursion found in substitution "},
    {"ErrorInsideABodyHasTheDefinitionsLine", "\nN :=\n  $;\n\n\nN;", "line 3:3: unexpected char: '$'"},
    {"DefinitionWithoutSemicolon", "N := 5", "line 1:7: expecting '';'', found 'EOF'"},
    {"DefinitionEndingInASlash", "N := 5 /", "line 1:8: unexpected char: '/'"},
    {"CommentAtTheEndOfABody", "N := 5 # c", "line 1:11: expecting '';'', found 'EOF'"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SubstitutionErrors, testing::ValuesIn(kErrors), CaseName());

// Every use counts its body with the ";": here 7 bytes, so the third use crosses a bound of 20.
TEST(SubstitutionState, UseThatCrossesTheExpansionBoundIsAnError) {
    StrBuffer input("B := 1 + 2;\nx = B B B;");
    FractalLexer lexer(input);
    lexer.maxExpandedText = 20;
    std::string error;
    try {
        while (lexer.nextToken()->getType() != T::EOF_) {
        }
    } catch (const antlr::TokenStreamRecognitionException& e) {
        error = e.toString();
    }
    EXPECT_EQ(error, "line 2:9: substitutions expand too far");
    // The counter stays at 21 after the refusal, and the message points at the third B in column
    // 9.
    EXPECT_EQ(lexer.expandedText, 21u);
}

TEST(SubstitutionState, StackEmptiesAndRecordsIdleAfterEachUse) {
    StrBuffer input("A := B B;\nB := 2;\nA;");
    FractalLexer lexer(input);
    std::vector<int> types;
    for (int type = 0; type != T::EOF_;) {
        type = lexer.nextToken()->getType();
        types.push_back(type);
    }
    // A's body expands to two 2s read from B's body, and the final ";" is the statement's own.
    EXPECT_EQ(types, (std::vector<int>{T::INTEGER, T::INTEGER, T::SEMI, T::EOF_}));
    EXPECT_TRUE(lexer.aliasStack.empty());
    ASSERT_EQ(lexer.aliases.size(), 2u);
    for (const auto& [name, def] : lexer.aliases)
        EXPECT_EQ(def.active, nullptr) << name;
    const AliasDef* b = lexer.findAlias("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->line, 2);
    EXPECT_EQ(b->column, 5);
    EXPECT_EQ(b->mark, 14u);
    // Lookup is case-sensitive.
    EXPECT_EQ(lexer.findAlias("b"), nullptr);
}

} // namespace
