/*
 * Tests the expression language through ScriptTable rows on operators, assignments, built-in
 * functions and syntax errors. Direct tests through ScriptHarness inspect the ParseOutcome
 * variable map, the angle unit, the rnd stream held in the build context, and whether skipped
 * operands run. Each row or run gives the standard output and the error text, and the direct tests
 * also give the resulting variables.
 */
#include "tests/script/parse_support.h"

#include <gtest/gtest.h>

namespace {

// ^ groups left, so 2 ^ 3 ^ 2 = 8 ^ 2 = 64, and unary minus binds tighter, so -2 ^ 2 = 4. % keeps
// the left sign and works on fractions (7.5 % 2 = 1.5). Division by zero gives inf, and 1 % 0
// prints -nan. || and && return the deciding operand, not 0 or 1: 0 || 5 is 5. In ?: the middle
// part may be a comma list whose last value is used. 007 reads as 7, 1e400 becomes inf and 1e-400
// becomes 0.
const ScriptCase kOperators[] = {
    {"PowerBindsLeftToRight", "echo 2 ^ 3 ^ 2;", "64\n", ""},
    {"SignsBindTighterThanPower", "echo -2 ^ 2, \" \", 2 ^ -1, \" \", 0 ^ 2;", "4 0.5 0\n", ""},
    {"PowerOfNegativeBaseAndZero", "echo (-2) ^ 3, \" \", 0 ^ 0, \" \", (-8) ^ (1 / 3);", "-8 1 -nan\n", ""},
    {"PowerIsExactForIntegers", "echo 10 ^ 15, \" \", 3 ^ 4;", "1000000000000000 81\n", ""},
    {"ProductBeforeSum", "echo 1 + 2 * 3, \" \", (1 + 2) * 3, \" \", 2 * 3 ^ 2;", "7 9 18\n", ""},
    {"MinusAndDivisionBindLeft", "echo 10 - 4 - 3, \" \", 64 / 4 / 2;", "3 8\n", ""},
    {"RemainderKeepsTheLeftSign", "echo 7 % 3, \" \", -7 % 3, \" \", 7.5 % 2;", "1 -1 1.5\n", ""},
    {"DivisionByZeroIsInfinite", "echo 1 / 0, \" \", -1 / 0, \" \", 1 % 0;", "inf -inf -nan\n", ""},
    {"ComparisonsGiveOneOrZero", "echo 1 < 2, 2 <= 2, 3 > 4, 4 >= 5, 1 == 1, 1 != 1;", "110010\n", ""},
    {"ComparisonBindsTighterThanEquality", "echo 1 < 2 == 1;", "1\n", ""},
    {"NotOfZeroNaNAndOther", "echo !0, !(0 / 0), !7, !!7;", "1101\n", ""},
    {"OrGivesTheFirstTrueOperand", "echo 0 || 5, \" \", 3 || 5, \" \", 0 || 0;", "5 3 0\n", ""},
    {"AndGivesTheFirstFalseOperand", "echo 2 && 0, \" \", 2 && 7, \" \", 0 && 7;", "0 7 0\n", ""},
    {"AndBindsTighterThanOr", "echo 1 || 0 && 0;", "1\n", ""},
    {"ConditionalPicksOneOperand", "echo 1 ? 10 : 20, \" \", 0 ? 10 : 20, \" \", (0 / 0) ? 1 : 2;",
     "10 20 2\n", ""},
    {"ConditionalNestsToTheRight", "echo 0 ? 1 : 0 ? 2 : 3;", "3\n", ""},
    {"ConditionalMiddleTakesACommaList", "echo 1 ? 5, 6 : 7;", "6\n", ""},
    {"CommaGivesTheLastValue", "x = (1, 2, 3); echo x;", "3\n", ""},
    {"UnaryOperatorsNest", "echo - - 3, \" \", -+-3, \" \", !-0;", "3 3 1\n", ""},
    {"NumbersKeepTheirWrittenValue",
     "echo 1., \" \", .5, \" \", 2.5e3, \" \", 007, \" \", 1e400, \" \", 1e-400;", "1 0.5 2500 7 inf 0\n",
     ""},
};
INSTANTIATE_TEST_SUITE_P(Operators, ScriptTable, testing::ValuesIn(kOperators), CaseName());

// The compound row traces 7 → 10 → 6 → 12 → 3 → 1, then 3 ^ 2 = 9. An assignment's value is its
// right side, so y gets 2 while x becomes 3. Only a name, parenthesised or not, can be assigned,
// and the error points at the = sign. Reading a new name gives 0 silently, but incrementing it
// warns once, at its line. Elements are named like 'a.2'. Indices truncate toward zero (1.9 → 1,
// -0.5 → 0), huge values clamp to the int range and NaN gives 0. m[3][1.5] reads m[3][1] = 8 while
// m[1][3] reads 0, printing "80". In a[1, 2] the last value, 2, is the index.
const ScriptCase kAssignments[] = {
    {"ChainAssignsRightToLeft", "a = b = 4; echo a, \" \", b;", "4 4\n", ""},
    {"CompoundFormsUseTheOldValue",
     "x = 7; x += 3; echo x; x -= 4; echo x; x *= 2; echo x; x /= 4; echo x; x %= 2; echo x; x = 3; x ^= 2; "
     "echo x;",
     "10\n6\n12\n3\n1\n9\n", ""},
    {"ValueIsTheRightSide", "x = 1; y = (x += 2); echo x, \" \", y;", "3 2\n", ""},
    {"ParenthesisedNameIsAnLValue", "(x) = 4; echo x;", "4\n", ""},
    {"ExpressionIsNoLValue", "x + 1 = 4;", "", "error: line 1:7: not a l-value in assigment\n"},
    {"IncrementIsNoLValue", "x = 0; x++ = 4;", "", "error: line 1:12: not a l-value in assigment\n"},
    {"CommaListIsNoLValue", "(a, b) = 1;", "", "error: line 1:8: not a l-value in assigment\n"},
    {"PostIncrementGivesTheOldValue", "x = 5; echo x++, \" \", x, \" \", x--, \" \", x;", "5 6 6 5\n", ""},
    {"PreIncrementGivesTheNewValue", "x = 5; echo ++x, \" \", x, \" \", --x, \" \", x;", "6 6 5 5\n", ""},
    {"NewNameReadsAsZeroWithoutWarning", "echo fresh + 1;", "1\n", ""},
    {"IncrementOfNewNameWarnsOnce", "\n  n++;\nn++; echo n;",
     "warning: line 2: variable 'n' is undefined\n2\n", ""},
    {"WarningNamesTheElement", "k = 2; ++a[k];", "warning: line 1: variable 'a.2' is undefined\n", ""},
    {"IndexIsTruncatedTowardZero",
     "a[1.9] = 5; a[-0.5] = 6; a[-1] = 7; echo a[1], \" \", a[0], \" \", a[-1.2];", "5 6 7\n", ""},
    {"IndicesNest", "i = 3; j = 1; m[i][j] = 8; echo m[3][1.5], m[1][3];", "80\n", ""},
    {"HugeAndInvalidIndicesAreClamped",
     "a[1e300] = 1; a[-1e300] = 2; a[0 / 0] = 3; echo a[2147483647], a[-2147483648], a[0];", "123\n", ""},
    {"IndexMayBeACommaList", "a[1, 2] = 5; echo a[2];", "5\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Assignments, ScriptTable, testing::ValuesIn(kAssignments), CaseName());

// Trigonometry works in degrees by default. atan2(1, 0) and arg(0, 1) both give 90, so the two
// take their coordinates in opposite order. sqrt(-1) prints -nan, sign(-0.0) gives 0, and int
// truncates -2.7 to -2. The too-many error is reported at max's opening parenthesis. arg demands
// exactly one comma, a function needs parentheses, and a constant must not have them.
const ScriptCase kFunctions[] = {
    {"TrigonometryInDegrees", "echo sin(90), \" \", cos(180), \" \", tan(45) > 0.9999999, \" \", atan(1);",
     "1 -1 1 45\n", ""},
    {"AnglesOfAPoint", "echo atan2(1, 0), \" \", arg(0, 1), \" \", arg(-1, 0);", "90 90 180\n", ""},
    {"LogarithmsAndPowers", "echo ln(E), \" \", log(1), \" \", exp(0), \" \", sqrt(16), \" \", sqrt(-1);",
     "1 0 1 4 -nan\n", ""},
    {"AbsSignMaxMinInt",
     "echo abs(-3), sign(-2), sign(0), sign(-0.0), sign(5), \" \", max(2, 3), min(2, 3), \" \", int(-2.7), "
     "int(2.7);",
     "3-1001 32 -22\n", ""},
    {"Constants", "echo PI, \" \", E;", "3.14159265358979312 2.71828182845904509\n", ""},
    {"BooleanLiterals", "echo true, false, true + true;", "102\n", ""},
    {"TooFewArguments", "x = 1 + sin();", "", "error: line 1:12: too few arguments in function call\n"},
    {"TooManyArgumentsAfterReadingAll", "max(1, 2, y = 3); echo y;", "",
     "error: line 1:4: too many arguments in function call\n"},
    {"ArgHasFixedSyntax", "arg(1);", "", "error: line 1:6: expecting ',', found ')'\n"},
    {"FunctionNeedsParentheses", "x = sqrt 4;", "", "error: line 1:10: expecting '(', found '4'\n"},
    {"ConstantTakesNoParentheses", "x = PI();", "", "error: line 1:7: unexpected token: (\n"},
};
INSTANTIATE_TEST_SUITE_P(Functions, ScriptTable, testing::ValuesIn(kFunctions), CaseName());

// Hex literals, a lone full stop, & and << are all rejected as unexpected tokens. A missing final
// semicolon reports the end of file one column past the last character.
const ScriptCase kSyntax[] = {
    {"TwoOperandsSideBySide", "x y;", "", "error: line 1:3: unexpected token: y\n"},
    {"TwoNumbersSideBySide", "x = 1 2;", "", "error: line 1:7: unexpected token: 2\n"},
    {"HexNumberIsNoValue", "x = 0x1f;", "", "error: line 1:5: unexpected token: 1f\n"},
    {"LoneFullStopIsNoValue", "x = .;", "", "error: line 1:5: unexpected token: .\n"},
    {"BitOperatorsAreNotInTheLanguage", "x = 1 & 2;", "", "error: line 1:7: unexpected token: &\n"},
    {"ShiftIsNotInTheLanguage", "x = 1 << 2;", "", "error: line 1:7: unexpected token: <<\n"},
    {"MissingClosingParenthesis", "x = (1 + 2;", "", "error: line 1:11: expecting ')', found ';'\n"},
    {"MissingSemicolonAtTheEnd", "x = 1", "", "error: line 1:6: unexpected end of file\n"},
};
INSTANTIATE_TEST_SUITE_P(Syntax, ScriptTable, testing::ValuesIn(kSyntax), CaseName());

// Every name reached by executed code ends up as a Real variable, even one that is only read (a,
// d). b++ and e[2] += 1 both start from 0 and end at 1, and the element is stored as "e.2".
TEST(Variables, EveryExecutedReferenceLeavesARealVariable) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run("a; b++; c = d; e[2] += 1;");
    for (const char* name : {"a", "b", "c", "d", "e.2"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(r.variables.count(name), 1u);
        EXPECT_EQ(r.variables.at(name).type, Var::Real);
    }
    EXPECT_EQ(r.variables.at("b").value, 1);
    EXPECT_EQ(r.variables.at("e.2").value, 1);
}

TEST(Variables, NamesAreCaseSensitive) {
    ScriptHarness harness;
    EXPECT_EQ(harness.Run("x = 1; X = 2; echo x, X;").out, "12\n");
}

// With radians on, sin(PI / 2) is 1, and atan(1) * 4 and arg(0, 1) * 2 both give π.
TEST(Angles, RadiansFollowTheEngineFlag) {
    ScriptHarness harness;
    harness.engine.radians = 1;
    EXPECT_EQ(harness.Run("echo sin(PI / 2), \" \", atan(1) * 4, \" \", arg(0, 1) * 2;").out,
              "1 3.14159265358979312 3.14159265358979312\n");
}

// rnd(n) gives n times the stream's current Value, then advances it with Next. A copy stepped the
// same way predicts both results and the final seed.
TEST(Rnd, DrawsFromTheBuildContextStream) {
    ScriptHarness harness;
    harness.context.rndSeed = MulCongruential40{100, 200, 300};
    MulCongruential40 expected = harness.context.rndSeed;
    const double first = 10 * expected.Value();
    expected.Next();
    const double second = 10 * expected.Value();
    expected.Next();

    const ParseOutcome r = harness.Run("a = rnd(10); b = rnd(10);");
    EXPECT_EQ(r.variables.at("a").value, first);
    EXPECT_EQ(r.variables.at("b").value, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(harness.context.rndSeed, expected);
}

// None of these rnd calls runs: one is in an untaken branch, two are short-circuited, and one is
// the unchosen side of ?:.
TEST(Rnd, DoesNotMoveTheStreamWhereNothingRuns) {
    ScriptHarness harness;
    const MulCongruential40 before = harness.context.rndSeed;
    const ParseOutcome r =
        harness.Run("if (0) a = rnd(1); b = 1 || rnd(1); c = 0 && rnd(1); d = 1 ? 2 : rnd(1);");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(harness.context.rndSeed, before);
}

// The skipped x++ and x = 5 leave x at 1, and q is never even created, so skipped operands are not
// looked up.
TEST(ShortCircuit, SkippedOperandsChangeNothing) {
    ScriptHarness harness;
    const ParseOutcome r =
        harness.Run("x = 1; y = 0 && x++; z = 1 || x++; w = 0 ? x = 5 : 6; v = 1 ? 7 : q++;");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.variables.at("x").value, 1);
    EXPECT_EQ(r.variables.at("w").value, 6);
    EXPECT_EQ(r.variables.at("v").value, 7);
    EXPECT_EQ(r.variables.count("q"), 0u);
}

} // namespace
