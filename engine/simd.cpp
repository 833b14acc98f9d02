#include "engine/simd.h"

#include <atomic>

namespace {

std::atomic<bool> g_avx2Enabled{true};

} // namespace

#if QV_HAVE_AVX2_KERNELS
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_avx2Enabled.load(std::memory_order_relaxed);
}
#endif

void EnableAvx2Kernels(bool enable) {
    g_avx2Enabled.store(enable, std::memory_order_relaxed);
}
