#ifndef QV_SCRIPT_SCRIPT_VALUES_H
#define QV_SCRIPT_SCRIPT_VALUES_H

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between script values (doubles), token texts and names. They never fail: scripts
// are outside input, so every text and every double has a defined result.

// A value is true when it is neither 0 nor NaN.
inline bool IsTrue(double v) {
    return v != 0 && v == v;
}

// Truncation toward zero, clamped to the 32-bit range; NaN gives 0.
std::int32_t ClampToInt32(double v);

// The decimal text of a number token, read as the C library reads it in the "C" locale, whatever
// locale the program runs in: 1e999 is infinity, 1e-999 is 0.
double ParseNumber(const std::string& text);

// The digits of an integer token, limited to 2147483647.
std::int32_t ParseInteger(std::string_view digits);

// Appends ".n" for the index value of an element name such as a[i] (a.3), n being the index
// truncated toward zero.
void AppendIndex(std::string& name, double index);

// The general notation with `digits` significant digits, as printf's %.*g writes it in the "C"
// locale. Returns the length written into `out`, which must hold 32 bytes.
int FormatNumber(char* out, double v, int digits);

#endif
