#ifndef QV_ENGINE_SIMD_H
#define QV_ENGINE_SIMD_H

// The walks' inner loops have AVX2 versions beside the plain ones, chosen when the program runs,
// so that one build runs on every x86-64 machine and uses the vector units where they exist. Both
// versions do the same arithmetic in the same order and draw the same pictures to the bit.
#if defined(__x86_64__) || defined(__i386__)
#define QV_HAVE_AVX2_KERNELS 1
#include <immintrin.h>

// Whether the AVX2 versions run: the processor has AVX2 and they are not switched off.
bool HasAvx2();
#else
#define QV_HAVE_AVX2_KERNELS 0
#endif

// Switches the AVX2 versions off or back on, so that tests can check both versions against each
// other on a machine that has AVX2. Does nothing where there are none.
void EnableAvx2Kernels(bool enable);

#endif
