#include "engine/simd.h"

#if QV_HAVE_AVX2_KERNELS
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
