/*
 * Turns the number given to a seeding statement into a 40-bit generator state. A fractional part
 * is kept as its top 40 bits, a whole number is scrambled, and the odd result is split into the
 * generator's three parts.
 */
#include "script/random_seed.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint64_t kMask39 = (std::uint64_t{1} << 39) - 1;
constexpr std::uint64_t kMask40 = (std::uint64_t{1} << 40) - 1;

// A bijection on 39 bits (odd multipliers and an xorshift), so neighbouring integers get unrelated
// states and no two integers below 2^38 in size share one.
std::uint64_t ScrambleInteger(std::int64_t n) {
    std::uint64_t v = static_cast<std::uint64_t>(n) & kMask39;
    v = (v * 0x5DEECE66Dull) & kMask39;
    v ^= v >> 17;
    v = (v * 0x2545F4914Full) & kMask39;
    v ^= v >> 19;
    // The shift frees bit 0, which SeedFromValue then sets.
    return v << 1;
}

std::int64_t ClampToInt64(double whole) {
    // Converting a double outside the int64 range would be undefined, so both ends are clamped
    // first.
    if (whole >= 9.2e18)
        return INT64_MAX;
    if (whole <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(whole);
}

} // namespace

MulCongruential40 SeedFromValue(double x) {
    if (!std::isfinite(x))
        x = 0;
    const double whole = std::floor(x);
    const double fraction = x - whole;
    std::uint64_t bits;
    // For example, 2.5 has the fraction 0.5, which gives bit 39 alone; the number is then made
    // odd.
    if (fraction > 0 && fraction < 1)
        bits = static_cast<std::uint64_t>(std::ldexp(fraction, 40)) & kMask40;
    else
        bits = ScrambleInteger(ClampToInt64(whole));
    bits |= 1;

    MulCongruential40 state;
    // The low and mid parts take 14 bits each from the bottom, and high takes the top 12 bits.
    state.low = static_cast<std::uint32_t>(bits & 0x3FFF);
    state.mid = static_cast<std::uint32_t>((bits >> 14) & 0x3FFF);
    state.high = static_cast<std::uint32_t>(bits >> 28);
    return state;
}
