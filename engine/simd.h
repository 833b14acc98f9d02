#ifndef QV_ENGINE_SIMD_H
#define QV_ENGINE_SIMD_H

#include <atomic>

// The walks' inner loops have AVX2 versions beside the plain ones, chosen when the program runs,
// so that one build runs on every x86-64 machine and uses the vector units where they exist. Both
// versions do the same arithmetic in the same order and draw the same pictures to the bit.
#if defined(__x86_64__) || defined(__i386__)
#define QV_HAVE_AVX2_KERNELS 1
#include <immintrin.h>

// Set when the processor has AVX2 and the AVX2 versions are not switched off. The walks ask for
// every node, so the answer is a plain load.
extern std::atomic<bool> g_avx2Kernels;

inline bool HasAvx2() {
    return g_avx2Kernels.load(std::memory_order_relaxed);
}
#else
#define QV_HAVE_AVX2_KERNELS 0
#endif

// Switches the AVX2 versions off or back on (where the processor has AVX2), so that tests can
// check both versions against each other. Does nothing where there are none.
void EnableAvx2Kernels(bool enable);

#endif
