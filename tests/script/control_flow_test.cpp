/*
 * Table-driven tests of echo, if/else, the three loop forms and whole-script edge cases. Each row
 * gives a name, the script, the expected standard output and the expected error text, and the
 * shared ScriptTable suite runs it. The rows show that untaken branches are still read in full but
 * never executed, and that output written before a runtime error is kept. Errors carry
 * line:column, while warnings carry only a line.
 */
#include "tests/script/parse_support.h"

#include <gtest/gtest.h>

namespace {

const ScriptCase kEcho[] = {
    {"NumbersWithEighteenDigits", "echo 1, \" \", 0.1, \" \", 1e20, \" \", 1 / 3, \" \", -0.0;",
     "1 0.100000000000000006 1e+20 0.333333333333333315 -0\n", ""},
    {"StringsAndValuesRunTogether", "echo \"x=\", 2, \"y=\" 3;", "x=2y=3\n", ""},
    {"QuotedStringsKeepEscapes", "echo 'it\\'s', \" \\\"q\\\"\";", "it\\'s \\\"q\\\"\n", ""},
    {"CommasAndStringsMayRepeat", "echo , \"a\" \"b\" , , 1 \"c\";", "ab1c\n", ""},
    {"NoItemsWritesAnEmptyLine", "echo;", "\n", ""},
    {"TwoValuesNeedASeparator", "echo 1 2;", "", "error: line 1:8: unexpected token: 2\n"},
    {"UnfinishedEchoWritesNothing", "echo \"a\", x y;", "", "error: line 1:13: unexpected token: y\n"},
};
INSTANTIATE_TEST_SUITE_P(Echo, ScriptTable, testing::ValuesIn(kEcho), CaseName());

// A NaN condition counts as false, and else binds to the nearest if. An untaken branch has no
// effects: no output, no increments, no variables set. It is still parsed, so syntax and
// argument-count errors are reported there, while an invalid assignment target is not. The last
// row shows reading continues past the skipped block, reaching the error at 4:4.
const ScriptCase kBranches[] = {
    {"IfRunsTheTakenBranchOnly", "if (1) echo \"then\"; else echo \"else\"; if (0) echo 1; else echo 2;",
     "then\n2\n", ""},
    {"NaNConditionIsFalse", "if (0 / 0) echo 1; else echo 2;", "2\n", ""},
    {"ElseBindsToTheNearestIf", "if (1) if (0) a = 1; else a = 2; echo a;", "2\n", ""},
    {"BlocksGroupStatements", "if (1) { echo 1; echo 2; } { ; } ;", "1\n2\n", ""},
    {"ElseWithoutAStatement", "if (1) x = 1; else", "", "error: line 1:15: expecting EOF, found 'else'\n"},
    {"ElseAlone", "else x = 1;", "", "error: line 1:1: unexpected token: else\n"},
    {"UntakenBranchHasNoEffects", "if (0) { echo 1; n++; x = 5; randomize(1); } echo x;", "0\n", ""},
    {"UntakenBranchSkipsSemanticErrors", "if (0) { x + 1 = 2; } else { y = 1; } echo y;", "1\n", ""},
    {"UntakenBranchStillChecksArgumentCounts", "if (0) x = max(1);", "",
     "error: line 1:15: too few arguments in function call\n"},
    {"UntakenBranchStillChecksSyntax", "if (0) { x = 1 +; }", "", "error: line 1:17: unexpected token: ;\n"},
    {"ScriptOfOnlyAnUntakenBranchIsReadWhole", "if (0) {\n echo 1;\n}\n x y", "",
     "error: line 4:4: unexpected token: y\n"},
};
INSTANTIATE_TEST_SUITE_P(Branches, ScriptTable, testing::ValuesIn(kBranches), CaseName());

const ScriptCase kLoops[] = {
    {"ForCountsAndLeavesTheCounter", "for (i = 0; i < 3; i++) echo i; echo \"i=\", i;", "0\n1\n2\ni=3\n", ""},
    {"ForWithFalseConditionRunsOnlyInit", "for (i = 7; i < 3; j++) echo i; echo i, j;", "70\n", ""},
    {"ForBodyDefinesVariables", "for (i = 0; i < 4; i++) { a[i] = i * i; s += a[i]; } echo s, \" \", a[3];",
     "14 9\n", ""},
    {"ForPartsMustAllBeWritten", "for (;;) ;", "", "error: line 1:6: unexpected token: ;\n"},
    {"WhileRepeatsWhileTrue", "n = 3; while (n) { echo n; n--; }", "3\n2\n1\n", ""},
    {"WhileWithFalseConditionRunsNothing", "while (0) { echo 1; x++; } echo x;", "0\n", ""},
    {"DoRunsTheBlockAtLeastOnce", "i = 5; do { i++; } while (i < 3); echo i;", "6\n", ""},
    {"DoRepeatsUntilFalse", "i = 0; do { echo i; i += 2; } while (i < 5);", "0\n2\n4\n", ""},
    {"DoNeedsABlock", "do x = 1; while (0);", "", "error: line 1:4: expecting '{', found 'x'\n"},
    {"NaNConditionEndsLoops",
     "for (i = 0; i < 0 / 0; i++) echo 1; while (0 / 0) echo 2; do { echo 3; } while (0 / 0);", "3\n", ""},
    {"NestedLoops",
     "for (i = 0; i < 3; i++) { for (j = 0; j < i; j++) { echo i, \",\", j; } k = 0; while (k < 1) k++; }",
     "1,0\n2,0\n2,1\n", ""},
    {"LoopsInsideDoAndWhile",
     "n = 0; do { w = 0; while (w < 2) { for (f = 0; f < 2; f++) n++; w++; } } while (n < 8); echo n;", "8\n",
     ""},
    {"LoopInUntakenBranchRunsNothing", "if (0) for (i = 0; i < 1e18; i++) echo i; echo \"done\";", "done\n",
     ""},
    {"ErrorInALaterIterationKeepsEarlierOutput", "for (i = 0; i < 3; i++) { echo i; if (i == 1) x + 1 = 2; }",
     "0\n1\n", "error: line 1:53: not a l-value in assigment\n"},
    {"LoopBodyWarningsKeepTheirLine", "for (i = 0; i < 2; i++) {\n  if (i == 1) fresh++;\n}",
     "warning: line 2: variable 'fresh' is undefined\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Loops, ScriptTable, testing::ValuesIn(kLoops), CaseName());

// Empty text or text of only comments is refused with "Empty source file!" at 0:0, while a script
// of only semicolons is a valid empty program. A := substitution is expanded before parsing, so N
// reads as 3. Each tab counts as one column: after two tabs x is at column 3 and y at column 5.
const ScriptCase kScripts[] = {
    {"EmptyText", "", "", "error: line 0:0: Empty source file!\n"},
    {"OnlyComments", "// nothing\n/* here */\n", "", "error: line 0:0: Empty source file!\n"},
    {"OnlySemicolons", ";;;", "", ""},
    {"ScriptStartingWithAClosingBrace", "}", "", "error: line 1:1: unexpected token: }\n"},
    {"UnclosedBlock", "{ x = 1;", "", "error: line 1:9: expecting '}', found ''\n"},
    {"MapKeywordStartsNoStatement", "scale(2);", "", "error: line 1:1: unexpected token: scale\n"},
    {"SubstitutionsAreExpandedBeforeParsing", "N := 3;\nfor (i = 0; i < N; i++) echo i * N;", "0\n3\n6\n",
     ""},
    {"PositionsCountTabsAsOneColumn", "\t\tx y;", "", "error: line 1:5: unexpected token: y\n"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTable, testing::ValuesIn(kScripts), CaseName());

} // namespace
