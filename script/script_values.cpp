/*
 * Converts script doubles to clamped 32-bit integers and index suffixes, and reads and writes
 * number texts in the "C" locale whatever locale the program runs in.
 */
#include "script/script_values.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

std::int32_t ClampToInt32(double v) {
    // v == v is false only for NaN.
    if (!(v == v))
        return 0;
    // Compared as doubles before the cast, because casting an out-of-range double to int32 is
    // undefined; 3e9 gives the maximum.
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

double ParseNumber(const std::string& text) {
    // Decimal points must not depend on the user's locale, which the desktop shell adopts.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

std::int32_t ParseInteger(std::string_view digits) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t n = 0;
    for (char c : digits) {
        // Reading stops at the first non-digit, so an empty text gives 0.
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        // Checked after every digit, so n never overflows: "9999999999" reaches 9999999999 at its
        // tenth digit and returns 2147483647.
        if (n >= kMax)
            return static_cast<std::int32_t>(kMax);
    }
    return static_cast<std::int32_t>(n);
}

void AppendIndex(std::string& name, double index) {
    // The longest int32 text, "-2147483648", is 11 bytes.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, ClampToInt32(index)).ptr;
    name += '.';
    name.append(digits, end);
}

int FormatNumber(char* out, double v, int digits) {
    return static_cast<int>(std::to_chars(out, out + 32, v, std::chars_format::general, digits).ptr - out);
}
