#ifndef QV_ENGINE_AFFINE_TRANSFORM_H
#define QV_ENGINE_AFFINE_TRANSFORM_H

#include "engine/vec3.h"

// x -> M x + t, with the 3x3 matrix M stored row by row (m00, m01, m02, m10, ..., m22).
struct AffineTransform {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};

    void SetIdentity() { *this = AffineTransform(); }
    Vec3 Apply(const Vec3& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + t[0], m[3] * p.x + m[4] * p.y + m[5] * p.z + t[1],
                m[6] * p.x + m[7] * p.y + m[8] * p.z + t[2]};
    }

    // result = a o b (b first, then a); result may be a or b.
    static void Multiply(AffineTransform& result, const AffineTransform& a, const AffineTransform& b);
    // The same product for a result that is neither operand; the sphere tree composes one per child.
    static void MultiplyDistinct(AffineTransform& result, const AffineTransform& a,
                                 const AffineTransform& b) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                result.m[3 * i + j] =
                    a.m[3 * i] * b.m[j] + a.m[3 * i + 1] * b.m[3 + j] + a.m[3 * i + 2] * b.m[6 + j];
            }
            result.t[i] = a.m[3 * i] * b.t[0] + a.m[3 * i + 1] * b.t[1] + a.m[3 * i + 2] * b.t[2] + a.t[i];
        }
    }
};

// The largest eigenvalue of M Mt, the squared operator norm of M: how much M can stretch the
// radius of a sphere, squared.
double LargestEigenvalueOfGram(const double m[9]);
// The same from the entries of M Mt: the squared lengths of M's rows and their dot products.
double LargestEigenvalueOfGram(double g00, double g11, double g22, double g01, double g02, double g12);

#endif
