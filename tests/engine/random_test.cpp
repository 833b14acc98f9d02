/*
 * Checks a 40-bit multiplicative congruential generator against plain 64-bit arithmetic. Its state
 * is held in limbs of 14, 14 and 12 bits. Bits and FromBits convert between the limbs and one
 * integer, and MulMod40 gives the expected product modulo 2^40. The tests cover the multiplier,
 * the default seed's first step, random and extreme states for Next and Multiply, parity, zero,
 * and the fraction Value returns.
 */
#include "engine/random.h"

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMod40 = std::uint64_t(1) << 40;
constexpr std::uint64_t kMultiplier = 762939453125; // 5^17

std::uint64_t Bits(const MulCongruential40& g) {
    // Low limb in bits 0 to 13, mid in 14 to 27, high in 28 to 39.
    return g.low | (std::uint64_t(g.mid) << 14) | (std::uint64_t(g.high) << 28);
}

MulCongruential40 FromBits(std::uint64_t x) {
    // The masks keep every limb in its range, so any x below 2^40 round-trips through Bits.
    return {std::uint32_t(x & 0x3FFF), std::uint32_t((x >> 14) & 0x3FFF), std::uint32_t((x >> 28) & 0xFFF)};
}

// x * y mod 2^40 without overflow: split y so each partial product stays below 2^64.
std::uint64_t MulMod40(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t yLow = y & 0xFFFFF;
    const std::uint64_t yHigh = y >> 20;
    // The shift may wrap past 2^64, but 2^40 divides 2^64, so the residue mod 2^40 is kept.
    return (x * yLow + ((x * yHigh) << 20)) % kMod40;
}

} // namespace

TEST(MulCongruential40Test, MultiplierLimbsAreFiveToTheSeventeenth) {
    // 2842 * 2^28 + 2800 * 2^14 + 11973 = 762939453125.
    EXPECT_EQ(Bits({11973, 2800, 2842}), kMultiplier);
}

TEST(MulCongruential40Test, DefaultSeedStepsToKnownState) {
    MulCongruential40 g = MulCongruential40::DefaultSeed();
    EXPECT_DOUBLE_EQ(g.Value(), 0.31415926535828476);
    g.Next();
    EXPECT_EQ(g, (MulCongruential40{1151, 14135, 2463}));
    EXPECT_DOUBLE_EQ(g.Value(), 0.6015289883353034);
}

TEST(MulCongruential40Test, NextAndMultiplyMatch64BitArithmetic) {
    std::mt19937_64 source(12345);
    for (int i = 0; i < 100000; ++i) {
        // Reducing mod 2^40 keeps each state and factor inside the 40 bits the limbs hold.
        const std::uint64_t x = source() % kMod40;
        const std::uint64_t y = source() % kMod40;
        MulCongruential40 g = FromBits(x);
        g.Next();
        ASSERT_EQ(Bits(g), MulMod40(x, kMultiplier)) << "x=" << x;
        MulCongruential40 h = FromBits(x);
        h.Multiply(FromBits(y));
        ASSERT_EQ(Bits(h), MulMod40(x, y)) << "x=" << x << " y=" << y;
    }
}

TEST(MulCongruential40Test, ExtremeStatesMatch64BitArithmetic) {
    for (std::uint64_t x :
         {std::uint64_t(0), std::uint64_t(1), kMod40 - 1, kMod40 / 2, std::uint64_t(0x3FFF)}) {
        MulCongruential40 g = FromBits(x);
        g.Next();
        EXPECT_EQ(Bits(g), MulMod40(x, kMultiplier)) << x;
        MulCongruential40 h = FromBits(x);
        h.Multiply(FromBits(kMod40 - 1));
        EXPECT_EQ(Bits(h), MulMod40(x, kMod40 - 1)) << x;
    }
}

// The multiplier is odd, so an odd state times it stays odd mod 2^40, and zero times it stays
// zero.
TEST(MulCongruential40Test, OddStaysOddAndZeroStaysZero) {
    MulCongruential40 odd = MulCongruential40::DefaultSeed();
    MulCongruential40 zero;
    for (int i = 0; i < 1000; ++i) {
        odd.Next();
        zero.Next();
        ASSERT_EQ(odd.low & 1, 1u);
    }
    EXPECT_EQ(zero, MulCongruential40{});
    EXPECT_EQ(zero.Value(), 0.0);
}

TEST(MulCongruential40Test, ValueIsExactFractionAndNeverOne) {
    const MulCongruential40 largest = FromBits(kMod40 - 1);
    EXPECT_LT(largest.Value(), 1.0);
    // Value is state / 2^40; 40 bits fit a double's mantissa, so the largest state gives exactly 1
    // - 2^-40.
    EXPECT_EQ(largest.Value(), 1.0 - 0x1p-40);
    const std::uint64_t x = 0x9876543210;
    EXPECT_EQ(FromBits(x).Value(), double(x) / double(kMod40));
}
