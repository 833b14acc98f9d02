/*
 * Out-of-line parts of AffineTransform: a product that lets its result alias an operand, and the
 * largest eigenvalue of the Gram matrix M Mt, found in closed form from its characteristic cubic.
 * The matrix overload reduces to the six-entry one.
 */
#include "engine/affine_transform.h"

#include <algorithm>
#include <cmath>

void AffineTransform::Multiply(AffineTransform& result, const AffineTransform& a, const AffineTransform& b) {
    if (&result != &a && &result != &b) {
        MultiplyDistinct(result, a, b);
        return;
    }
    // Copies guard against result aliasing an operand.
    const AffineTransform ca = a;
    const AffineTransform cb = b;
    MultiplyDistinct(result, ca, cb);
}

double LargestEigenvalueOfGram(const double m[9]) {
    auto row = [m](int i, int j) {
        return m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
    };
    return LargestEigenvalueOfGram(row(0, 0), row(1, 1), row(2, 2), row(0, 1), row(0, 2), row(1, 2));
}

double LargestEigenvalueOfGram(double g00, double g11, double g22, double g01, double g02, double g12) {
    const double eps = 1e-15;
    // When the Gram matrix is nearly diagonal, its eigenvalues are the diagonal entries: a scale
    // by (2, 3, 1) gives 4, 9, 1 and so 9.
    if (std::fabs(g01) < eps && std::fabs(g02) < eps && std::fabs(g12) < eps) {
        return std::max({g00, g11, g22});
    }

    // Characteristic polynomial l^3 - s l^2 + c1 l + c0 of the symmetric Gram matrix.
    const double s = g00 + g11 + g22;
    const double c1 = g00 * g11 + g00 * g22 + g11 * g22 - g01 * g01 - g02 * g02 - g12 * g12;
    const double c0 =
        g12 * g12 * g00 + g02 * g02 * g11 + g01 * g01 * g22 - g00 * g11 * g22 - 2 * g01 * g02 * g12;

    // c0 is minus the determinant, so a c0 near zero means a singular matrix.
    if (std::fabs(c0) < eps) {
        // Singular: one root is 0 and the others solve l^2 - s l + c1 = 0.
        const double h = s / 2;
        const double disc = h * h - c1;
        // A negative discriminant can come only from rounding, so the mean h of the pair stands in
        // for the root.
        return std::max(0.0, disc < 0 ? h : h + std::sqrt(disc));
    }

    // Depressed cubic y^3 + p y + q = 0 with l = y - v.
    const double v = -s / 3;
    const double p = c1 - 3 * v * v;
    const double q = (2 * v * v - c1) * v + c0;
    double y[3] = {0, 0, 0};
    if (std::fabs(q) < eps) {
        if (p < 0) {
            y[1] = std::sqrt(-p);
            y[2] = -y[1];
        }
    } else if (std::fabs(p) >= eps) {
        // rho carries the sign of q, so k = q / (2 rho^3) is positive; k at or above 1 is taken as
        // a repeated root, which also keeps sqrt(1 - k k) real.
        const double rho = std::copysign(std::sqrt(std::fabs(p) / 3), q);
        const double k = q / (2 * rho * rho * rho);
        if (k >= 1) {
            y[0] = -2 * rho;
            y[1] = rho;
            y[2] = rho;
        } else {
            const double phi = std::atan2(std::sqrt(1 - k * k), k) / 3;
            const double c = std::cos(phi), sn = std::sin(phi);
            y[0] = -2 * rho * c;
            y[1] = rho * c + std::sqrt(3.0) * rho * sn;
            y[2] = rho * c - std::sqrt(3.0) * rho * sn;
        }
    }
    return std::max({y[0] - v, y[1] - v, y[2] - v});
}
