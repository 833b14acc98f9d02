#ifndef QV_ENGINE_SIMD_H
#define QV_ENGINE_SIMD_H

// The walks' inner loops have AVX2 versions beside the plain ones, chosen when the program runs,
// so that one build runs on every x86-64 machine and uses the vector units where they exist.
#if defined(__x86_64__) || defined(__i386__)
#define QV_HAVE_AVX2_KERNELS 1
#include <immintrin.h>

// Whether the processor runs AVX2 code.
bool HasAvx2();
#else
#define QV_HAVE_AVX2_KERNELS 0
#endif

#endif
