/*
 * Checks the script's randomize and randState statements and SeedFromValue, which turns any double
 * into a MulCongruential40 state of three limbs. The tests cover the echoed text, which state each
 * statement changes, that the low limb is always odd, and that distinct integers give distinct
 * states.
 */
#include "tests/script/parse_support.h"

#include "script/random_seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

// A tuple lets states be compared and stored in a std::set.
std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> Limbs(const MulCongruential40& s) {
    return {s.high, s.mid, s.low};
}

TEST(Randomize, KeepsTheFractionInAnOddState) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run("randomize(0.25);");
    EXPECT_EQ(r.out, "randomize(0.25)\n");
    // 0.25 fills only the high limb; the low limb's 1 is what keeps the state odd.
    EXPECT_EQ(Limbs(harness.context.rndSeed), std::make_tuple(1024u, 0u, 1u));
}

TEST(Randomize, EchoesTheSeedWithFourteenDigitsAsWritten) {
    ScriptHarness harness;
    EXPECT_EQ(harness.Run("randomize(PI); randState(1 / 3); randomize(-2);").out,
              "randomize(3.1415926535898)\nrandState(0.33333333333333)\nrandomize(-2)\n");
}

TEST(Randomize, IntegerSeedsGiveWorkingDistinctStreams) {
    ScriptHarness harness;
    const ParseOutcome r = harness.Run(
        "randomize(1); a = rnd(1); b = rnd(1); randomize(2); c = rnd(1); randomize(1); d = rnd(1);");
    const double a = r.variables.at("a").value;
    EXPECT_NE(a, 0);
    EXPECT_NE(r.variables.at("b").value, 0);
    EXPECT_NE(a, r.variables.at("b").value);
    EXPECT_NE(a, r.variables.at("c").value);
    EXPECT_EQ(a, r.variables.at("d").value);
}

TEST(Randomize, MakesTheStreamIndependentOfTheStartingState) {
    ScriptHarness first;
    ScriptHarness second;
    second.context.rndSeed = MulCongruential40{1, 2, 3};
    const char* script = "randomize(0.5); echo rnd(100);";
    // randomize replaces the whole state, so harnesses with different starting seeds give the same
    // rnd output.
    EXPECT_EQ(first.Run(script).out, second.Run(script).out);
}

TEST(RandState, SeedsTheEngineAndNotTheScriptStream) {
    ScriptHarness harness;
    const MulCongruential40 before = harness.context.rndSeed;
    const ParseOutcome r = harness.Run("randState(0);");
    EXPECT_EQ(r.out, "randState(0)\n");
    EXPECT_EQ(harness.context.rndSeed, before);
    EXPECT_EQ(harness.engine.seed, SeedFromValue(0));
    EXPECT_EQ(harness.engine.seed.low & 1, 1u);
}

TEST(RandomStatements, TakeExactlyOneArgument) {
    ScriptHarness harness;
    EXPECT_EQ(harness.Run("randomize();").error, "error: line 1:10: too few arguments in function call\n");
    EXPECT_EQ(harness.Run("randState(1, 2);").error,
              "error: line 1:10: too many arguments in function call\n");
}

TEST(SeedFromValue, GivesBackAFractionToWithinOneStep) {
    for (double x : {0.0000001, 0.1, 0.25, 0.5, 0.31415926535828476, 0.9999999999}) {
        SCOPED_TRACE(x);
        const MulCongruential40 s = SeedFromValue(x);
        // Value() reads the state back as a fraction; it must stay within one step, 2^-40, of the
        // input.
        EXPECT_NEAR(s.Value(), x, 0x1p-40);
        EXPECT_EQ(s.low & 1, 1u);
    }
}

TEST(SeedFromValue, KeepsOnlyTheFractionOfAFractionalSeed) {
    // Only the fraction counts, taken toward minus infinity: -0.25 gives the same state as 0.75.
    EXPECT_EQ(SeedFromValue(1.5), SeedFromValue(0.5));
    EXPECT_EQ(SeedFromValue(-0.25), SeedFromValue(0.75));
}

TEST(SeedFromValue, GivesEveryIntegerItsOwnOddState) {
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> states;
    // The 4001 integers from -2000 to 2000 must give 4001 distinct states, each odd and with a
    // high limb under 4096.
    for (int n = -2000; n <= 2000; ++n) {
        const MulCongruential40 s = SeedFromValue(n);
        ASSERT_EQ(s.low & 1, 1u) << n;
        ASSERT_LT(s.high, 4096u);
        states.insert(Limbs(s));
    }
    EXPECT_EQ(states.size(), 4001u);
}

TEST(SeedFromValue, AcceptsEveryDouble) {
    const MulCongruential40 zero = SeedFromValue(0);
    // NaN and both infinities fall back to the state of 0.
    EXPECT_EQ(SeedFromValue(NAN), zero);
    EXPECT_EQ(SeedFromValue(INFINITY), zero);
    EXPECT_EQ(SeedFromValue(-INFINITY), zero);
    for (double x : {1e300, -1e300, 1e18, -1e-300, 4503599627370497.0}) {
        const MulCongruential40 s = SeedFromValue(x);
        EXPECT_EQ(s.low & 1, 1u) << x;
        EXPECT_LT(s.high, 4096u) << x;
    }
}

// An odd state never reaches 0, so no seed ends in a stream of zeros.
TEST(SeedFromValue, StreamsDoNotCollapse) {
    // 100 steps from each seed must give 100 distinct values.
    for (double x : {0.0, 1.0, 0.5, 1024.0, 0x1p-12}) {
        MulCongruential40 s = SeedFromValue(x);
        std::set<double> values;
        for (int i = 0; i < 100; ++i, s.Next())
            values.insert(s.Value());
        EXPECT_EQ(values.size(), 100u) << x;
    }
}

} // namespace
