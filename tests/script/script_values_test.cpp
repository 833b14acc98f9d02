/*
 * Checks the script's number helpers: whether a double counts as true, truncating to a clamped
 * 32-bit int, building indexed names, reading integer and decimal text, and writing numbers back
 * out. The locale fixture switches LC_NUMERIC to a comma-decimal locale from QV_LOCALE_DIR. It
 * restores both the locale and LOCPATH afterwards. Reading, writing and a whole script run are
 * thereby shown to keep the decimal point under a user's locale.
 */
#include "script/script_values.h"

#include "tests/script/parse_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Only zero of either sign and NaN are false; even the tiniest negative value and infinity count
// as true.
TEST(IsTrue, NeitherZeroNorNaN) {
    EXPECT_TRUE(IsTrue(1));
    EXPECT_TRUE(IsTrue(-1e-300));
    EXPECT_TRUE(IsTrue(INFINITY));
    EXPECT_FALSE(IsTrue(0));
    EXPECT_FALSE(IsTrue(-0.0));
    EXPECT_FALSE(IsTrue(NAN));
}

// Values are cut toward zero before clamping, so -0.5 gives 0 and 2147483647.9 stays at the
// maximum; NaN maps to 0. The minimum is written as -2147483647 - 1 because 2147483648 does not
// fit in an int literal.
TEST(ClampToInt32, TruncatesAndClamps) {
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {{2.7, 2},
                 {-2.7, -2},
                 {-0.5, 0},
                 {2147483647.9, 2147483647},
                 {1e300, 2147483647},
                 {INFINITY, 2147483647},
                 {-2147483648.5, -2147483647 - 1},
                 {-INFINITY, -2147483647 - 1},
                 {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampToInt32(c.in), c.out) << c.in;
}

// Each call appends a dot and the clamped index: 3.9 gives ".3", -1 gives ".-1" and 1e99 saturates
// to ".2147483647".
TEST(AppendIndex, WritesTheTruncatedIndexInDecimal) {
    std::string name = "a";
    AppendIndex(name, 3.9);
    AppendIndex(name, -1);
    AppendIndex(name, 1e99);
    EXPECT_EQ(name, "a.3.-1.2147483647");
}

// Leading zeros are skipped, and values at or past 2147483647 stay there even after 5000 digits,
// so the result does not wrap around.
TEST(ParseInteger, StopsAtTheLargestInt) {
    EXPECT_EQ(ParseInteger("0"), 0);
    EXPECT_EQ(ParseInteger("0042"), 42);
    EXPECT_EQ(ParseInteger("2147483646"), 2147483646);
    EXPECT_EQ(ParseInteger("2147483648"), 2147483647);
    EXPECT_EQ(ParseInteger(std::string(5000, '9')), 2147483647);
}

// Digits on only one side of the dot and an upper-case exponent are accepted; overflow reads as
// infinity and underflow as 0, and 400 digits without an exponent also give infinity.
TEST(ParseNumber, ReadsTheWrittenForms) {
    EXPECT_EQ(ParseNumber("1."), 1);
    EXPECT_EQ(ParseNumber(".25"), 0.25);
    EXPECT_EQ(ParseNumber("2.5E-1"), 0.25);
    EXPECT_EQ(ParseNumber("1e999"), INFINITY);
    EXPECT_EQ(ParseNumber("1e-999"), 0);
    EXPECT_EQ(ParseNumber(std::string(400, '9')), INFINITY);
}

// Both locales write a decimal comma; scripts must read and write a point under either. The build
// compiles them into QV_LOCALE_DIR, so no system-wide locale is needed.
class UnderUserLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The name is copied into a string because the pointer setlocale returns may be
        // overwritten by a later call.
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        const char* path = std::getenv("LOCPATH");
        if (path)
            savedPath_ = path;
        // Kept apart from the text so TearDown can unset LOCPATH when it was absent, instead of
        // leaving it set but empty.
        hadPath_ = path != nullptr;
        setenv("LOCPATH", QV_LOCALE_DIR, 1);
        // Without the locale the remaining checks would prove nothing, so the test stops here and
        // names the directory searched.
        ASSERT_NE(std::setlocale(LC_NUMERIC, GetParam()), nullptr) << GetParam() << " not in " QV_LOCALE_DIR;
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadPath_)
            setenv("LOCPATH", savedPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }

private:
    std::string saved_;
    std::string savedPath_;
    bool hadPath_ = false;
};

TEST_P(UnderUserLocale, NumbersKeepTheDecimalPoint) {
    // Confirms the locale is active, so the points checked below do not just come from the C
    // locale.
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    EXPECT_EQ(ParseNumber("1.5"), 1.5);
    char text[32];
    const int length = FormatNumber(text, 0.5, 18);
    EXPECT_EQ(std::string(text, length), "0.5");

    ScriptHarness harness;
    const ParseOutcome r = harness.Run("x = 1.25 * 2; echo x, \" \", 0.75, \" \", 1e-3;");
    EXPECT_EQ(r.error, "");
    // At 18 significant digits 1e-3 shows its binary error, while 2.5 and 0.75 are exact and print
    // short.
    EXPECT_EQ(r.out, "2.5 0.75 0.00100000000000000002\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderUserLocale, testing::Values("de_DE.UTF-8", "ru_RU.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names take the language prefix, "de" or "ru".
                             return std::string(info.param).substr(0, 2);
                         });

// The output follows printf's %g with digits as the precision. An exponent below -4, or at least
// the precision, switches to e-notation, so 1e20 at 18 digits does and 123456789012345678
// (exponent 17) stays fixed. Trailing zeros are dropped and -0 keeps its sign. The longest case,
// the most negative double, needs 25 characters of the 32-byte buffer.
TEST(FormatNumber, WritesLikePercentG) {
    const struct {
        double v;
        int digits;
        const char* text;
    } cases[] = {{1, 18, "1"},
                 {0.1, 18, "0.100000000000000006"},
                 {1e20, 18, "1e+20"},
                 {123456789012345678.0, 18, "123456789012345680"},
                 {1e-5, 18, "1.00000000000000008e-05"},
                 {3.141592653589793, 14, "3.1415926535898"},
                 {-0.0, 18, "-0"},
                 {NAN, 18, "nan"},
                 {-INFINITY, 18, "-inf"},
                 {-1.7976931348623157e308, 18, "-1.79769313486231571e+308"}};
    for (const auto& c : cases) {
        char text[32];
        const int length = FormatNumber(text, c.v, c.digits);
        EXPECT_EQ(std::string(text, length), c.text) << c.v;
    }
}

} // namespace
