#include "engine/simd.h"

#if QV_HAVE_AVX2_KERNELS
namespace {

bool ProcessorHasAvx2() {
    // Static initialisers may run before the library has read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

std::atomic<bool> g_avx2Kernels{ProcessorHasAvx2()};

void EnableAvx2Kernels(bool enable) {
    g_avx2Kernels.store(enable && ProcessorHasAvx2(), std::memory_order_relaxed);
}
#else
void EnableAvx2Kernels(bool) {}
#endif
