/*
 * Tests the interpreter's building blocks directly: Var's undefined state, varException copying,
 * and the parser's shared operations. The ParserState fixture builds a lexer and parser over a
 * fixed text, with an Affine engine attached and both output streams captured. Its tests cover
 * variable lookup, the angle unit, the undefined-set check and the token-name table. Two
 * standalone tests show that program() resets the parser's flags and that a parser without an
 * engine runs in degrees.
 */
#include "tests/script/parse_support.h"

#include "engine/digraph.h"
#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// GetReal throws on an Undefined var, SetReal makes it readable, and Clear returns it to
// Undefined.
TEST(Var, GetRealThrowsForAnUndefinedVariable) {
    Var v;
    try {
        v.GetReal();
        FAIL() << "no exception";
    } catch (const Var::varException& e) {
        EXPECT_STREQ(e.what(), "variable is undefined");
    }
    v.SetReal(2.5);
    EXPECT_EQ(v.GetReal(), 2.5);
    v.Clear();
    EXPECT_EQ(v.type, Var::Undefined);
    EXPECT_THROW(v.GetReal(), Var::varException);
}

// The original is destroyed before what() is read, so the copy must hold its own text.
TEST(VarException, CopiesItsMessage) {
    Var::varException copy("x");
    {
        const Var::varException original("camera statement not found");
        copy = original;
    }
    EXPECT_STREQ(copy.what(), "camera statement not found");
}

// A parser over a short text, for the operations that the statement rules share.
class ParserState : public testing::Test {
protected:
    // Members are built in declaration order, so input exists before the lexer, which the parser
    // takes; the engine pointer is attached afterwards.
    ParserState() { parser.engine = &engine; }

    std::string Out() { return out.str(); }

    std::stringstream out;
    std::stringstream err;
    StreamRedirect redirectOut{std::cout, out.rdbuf()};
    StreamRedirect redirectErr{std::cerr, err.rdbuf()};
    Affine engine;
    StrBuffer input{"\n\n   next"};
    FractalLexer lexer{input};
    FractalParser parser{lexer};
};

// The second lookup returns the same Var and adds no second warning.
TEST_F(ParserState, LookupAddsAnUndefinedVariableWithAWarningAtTheLookAheadLine) {
    Var& v = parser.lookupVariable("fresh");
    EXPECT_EQ(v.type, Var::Undefined);
    EXPECT_EQ(Out(), "warning: line 3: variable 'fresh' is undefined\n");
    v.SetReal(4);
    EXPECT_EQ(&parser.lookupVariable("fresh"), &v);
    EXPECT_EQ(Out(), "warning: line 3: variable 'fresh' is undefined\n");
}

// While skipping, the variable is still added but no warning is written.
TEST_F(ParserState, LookupWhileSkippingWritesNoWarning) {
    parser.SkipDepth = 1;
    parser.lookupVariable("quiet");
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(parser.variables.count("quiet"), 1u);
}

TEST_F(ParserState, AngleUnitFollowsTheEngine) {
    // The degree factor is π/180; without an engine the parser falls back to degrees.
    EXPECT_EQ(parser.angleUnit(), 0.017453292519943295);
    engine.radians = 1;
    EXPECT_EQ(parser.angleUnit(), 1.0);
    parser.engine = nullptr;
    EXPECT_EQ(parser.angleUnit(), 0.017453292519943295);
}

// Only sets that have no edges are reported, in name order (A before B though B was added first),
// and any such set makes the check false.
TEST_F(ParserState, CheckSetsDefinedReportsEverySetWithoutEdgesByName) {
    SetNode* defined = engine.NewSet();
    defined->edges = engine.NewSubset(defined, nullptr);
    parser.namedSets["B"] = engine.NewSet();
    parser.namedSets["A"] = engine.NewSet();
    parser.namedSets["C"] = defined;
    EXPECT_FALSE(parser.checkSetsDefined());
    EXPECT_EQ(err.str(), "error: set 'A' is used but not defined\nerror: set 'B' is used but not defined\n");

    parser.namedSets.erase("A");
    parser.namedSets.erase("B");
    err.str("");
    EXPECT_TRUE(parser.checkSetsDefined());
    EXPECT_EQ(err.str(), "");
}

// There are 142 names, indexed 0 to 141; index 142 gives null, which also ends the array.
TEST_F(ParserState, TokenNamesCoverExactlyTheVocabulary) {
    EXPECT_EQ(parser.getNumTokens(), 142);
    EXPECT_STREQ(parser.getTokenName(46), "an identifier");
    EXPECT_STREQ(parser.getTokenName(45), "integer");
    EXPECT_STREQ(parser.getTokenName(133), "new line");
    EXPECT_EQ(parser.getTokenName(142), nullptr);
    EXPECT_EQ(parser.getTokenNames()[142], nullptr);
}

// program() clears all four flags and SkipDepth before parsing.
TEST(ProgramFlags, AreClearedAtTheStart) {
    StrBuffer input(";");
    FractalLexer lexer(input);
    FractalParser parser(lexer);
    parser.detectMode = parser.cameraSeen = parser.lightSeen = parser.setStmtSeen = true;
    parser.SkipDepth = 5;
    parser.program();
    EXPECT_FALSE(parser.detectMode);
    EXPECT_FALSE(parser.cameraSeen);
    EXPECT_FALSE(parser.lightSeen);
    EXPECT_FALSE(parser.setStmtSeen);
    EXPECT_EQ(parser.SkipDepth, 0);
}

// With no engine attached, sin(90) is 1 because degrees are used, and rnd(1) still yields a value
// below 1.
TEST(ParserWithoutEngine, RunsExpressionsInDegrees) {
    std::stringstream out;
    StreamRedirect redirect(std::cout, out.rdbuf());
    StrBuffer input("echo sin(90), \" \", rnd(1) < 1;");
    FractalLexer lexer(input);
    FractalParser parser(lexer);
    parser.program();
    EXPECT_EQ(out.str(), "1 1\n");
}

} // namespace
