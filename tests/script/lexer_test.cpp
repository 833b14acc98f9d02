/*
 * Table-driven checks of the script lexer: one suite compares whole token lists (type, text, line,
 * column) for given texts, another compares the full text of the first error a text raises, and a
 * few plain tests cover tab stops, the repeated end-of-input token and the lexer's defaults. All
 * go through LexAll except the last two, which drive FractalLexer directly to read its state.
 */
#include "tests/script/lex_support.h"

#include "script/FractalLexer.hpp"
#include "script/str_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LexerTokens : public testing::TestWithParam<TokenCase> {};

// Rows use LexAll's default tab size of 8: in IdentifierTextLeavesOutWhatFollows the tab at column
// 1 moves to the stop at 9, so the '=' after it is at 3:9.
TEST_P(LexerTokens, GiveTypesTextsAndPositions) {
    const LexResult r = LexAll(GetParam().text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.tokens, GetParam().tokens);
}

// Columns are 1-based byte counts, e.g. in "a<=b" a is at 1, "<=" at 2 and b at 4. Rows also pin
// down longest match and prefixes: "<<=" lexes as "<<" then "=", "1.2.3" as 1.2 then .3, and
// "0X1F" as INTEGER 0 then IDENT X1F, so only a lowercase x starts a hex number.
const TokenCase kTokenCases[] = {
    {"TwoCharacterOperatorsBetweenNames",
     "a<=b c/=1 d->e",
     {{T::IDENT, "a", 1, 1},
      {T::LE, "<=", 1, 2},
      {T::IDENT, "b", 1, 4},
      {T::IDENT, "c", 1, 6},
      {T::DIV_ASSIGN, "/=", 1, 7},
      {T::INTEGER, "1", 1, 9},
      {T::IDENT, "d", 1, 11},
      {T::ARROW, "->", 1, 12},
      {T::IDENT, "e", 1, 14}}},
    {"TwoCharactersWinOverOne",
     "<<= &&= -->",
     {{T::SHIFT_LEFT, "<<", 1, 1},
      {T::ASSIGN, "=", 1, 3},
      {T::LAND, "&&", 1, 5},
      {T::ASSIGN, "=", 1, 7},
      {T::DEC, "--", 1, 9},
      {T::GT, ">", 1, 11}}},
    {"SlashSlashEqualsIsAComment", "//= x\ny", {{T::IDENT, "y", 2, 1}}},
    {"ConditionalColonIsNoDefinition",
     "a ? b : c",
     {{T::IDENT, "a", 1, 1},
      {T::QUESTION, "?", 1, 3},
      {T::IDENT, "b", 1, 5},
      {T::COLON, ":", 1, 7},
      {T::IDENT, "c", 1, 9}}},
    {"KeywordBeforeColonEqualsIsNoDefinition",
     "camera := 5;",
     {{T::LITERAL_camera, "camera", 1, 1},
      {T::COLON, ":", 1, 8},
      {T::ASSIGN, "=", 1, 9},
      {T::INTEGER, "5", 1, 11},
      {T::SEMI, ";", 1, 12}}},
    {"IdentifierTextLeavesOutWhatFollows",
     "x /* c */ // d\n# e\n\t= 1",
     {{T::IDENT, "x", 1, 1}, {T::ASSIGN, "=", 3, 9}, {T::INTEGER, "1", 3, 11}}},
    {"NumbersWithExponents",
     "1e5 1.5e-3 2E+7 .5e2 1.e1",
     {{T::DOUBLE, "1e5", 1, 1},
      {T::DOUBLE, "1.5e-3", 1, 5},
      {T::DOUBLE, "2E+7", 1, 12},
      {T::DOUBLE, ".5e2", 1, 17},
      {T::DOUBLE, "1.e1", 1, 22}}},
    {"NumbersKeepTheirTextAsWritten",
     "007 5. .5 . 1.2.3",
     {{T::INTEGER, "007", 1, 1},
      {T::DOUBLE, "5.", 1, 5},
      {T::DOUBLE, ".5", 1, 8},
      {T::DOT, ".", 1, 11},
      {T::DOUBLE, "1.2", 1, 13},
      {T::DOUBLE, ".3", 1, 16}}},
    {"BlankBeforeEIsAnIdentifier", "2 e", {{T::INTEGER, "2", 1, 1}, {T::IDENT, "e", 1, 3}}},
    {"HexNumbersDropTheirPrefix",
     "0x1f 0xAb9 0X1F",
     {{T::HEXNUMBER, "1f", 1, 1},
      {T::HEXNUMBER, "Ab9", 1, 6},
      {T::INTEGER, "0", 1, 12},
      {T::IDENT, "X1F", 1, 13}}},
    {"StringsDropQuotesAndKeepEscapedQuotes",
     R"("a\"b" 'it\'s' "" 'x"y')",
     {{T::STRING, "a\\\"b", 1, 1},
      {T::QSTRING, "it\\'s", 1, 8},
      {T::STRING, "", 1, 16},
      {T::QSTRING, "x\"y", 1, 19}}},
    {"StringsKeepCommentsAndSemicolons", "\"/* # ; //\"", {{T::STRING, "/* # ; //", 1, 1}}},
    // Line ends inside strings are counted, so later positions are true.
    {"LineEndInAStringCounts",
     "\"a\nb\" x\n'c\r\nd' y",
     {{T::STRING, "a\nb", 1, 1}, {T::IDENT, "x", 2, 4}, {T::QSTRING, "c\r\nd", 3, 1}, {T::IDENT, "y", 4, 4}}},
    {"HighBytesSeparateTokensOutsideStrings",
     "a\xE9"
     "b \"\xE9\" /* \xE9 */ c",
     {{T::IDENT, "a", 1, 1}, {T::IDENT, "b", 1, 3}, {T::STRING, "\xE9", 1, 5}, {T::IDENT, "c", 1, 17}}},
    {"ControlBytesAreBlanks", "\x03x\x7F\x1Fy", {{T::IDENT, "x", 1, 2}, {T::IDENT, "y", 1, 5}}},
    {"LineEnds",
     "a\r\nb\rc\nd\n\re",
     {{T::IDENT, "a", 1, 1},
      {T::IDENT, "b", 2, 1},
      {T::IDENT, "c", 3, 1},
      {T::IDENT, "d", 4, 1},
      {T::IDENT, "e", 6, 1}}},
    {"BlockCommentsCountLinesAndEndAtTheFirstStarSlash",
     "/**/a /***/b /* ** * / */c /* x\r\n*/d",
     {{T::IDENT, "a", 1, 5}, {T::IDENT, "b", 1, 12}, {T::IDENT, "c", 1, 26}, {T::IDENT, "d", 2, 3}}},
    {"CommentsEndedByTheirLineEnd", "# a\r// b\n/* c */\n", {}},
    // The last line's comment ends with the text.
    {"HashCommentEndsTheText", "x\n# c", {{T::IDENT, "x", 1, 1}}},
    {"SlashCommentEndsTheText", "x // c", {{T::IDENT, "x", 1, 1}}},
    {"CommentAfterIdentifierEndsTheText", "x #", {{T::IDENT, "x", 1, 1}}},
    {"EmptyCommentsEndTheText", "x;//", {{T::IDENT, "x", 1, 1}, {T::SEMI, ";", 1, 2}}},
    {"EmptyText", "", {}},
};

// CaseName() names each instance after its row's name, so every name in the table must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, LexerTokens, testing::ValuesIn(kTokenCases), CaseName());

class LexerErrors : public testing::TestWithParam<ErrorCase> {};

// The error text is compared whole, position included; the tab size comes from the row, 8 unless
// given.
TEST_P(LexerErrors, ReportTheRuntimeTextAtTheOffendingCharacter) {
    EXPECT_EQ(LexAll(GetParam().text, GetParam().tabSize).error, GetParam().error);
}

// Positions point at the offending character, or one past the last one when input runs out: in
// "\"abc" that is column 5. A leading tab puts '$' at column 9 with size 8 but at column 2 with
// size 1, as the last two rows show.
const ErrorCase kErrorCases[] = {
    {"Dollar", "x = $", "line 1:5: unexpected char: '$'"},
    {"At", "@", "line 1:1: unexpected char: '@'"},
    {"Backslash", "a\\", "line 1:2: unexpected char: '\\'"},
    {"GraveAccent", "\n  `", "line 2:3: unexpected char: '`'"},
    {"ByteOne", "\x01", "line 1:1: unexpected char: 0x01"},
    {"ByteTwo", "x\x02", "line 1:2: unexpected char: 0x02"},
    {"ExponentWithoutDigits", "x = 2e ;", "line 1:7: unexpected char: ' '"},
    {"ExponentThenLetter", "2em", "line 1:3: unexpected char: 'm'"},
    {"ExponentSignWithoutDigits", "1.5e+;", "line 1:6: unexpected char: ';'"},
    {"ExponentAtTheEnd", "3E", "line 1:3: unexpected char: EOF"},
    {"HexWithoutDigits", "0xg", "line 1:3: unexpected char: 'g'"},
    {"UnknownStringEscape", "\"a\\n\"", "line 1:4: expecting ''\"'', found ''n''"},
    {"UnknownQuotedStringEscape", "'\\\"'", "line 1:3: expecting ''''', found ''\"''"},
    {"UnterminatedString", "\"abc", "line 1:5: expecting ''\"'', found 'EOF'"},
    {"UnterminatedQuotedString", "x 'a\nb", "line 2:2: expecting ''''', found 'EOF'"},
    {"UnterminatedBlockComment", "/* abc", "line 1:7: expecting ''*'', found 'EOF'"},
    {"BlockCommentEndingInAStar", "/* abc *", "line 1:9: expecting ''/'', found 'EOF'"},
    {"ErrorAfterMultiLineString", "\"a\nb\" $", "line 2:4: unexpected char: '$'"},
    {"TabsToTheNextStop", "\t$", "line 1:9: unexpected char: '$'"},
    {"TabsAsOneColumn", "\t$", "line 1:2: unexpected char: '$'", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, LexerErrors, testing::ValuesIn(kErrorCases), CaseName());

// Worked stops: with size 1 two tabs bring x to column 3; with size 8 they go 1 to 9 to 17; with
// size 4, after "ab" in columns 1 and 2 the tab at 3 moves to the next stop, 5.
TEST(LexerTabs, AdvanceToTheNextStopOfTheTabSize) {
    EXPECT_EQ(LexAll("\t\tx", 1).tokens, (std::vector<Lexed>{{T::IDENT, "x", 1, 3}}));
    EXPECT_EQ(LexAll("\t\tx", 8).tokens, (std::vector<Lexed>{{T::IDENT, "x", 1, 17}}));
    EXPECT_EQ(LexAll("ab\tx", 4).tokens, (std::vector<Lexed>{{T::IDENT, "ab", 1, 1}, {T::IDENT, "x", 1, 5}}));
}

// Input of only blanks and a comment gives end of input at once, and later calls keep giving it
// with empty text, so calling nextToken past the end is allowed.
TEST(LexerEnd, RepeatsTheEndOfInputTokenWithEmptyText) {
    StrBuffer input("  # only a comment\n");
    FractalLexer lexer(input);
    for (int i = 0; i < 3; ++i) {
        antlr::RefToken token = lexer.nextToken();
        EXPECT_EQ(token->getType(), T::EOF_);
        EXPECT_EQ(token->getText(), "");
    }
}

TEST(LexerDefaults, TabSizeEightAndCaseSensitiveKeywords) {
    StrBuffer input("");
    FractalLexer lexer(input);
    EXPECT_EQ(lexer.getTabSize(), 8);
    EXPECT_TRUE(lexer.getCaseSensitive());
    EXPECT_TRUE(lexer.getCaseSensitiveLiterals());
    EXPECT_EQ(lexer.getLine(), 1);
    EXPECT_EQ(lexer.getColumn(), 1);
}

} // namespace
