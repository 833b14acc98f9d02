#ifndef QV_SCRIPT_RANDOM_SEED_H
#define QV_SCRIPT_RANDOM_SEED_H

#include "engine/random.h"

// The generator state that the statements randomize(x) and randState(x) set. A seed with a
// fraction keeps the fraction, so that the state's Value() gives it back to within 2^-40 (x and
// x + 1 give the same state); a whole seed (and a non-finite one, read as 0) is scrambled, so that
// different integers give different streams. The state is always odd: a multiplicative generator
// started from an even state loses low bits at every step and reaches 0 from a multiple of 2^40.
MulCongruential40 SeedFromValue(double x);

#endif
