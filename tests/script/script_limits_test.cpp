/*
 * Tests how a run ends early or fails when a script grows without bound. The engine's stop flag is
 * set while the script writes, from another thread, or before the run starts. Deep nesting and
 * overlong loops end with fixed errors. ScriptHarness runs each script and returns its error,
 * output and variables. Its prepare hook lowers a parser limit before the run, so the tests stay
 * small.
 */
#include "tests/script/parse_support.h"

#include "script/FractalParser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

namespace {

using testing::MatchesRegex;

// The output stream of a run that asks the engine to stop once the script writes `trigger`, as a
// user pressing Stop while watching the log would.
class StopWhenWritten : public std::streambuf {
public:
    StopWhenWritten(Corvex& engine, std::string trigger) : engine_(engine), trigger_(std::move(trigger)) {}
    std::string text;

protected:
    // No put area is ever set, so each written character arrives here one at a time. The flag is
    // raised as soon as the text so far contains the trigger. Returning 0 rather than eof lets
    // every write succeed.
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            text += static_cast<char>(c);
            if (text.find(trigger_) != std::string::npos)
                engine_.stop = 1;
        }
        return 0;
    }

private:
    Corvex& engine_;
    std::string trigger_;
};

std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Substitutions A0 .. A<levels>, each body twice the one before: A<levels> expands to
// 2^levels copies of `body`.
std::string DoublingSubstitutions(const std::string& body, int levels) {
    // For body "1," and 2 levels: A0 := 1,; A1 := A0 A0; A2 := A1 A1; so A2 stands for four
    // copies.
    std::string text = "A0 := " + body + ";\n";
    for (int i = 1; i <= levels; ++i)
        text +=
            "A" + std::to_string(i) + " := A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + ";\n";
    return text;
}

TEST(StopFlag, EndsAnEndlessLoopAndSkipsTheRest) {
    ScriptHarness harness;
    StopWhenWritten out(harness.engine, "stop");
    // The stop takes effect right after the echo at i == 100. So "x = i" does not run in that pass
    // and x stays 99. The rest of the script is skipped, and a stop is not an error.
    const ParseOutcome r = harness.RunInto("i = 0;\n"
                                           "while (1) {\n"
                                           "    i++;\n"
                                           "    if (i == 100) echo \"stop\";\n"
                                           "    x = i;\n"
                                           "}\n"
                                           "echo \"after\";\n"
                                           "y = 1;\n",
                                           &out);
    EXPECT_EQ(out.text, "stop\n");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.variables.at("i").value, 100);
    EXPECT_EQ(r.variables.at("x").value, 99);
    EXPECT_EQ(r.variables.count("y"), 0u);
}

TEST(StopFlag, EndsEveryKindOfLoop) {
    // The nested for loops have bounds of 1e300, so only the stop can end them. Every loop must
    // end at n == 50, and the trailing n = -1 must not run.
    for (const char* loop :
         {"for (i = 0; 1; i++) { n++; if (n == 50) echo \"stop\"; }",
          "do { n++; if (n == 50) echo \"stop\"; } while (1);",
          "for (i = 0; i < 1e300; i++) for (j = 0; j < 1e300; j++) { n++; if (n == 50) echo \"stop\"; }"}) {
        SCOPED_TRACE(loop);
        ScriptHarness harness;
        StopWhenWritten out(harness.engine, "stop");
        const ParseOutcome r = harness.RunInto(std::string("n = 0; ") + loop + " n = -1;", &out);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.variables.at("n").value, 50);
    }
}

TEST(StopFlag, SetFromAnotherThreadEndsTheRun) {
    // Tells the waiting thread when the script has started writing.
    class Signal : public std::streambuf {
    public:
        std::mutex mutex;
        std::condition_variable written;
        bool any = false;

    protected:
        // any is set under the lock, so the waiting thread's predicate sees it. Returning c counts
        // the write as done.
        int overflow(int c) override {
            std::lock_guard lock(mutex);
            any = true;
            written.notify_all();
            return c;
        }
    } out;

    ScriptHarness harness;
    ParseOutcome r;
    // The while loop never ends by itself. The main thread waits for the first echoed character,
    // sets stop and joins the worker.
    std::thread worker([&] { r = harness.RunInto("while (true) echo \"tick\";\necho \"never\";", &out); });
    {
        std::unique_lock lock(out.mutex);
        out.written.wait(lock, [&] { return out.any; });
    }
    harness.engine.stop = 1;
    worker.join();
    EXPECT_EQ(r.error, "");
}

TEST(StopFlag, SetBeforeTheRunOnlyReadsTheScript) {
    ScriptHarness harness;
    // With stop already set, no statement runs: there is no output and no variable. The syntax is
    // still read, so the second script reports the stray 'y' at column 11.
    harness.engine.stop = 1;
    ParseOutcome r = harness.Run("echo 1; x = 2; while (1) y++; randomize(3);");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.variables.empty());

    r = harness.Run("echo 1; x y;");
    EXPECT_EQ(r.error, "error: line 1:11: unexpected token: y\n");
}

TEST(StopFlag, CutsOffAnEndlessExpansionAfterAStop) {
    ScriptHarness harness;
    // A60 stands for 2^60 copies of "1,". After the stop, the parser reads at most 5000 more
    // tokens before it gives up with "canceled by user".
    harness.prepare = [](FractalParser& parser) { parser.maxTokensAfterStop = 5000; };
    StopWhenWritten out(harness.engine, "stop");
    const ParseOutcome r =
        harness.RunInto(DoublingSubstitutions("1,", 60) + "echo \"stop\";\necho A60;\ncamera;", &out);
    EXPECT_EQ(out.text, "stop\n");
    EXPECT_THAT(r.error, MatchesRegex("error: line 1:[0-9]+: canceled by user\n"));
}

struct DeepScript {
    const char* name;
    std::string script;
};

// Named by a label: the scripts themselves are 100000 levels deep.
void PrintTo(const DeepScript& c, std::ostream* out) {
    *out << c.name;
}

class TooDeep : public testing::TestWithParam<DeepScript> {};

TEST_P(TooDeep, EndsWithAnError) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run(GetParam().script);
    EXPECT_THAT(r.error, MatchesRegex("error: line 1:[0-9]+: nesting too deep\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TooDeep,
    testing::Values(DeepScript{"Parentheses", "x = " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + ";"},
                    DeepScript{"UnaryMinus", "x = " + Repeat("- ", 100000) + "1;"},
                    DeepScript{"Blocks", Repeat("{", 100000)},
                    DeepScript{"IfStatements", Repeat("if (1) ", 100000) + "x = 1;"},
                    DeepScript{"ForLoops", Repeat("for (i = 0; i < 1; i++) ", 100000) + ";"},
                    DeepScript{"Assignments", Repeat("a = ", 100000) + "1;"},
                    DeepScript{"Conditionals", Repeat("1 ? 1 : ", 100000) + "1;"},
                    DeepScript{"Subscripts", "a" + Repeat("[a", 100000) + Repeat("]", 100000) + ";"},
                    DeepScript{"FunctionCalls",
                               "x = " + Repeat("sqrt(", 100000) + "1" + Repeat(")", 100000) + ";"}),
    CaseName());

TEST(Nesting, BelowTheLimitRuns) {
    ScriptHarness harness;
    // 150 levels of each kind stay below the limit. The 150 minus signs on x are an even count, so
    // x is 1.
    const ParseOutcome r = harness.Run("x = " + Repeat("-(", 150) + "1" + Repeat(")", 150) + ";\n" +
                                       Repeat("{ if (1) ", 150) + "y = 2;" + Repeat("}", 150));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.variables.at("x").value, 1);
    EXPECT_EQ(r.variables.at("y").value, 2);
}

TEST(LongInput, NamesAndStringsOfAnyLength) {
    ScriptHarness harness;
    const std::string name(1 << 16, 'n');
    const std::string text(1 << 20, 's');
    // The name is 65536 characters and the string 2^20. echo writes the string, then 3, then a
    // newline, so the output is 2^20 + 2 characters. name[5] is stored as the variable name +
    // ".5".
    const ParseOutcome r =
        harness.Run(name + " = 3; " + name + "[5] = 1; echo \"" + text + "\", " + name + ";");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out.size(), (std::size_t{1} << 20) + 2);
    EXPECT_EQ(r.variables.at(name).value, 3);
    EXPECT_EQ(r.variables.count(name + ".5"), 1u);
}

TEST(LongInput, LoopOverTooManyTokensEndsWithAnError) {
    ScriptHarness harness;
    harness.prepare = [](FractalParser& parser) { parser.maxReplayTokens = 5000; };
    // With a 5000-token replay limit, A12 stands for 4096 copies of "1 +", over 8192 tokens. The
    // loop body is too long to repeat, so the run ends before any echo.
    const ParseOutcome r =
        harness.Run(DoublingSubstitutions("1 +", 12) + "for (i = 0; i < 2; i++) x = A12 1;\necho \"never\";");
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.error, MatchesRegex("error: line 1:[0-9]+: loop too long\n"));
}

// Tokens read outside loops are dropped, so a loop after a long text stays within the limit.
TEST(LongInput, TokensBeforeALoopDoNotCount) {
    ScriptHarness harness;
    harness.prepare = [](FractalParser& parser) { parser.maxReplayTokens = 5000; };
    // A14 runs x++ 16384 times outside any loop, and the for loop adds 3 more, so x is 16387.
    // Those 16384 copies are far over 5000 tokens.
    const ParseOutcome r =
        harness.Run(DoublingSubstitutions("x++,", 14) + "A14 0; for (i = 0; i < 3; i++) x++;");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.variables.at("x").value, 16387);
}

} // namespace
