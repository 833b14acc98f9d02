/*
 * Steps and multiplies the 40-bit generator with 32-bit arithmetic on its limbs: each product of
 * two limbs stays below 2^28, and carries pass from low to mid to high.
 */
#include "engine/random.h"

namespace {

constexpr std::uint32_t kMask14 = (1u << 14) - 1;
constexpr std::uint32_t kMask12 = (1u << 12) - 1;

// 5^17 = 762939453125 in limbs of 14, 14 and 12 bits.
constexpr std::uint32_t kA0 = 11973;
constexpr std::uint32_t kA1 = 2800;
constexpr std::uint32_t kA2 = 2842;
// The high limb's own product only matters mod 2^12, so its multiplier is a0 mod 2^12.
constexpr std::uint32_t kA0Mod12 = kA0 & kMask12;

} // namespace

void MulCongruential40::Next() {
    const std::uint32_t p0 = kA0 * low;
    const std::uint32_t t = kA0 * mid + kA1 * low + (p0 >> 14);
    // Only terms of weight 2^28 land here; a product such as a1 x high weighs 2^42 and vanishes
    // mod 2^40.
    high = ((t >> 14) + kA2 * low + kA1 * mid + kA0Mod12 * high) & kMask12;
    mid = t & kMask14;
    low = p0 & kMask14;
}

double MulCongruential40::Value() const {
    // Each limb is weighted by its bit offset over 2^40: high by 2^28 / 2^40 = 2^-12, mid by 2^-26
    // and low by 2^-40.
    return high * 0x1p-12 + mid * 0x1p-26 + low * 0x1p-40;
}

void MulCongruential40::Multiply(const MulCongruential40& other) {
    const std::uint32_t p0 = low * other.low;
    const std::uint32_t m = low * other.mid + mid * other.low + (p0 >> 14);
    high = (low * other.high + high * other.low + mid * other.mid + (m >> 14)) & kMask12;
    mid = m & kMask14;
    low = p0 & kMask14;
}
