/*
 * Pins the token vocabulary shared by the lexer and parser: each type number from 0 to 141, its
 * generated constant and its printable name, plus the scanner's literals table for keywords. Three
 * tables cover keywords, operators and the remaining types. One test checks that, together with
 * the unnamed types 0 and 2, they use each of the 142 numbers exactly once. The fixture's parser,
 * built over an empty buffer, serves only as the source of token names. Separate lexers show what
 * each keyword and operator lexes to, that keyword lookup is exact and case-sensitive, and which
 * types a lexer produces for a sample text.
 */
#include "tests/script/lex_support.h"

#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A keyword's text, its expected type number and the generated constant, which must equal that
// number.
struct Keyword {
    const char* word;
    int type;
    int constant;
};

// Ordered by token number, like the vocabulary.
const Keyword kKeywords[] = {
    {"save_frame", 4, T::LITERAL_save_frame},
    {"fps", 5, T::LITERAL_fps},
    {"if", 11, T::LITERAL_if},
    {"else", 12, T::LITERAL_else},
    {"for", 13, T::LITERAL_for},
    {"while", 14, T::LITERAL_while},
    {"do", 15, T::LITERAL_do},
    {"echo", 16, T::LITERAL_echo},
    {"randomize", 20, T::LITERAL_randomize},
    {"randState", 21, T::LITERAL_randState},
    {"precision", 22, T::LITERAL_precision},
    {"angles", 23, T::LITERAL_angles},
    {"degree", 24, T::LITERAL_degree},
    {"radian", 25, T::LITERAL_radian},
    {"tracing_depth", 26, T::LITERAL_tracing_depth},
    {"antialiasing", 27, T::LITERAL_antialiasing},
    {"section", 28, T::LITERAL_section},
    {"screen_size", 29, T::LITERAL_screen_size},
    {"camera", 30, T::LITERAL_camera},
    {"position", 31, T::LITERAL_position},
    {"direction", 32, T::LITERAL_direction},
    {"vertical", 33, T::LITERAL_vertical},
    {"fov", 34, T::LITERAL_fov},
    {"stereo", 35, T::LITERAL_stereo},
    {"build", 36, T::LITERAL_build},
    {"set", 37, T::LITERAL_set},
    {"clearSets", 38, T::LITERAL_clearSets},
    {"id", 49, T::LITERAL_id},
    {"scale", 50, T::LITERAL_scale},
    {"translate", 51, T::LITERAL_translate},
    {"rotate", 52, T::LITERAL_rotate},
    {"reflect", 53, T::LITERAL_reflect},
    {"stretch", 54, T::LITERAL_stretch},
    {"inverse", 55, T::LITERAL_inverse},
    {"matrix", 56, T::LITERAL_matrix},
    {"affine2d", 57, T::LITERAL_affine2d},
    {"rotate_v", 58, T::LITERAL_rotate_v},
    {"weight", 59, T::LITERAL_weight},
    {"bound", 60, T::LITERAL_bound},
    {"empty", 61, T::LITERAL_empty},
    {"color", 63, T::LITERAL_color},
    {"diffuse", 64, T::LITERAL_diffuse},
    {"specular", 65, T::LITERAL_specular},
    {"ambient", 66, T::LITERAL_ambient},
    {"metall", 67, T::LITERAL_metall},
    {"metal", 68, T::LITERAL_metal},
    {"shininess", 69, T::LITERAL_shininess},
    {"reflection", 70, T::LITERAL_reflection},
    {"power", 71, T::LITERAL_power},
    {"light", 72, T::LITERAL_light},
    {"attenuation", 73, T::LITERAL_attenuation},
    {"spot_angles", 74, T::LITERAL_spot_angles},
    {"beam_distribution", 75, T::LITERAL_beam_distribution},
    {"shadows", 76, T::LITERAL_shadows},
    {"attachment", 77, T::LITERAL_attachment},
    {"background", 78, T::LITERAL_background},
    {"background_opacity", 79, T::LITERAL_background_opacity},
    {"reflect_background", 80, T::LITERAL_reflect_background},
    {"clear_lights", 81, T::LITERAL_clear_lights},
    {"true", 105, T::LITERAL_true},
    {"false", 106, T::LITERAL_false},
    {"sin", 107, T::LITERAL_sin},
    {"cos", 108, T::LITERAL_cos},
    {"tan", 109, T::LITERAL_tan},
    {"atan", 110, T::LITERAL_atan},
    {"atan2", 111, T::LITERAL_atan2},
    {"arg", 112, T::LITERAL_arg},
    {"ln", 113, T::LITERAL_ln},
    {"log", 114, T::LITERAL_log},
    {"exp", 115, T::LITERAL_exp},
    {"sqrt", 116, T::LITERAL_sqrt},
    {"abs", 117, T::LITERAL_abs},
    {"rnd", 118, T::LITERAL_rnd},
    {"sign", 119, T::LITERAL_sign},
    {"max", 120, T::LITERAL_max},
    {"min", 121, T::LITERAL_min},
    {"int", 122, T::LITERAL_int},
    {"PI", 123, T::LITERAL_PI},
    {"E", 124, T::LITERAL_E},
};

// An operator's written form, its expected type number and the generated constant.
struct Operator {
    const char* written;
    int type;
    int constant;
};

const Operator kOperators[] = {
    {"(", 6, T::LPAREN},         {")", 7, T::RPAREN},
    {";", 8, T::SEMI},           {"{", 9, T::LCURLY},
    {"}", 10, T::RCURLY},        {",", 17, T::COMMA},
    {"=", 39, T::ASSIGN},        {"+=", 40, T::PLUS_ASSIGN},
    {"+", 41, T::PLUS},          {"*", 42, T::STAR},
    {"|", 43, T::BOR},           {"%", 44, T::MOD},
    {"[", 47, T::LBRACKET},      {"]", 48, T::RBRACKET},
    {"-=", 82, T::MINUS_ASSIGN}, {"*=", 83, T::STAR_ASSIGN},
    {"/=", 84, T::DIV_ASSIGN},   {"%=", 85, T::MOD_ASSIGN},
    {"^=", 86, T::POW_ASSIGN},   {"?", 87, T::QUESTION},
    {":", 88, T::COLON},         {"||", 89, T::LOR},
    {"&&", 90, T::LAND},         {"==", 91, T::EQUAL},
    {"!=", 92, T::NOT_EQUAL},    {"<", 93, T::LT},
    {"<=", 94, T::LE},           {">", 95, T::GT},
    {">=", 96, T::GE},           {"-", 97, T::MINUS},
    {"/", 98, T::DIV},           {"^", 99, T::POW},
    {"!", 100, T::LNOT},         {"&", 101, T::BAND},
    {"~", 102, T::BNOT},         {"++", 103, T::INC},
    {"--", 104, T::DEC},         {"->", 126, T::ARROW},
    {">>", 127, T::SHIFT_RIGHT}, {"<<", 128, T::SHIFT_LEFT},
    {"&=", 129, T::BAND_ASSIGN}, {"|=", 130, T::BOR_ASSIGN},
};

// A type number, its generated constant and the exact name the parser reports for it.
struct Named {
    int type;
    int constant;
    const char* name;
};

// Every type that is neither a keyword nor an operator, with its entry in the token-name table.
const Named kNamed[] = {
    {1, T::EOF_, "EOF"},
    {3, T::NULL_TREE_LOOKAHEAD, "NULL_TREE_LOOKAHEAD"},
    {18, T::STRING, "double-quoted string"},
    {19, T::QSTRING, "quoted string"},
    {45, T::INTEGER, "integer"},
    {46, T::IDENT, "an identifier"},
    {62, T::DOUBLE, "DOUBLE"},
    {125, T::VOCABULARY, "VOCABULARY"},
    {131, T::WHITESPACE, "WHITESPACE"},
    {132, T::WS, "WS"},
    {133, T::NEWLINE, "new line"},
    {134, T::BASH_COMMENT, "BASH_COMMENT"},
    {135, T::SL_COMMENT, "SL_COMMENT"},
    {136, T::ML_COMMENT, "ML_COMMENT"},
    {137, T::DIGIT, "DIGIT"},
    {138, T::EXPONENT, "EXPONENT"},
    {139, T::DOT, "DOT"},
    {140, T::HEXNUMBER, "HEXNUMBER"},
    {141, T::ALIAS, "ALIAS"},
};

// The literals table is the scanner's own; a subclass may look at it.
class KeywordTableProbe : public FractalLexer {
public:
    using FractalLexer::FractalLexer;
    // Exposes the protected literals map, which pairs each keyword's text with its type.
    const auto& Literals() const { return literals; }
};

class TokenVocabulary : public testing::Test {
protected:
    // Members are built in declaration order, so the buffer exists before the lexer reads it and
    // the lexer exists before the parser.
    StrBuffer input{""};
    FractalLexer lexer{input};
    FractalParser parser{lexer};
};

TEST_F(TokenVocabulary, HasExactly142TypesEndedByANullName) {
    // Types 0 and 2 get placeholder names, and the name table holds one extra entry, a null at
    // index 142, which getTokenName also returns.
    EXPECT_EQ(parser.getNumTokens(), 142);
    const char* const* names = parser.getTokenNames();
    EXPECT_STREQ(names[0], "<0>");
    EXPECT_STREQ(names[2], "<2>");
    EXPECT_EQ(names[142], nullptr);
    EXPECT_EQ(parser.getTokenName(142), nullptr);
}

TEST_F(TokenVocabulary, KeywordsHaveTheirNumbersNamesAndTableEntries) {
    StrBuffer none("");
    KeywordTableProbe probe(none);
    // The literals table holds one entry per keyword in kKeywords and nothing else, so no operator
    // is looked up there.
    EXPECT_EQ(probe.Literals().size(), std::size(kKeywords));
    for (const Keyword& k : kKeywords) {
        SCOPED_TRACE(k.word);
        EXPECT_EQ(k.constant, k.type);
        // Keyword names are the word in double quotes; operator names below use single quotes.
        EXPECT_EQ(parser.getTokenName(k.type), "\"" + std::string(k.word) + "\"");
        const auto entry = probe.Literals().find(k.word);
        ASSERT_NE(entry, probe.Literals().end());
        EXPECT_EQ(entry->second, k.type);
        EXPECT_EQ(LexAll(k.word).tokens, (std::vector<Lexed>{{k.type, k.word, 1, 1}}));
    }
}

TEST_F(TokenVocabulary, OperatorsHaveTheirNumbersAndQuotedNames) {
    for (const Operator& op : kOperators) {
        SCOPED_TRACE(op.written);
        EXPECT_EQ(op.constant, op.type);
        EXPECT_EQ(parser.getTokenName(op.type), "'" + std::string(op.written) + "'");
        EXPECT_EQ(LexAll(op.written).tokens, (std::vector<Lexed>{{op.type, op.written, 1, 1}}));
    }
}

TEST_F(TokenVocabulary, OtherTypesHaveTheirNumbersAndNames) {
    for (const Named& n : kNamed) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.constant, n.type);
        // These names carry no quotes, and some are phrases such as "an identifier".
        EXPECT_STREQ(parser.getTokenName(n.type), n.name);
    }
}

TEST_F(TokenVocabulary, TablesCoverEveryTypeOnce) {
    // 0 and 2 have no table entry, so the set starts with them; any type that appears twice fails
    // its insert.
    std::set<int> types{0, 2};
    for (const Keyword& k : kKeywords)
        EXPECT_TRUE(types.insert(k.type).second) << k.type;
    for (const Operator& op : kOperators)
        EXPECT_TRUE(types.insert(op.type).second) << op.type;
    for (const Named& n : kNamed)
        EXPECT_TRUE(types.insert(n.type).second) << n.type;
    EXPECT_EQ(types.size(), 142u);
    // 142 distinct numbers with 141 as the largest means 0 to 141 are filled with no gap.
    EXPECT_EQ(*types.rbegin(), 141);
}

TEST(KeywordLookup, IsExactAndCaseSensitive) {
    // Longer words are identifiers, so cosh, idx and settle do not split into cos, id or set. Only
    // the exact case of camera, PI, E and true is a keyword.
    const LexResult r = LexAll("Camera CAMERA camera PI pi E e true TRUE cosh idx settle");
    std::vector<int> types;
    for (const Lexed& t : r.tokens)
        types.push_back(t.type);
    EXPECT_EQ(types,
              (std::vector<int>{T::IDENT, T::IDENT, T::LITERAL_camera, T::LITERAL_PI, T::IDENT, T::LITERAL_E,
                                T::IDENT, T::LITERAL_true, T::IDENT, T::IDENT, T::IDENT, T::IDENT}));
}

// Every keyword and operator, each kind of literal, and all the characters that start a token
// give exactly the types 1, 4..124, 126..130, 139 and 140.
TEST(LexerTypes, AreExactlyTheProducibleOnes) {
    // One of each literal kind: identifier, integer, double, a lone dot, a hex number, a
    // double-quoted and a single-quoted string.
    std::string text = "x 1 1.5 . 0x1f \"s\" 'q'";
    for (const Keyword& k : kKeywords)
        text += std::string(" ") + k.word;
    for (const Operator& op : kOperators)
        text += std::string(" ") + op.written;

    StrBuffer input(text.c_str());
    FractalLexer lexer(input);
    std::set<int> seen;
    for (int type = 0; type != T::EOF_;) {
        type = lexer.nextToken()->getType();
        seen.insert(type);
    }

    std::set<int> expected{1, 139, 140};
    for (int t = 4; t <= 124; ++t)
        expected.insert(t);
    for (int t = 126; t <= 130; ++t)
        expected.insert(t);
    // Types left out of the expected set, such as 125, 131 to 138 and 141, do not come out of this
    // text, and blanks between tokens yield no token.
    EXPECT_EQ(seen, expected);
}

} // namespace
