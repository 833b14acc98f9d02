/*
 * Normalizes in place; a NaN length fails the check too.
 */
#include "engine/vec3.h"

#include <cmath>

bool Vec3::Normalize() {
    double d = std::sqrt(x * x + y * y + z * z);
    if (!(d >= 1e-15)) {
        return false;
    }
    x /= d;
    y /= d;
    z /= d;
    return true;
}
