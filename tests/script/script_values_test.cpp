#include "script/script_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

TEST(IsTrue, NeitherZeroNorNaN) {
    EXPECT_TRUE(IsTrue(1));
    EXPECT_TRUE(IsTrue(-1e-300));
    EXPECT_TRUE(IsTrue(INFINITY));
    EXPECT_FALSE(IsTrue(0));
    EXPECT_FALSE(IsTrue(-0.0));
    EXPECT_FALSE(IsTrue(NAN));
}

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

TEST(AppendIndex, WritesTheTruncatedIndexInDecimal) {
    std::string name = "a";
    AppendIndex(name, 3.9);
    AppendIndex(name, -1);
    AppendIndex(name, 1e99);
    EXPECT_EQ(name, "a.3.-1.2147483647");
}

TEST(ParseInteger, StopsAtTheLargestInt) {
    EXPECT_EQ(ParseInteger("0"), 0);
    EXPECT_EQ(ParseInteger("0042"), 42);
    EXPECT_EQ(ParseInteger("2147483646"), 2147483646);
    EXPECT_EQ(ParseInteger("2147483648"), 2147483647);
    EXPECT_EQ(ParseInteger(std::string(5000, '9')), 2147483647);
}

TEST(ParseNumber, ReadsTheWrittenForms) {
    EXPECT_EQ(ParseNumber("1."), 1);
    EXPECT_EQ(ParseNumber(".25"), 0.25);
    EXPECT_EQ(ParseNumber("2.5E-1"), 0.25);
    EXPECT_EQ(ParseNumber("1e999"), INFINITY);
    EXPECT_EQ(ParseNumber("1e-999"), 0);
    EXPECT_EQ(ParseNumber(std::string(400, '9')), INFINITY);
}

TEST(ParseNumber, IgnoresTheUsersDecimalSeparator) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    const double v = ParseNumber("1.5");
    char text[32];
    const int length = FormatNumber(text, 0.5, 18);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(std::string(text, length), "0.5");
}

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
