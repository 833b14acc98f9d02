#ifndef QV_ENGINE_RANDOM_H
#define QV_ENGINE_RANDOM_H

#include <cstdint>

// Multiplicative congruential generator x <- x * 5^17 mod 2^40. The 40-bit state is kept in three
// limbs (14, 14 and 12 bits) so that every product of the step fits in 32 unsigned bits. Plain data:
// owners embed it, copy it by value and may write the limbs directly to seed it.
struct MulCongruential40 {
    std::uint32_t low = 0;  // bits 0..13
    std::uint32_t mid = 0;  // bits 14..27
    std::uint32_t high = 0; // bits 28..39

    // The seed every new engine starts from; its Value() is 0.31415926535828476.
    static constexpr MulCongruential40 DefaultSeed() { return {6771, 13047, 1286}; }

    void Next();
    // x / 2^40, in [0, 1); does not step.
    double Value() const;
    // x <- x * other mod 2^40.
    void Multiply(const MulCongruential40& other);

    friend bool operator==(const MulCongruential40&, const MulCongruential40&) = default;
};

#endif
