#include "engine/affine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/simd.h"
#include "engine/walker.h"

namespace {

// M = a n nt + r (c (I - n nt) + s [n]x), where [n]x v = n x v and c, s are the cosine and sine of
// the angle. With a = r = 1 this is the right-handed rotation by the angle about the unit axis n.
void SetRotation(double m[9], const Vec3& n, double c, double s, double axial, double radial) {
    const double v[3] = {n.x, n.y, n.z};
    const double cross[9] = {0, -n.z, n.y, n.z, 0, -n.x, -n.y, n.x, 0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double outer = v[i] * v[j];
            const double identity = i == j ? 1.0 : 0.0;
            m[3 * i + j] = axial * outer + radial * (c * (identity - outer) + s * cross[3 * i + j]);
        }
    }
}

#if QV_HAVE_AVX2_KERNELS
// A child's transform a o b, the image of the child set's centre under it and the entries of the
// transform's Gram matrix (g00, g11, g22, g01, g02, g12), with the arithmetic of
// AffineTransform::MultiplyDistinct, AffineTransform::Apply and LargestEigenvalueOfGram in the same
// order, so that the results are the same to the bit. A row of the product and its translation
// share one vector.
[[gnu::target("avx2")]] void ComposeChildAvx2(AffineTransform& r, const AffineTransform& a,
                                              const AffineTransform& b, const Vec3& centre, Vec3& childCentre,
                                              double gram[6]) {
    const __m256d b0 = _mm256_setr_pd(b.m[0], b.m[1], b.m[2], b.t[0]);
    const __m256d b1 = _mm256_setr_pd(b.m[3], b.m[4], b.m[5], b.t[1]);
    const __m256d b2 = _mm256_setr_pd(b.m[6], b.m[7], b.m[8], b.t[2]);
    __m256d rows[3];
    for (int i = 0; i < 3; ++i) {
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(a.m[3 * i]), b0),
                                                        _mm256_mul_pd(_mm256_set1_pd(a.m[3 * i + 1]), b1)),
                                          _mm256_mul_pd(_mm256_set1_pd(a.m[3 * i + 2]), b2));
        // Only the translation lane takes a's translation.
        rows[i] = _mm256_blend_pd(sum, _mm256_add_pd(sum, _mm256_set1_pd(a.t[i])), 0x8);
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, rows[i]);
        r.m[3 * i] = lanes[0];
        r.m[3 * i + 1] = lanes[1];
        r.m[3 * i + 2] = lanes[2];
        r.t[i] = lanes[3];
    }
    // Columns of the rows: c_k holds m[k], m[3 + k], m[6 + k], and c3 the translation.
    const __m256d zero = _mm256_setzero_pd();
    const __m256d lo01 = _mm256_unpacklo_pd(rows[0], rows[1]);
    const __m256d hi01 = _mm256_unpackhi_pd(rows[0], rows[1]);
    const __m256d lo2 = _mm256_unpacklo_pd(rows[2], zero);
    const __m256d hi2 = _mm256_unpackhi_pd(rows[2], zero);
    const __m256d c0 = _mm256_permute2f128_pd(lo01, lo2, 0x20);
    const __m256d c1 = _mm256_permute2f128_pd(hi01, hi2, 0x20);
    const __m256d c2 = _mm256_permute2f128_pd(lo01, lo2, 0x31);
    const __m256d c3 = _mm256_permute2f128_pd(hi01, hi2, 0x31);
    const __m256d image =
        _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c0, _mm256_set1_pd(centre.x)),
                                                  _mm256_mul_pd(c1, _mm256_set1_pd(centre.y))),
                                    _mm256_mul_pd(c2, _mm256_set1_pd(centre.z))),
                      c3);
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, image);
    childCentre = {lanes[0], lanes[1], lanes[2]};
    // Row pairs (0, 0), (1, 1), (2, 2), (0, 1): the lanes of c_k picked as 0, 1, 2, 0 times 0, 1, 2, 1.
#define QV_DOTS(left, right)                                                                                 \
    _mm256_add_pd(                                                                                           \
        _mm256_add_pd(_mm256_mul_pd(_mm256_permute4x64_pd(c0, left), _mm256_permute4x64_pd(c0, right)),      \
                      _mm256_mul_pd(_mm256_permute4x64_pd(c1, left), _mm256_permute4x64_pd(c1, right))),     \
        _mm256_mul_pd(_mm256_permute4x64_pd(c2, left), _mm256_permute4x64_pd(c2, right)))
    _mm256_store_pd(lanes, QV_DOTS(0x24, 0x64));
    gram[0] = lanes[0];
    gram[1] = lanes[1];
    gram[2] = lanes[2];
    gram[3] = lanes[3];
    // Then (0, 2) and (1, 2): lanes 0, 1 times 2, 2.
    _mm256_store_pd(lanes, QV_DOTS(0x04, 0xAA));
#undef QV_DOTS
    gram[4] = lanes[0];
    gram[5] = lanes[1];
}
#endif

} // namespace

void Affine::AffineSubset::Compose(const Subset& other) {
    AffineTransform::Multiply(transform, transform, static_cast<const AffineSubset&>(other).transform);
}

void Affine::AffineSubset::Apply(const Vec3& x, Vec3& y) const {
    y = transform.Apply(x);
}

bool Affine::AffineSubset::Build(const MapRecord& r) {
    transform.SetIdentity();
    double* m = transform.m;
    const double* p = r.p;
    switch (r.type) {
    case MapType::Identity:
    case MapType::Empty:
        return true;
    case MapType::Scale:
        m[0] = p[0];
        m[4] = p[1];
        m[8] = p[2];
        return true;
    case MapType::Translate:
        transform.t[0] = p[0];
        transform.t[1] = p[1];
        transform.t[2] = p[2];
        return true;
    case MapType::Rotate: {
        Vec3 n{p[0], p[1], p[2]};
        if (!n.Normalize()) {
            return false;
        }
        SetRotation(m, n, std::cos(p[3]), std::sin(p[3]), p[4], p[5]);
        return true;
    }
    case MapType::Reflect: {
        Vec3 n{p[0], p[1], p[2]};
        if (!n.Normalize()) {
            return false;
        }
        const double v[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 9; ++i) {
            m[i] -= 2 * v[i / 3] * v[i % 3];
        }
        return true;
    }
    case MapType::Matrix:
        for (int i = 0; i < 9; ++i) {
            m[i] = p[i];
        }
        return true;
    case MapType::Affine2d:
        m[0] = p[0];
        m[1] = p[1];
        m[3] = p[2];
        m[4] = p[3];
        m[8] = 0;
        transform.t[0] = p[4];
        transform.t[1] = p[5];
        return true;
    case MapType::RotateV: {
        Vec3 u{p[0], p[1], p[2]};
        Vec3 w{p[3], p[4], p[5]};
        if (!u.Normalize() || !w.Normalize()) {
            return false;
        }
        Vec3 n = u.Cross(w);
        if (!n.Normalize()) {
            return false;
        }
        const double c = u.Dot(w);
        SetRotation(m, n, c, std::sqrt(std::max(0.0, 1 - c * c)), 1, 1);
        return true;
    }
    default:
        return false;
    }
}

void Affine::AffineState::Reset() {
    DigraphState::Reset();
    transform.SetIdentity();
}

Corvex::State* Affine::NewState(Walker& w) const {
    return w.NewPooledState<AffineState>();
}

Digraph::Subset* Affine::CopySubset(const Subset& edge) {
    return new AffineSubset(static_cast<const AffineSubset&>(edge));
}

Digraph::Subset* Affine::NewSubset(SetNode* target, Subset* next) {
    return new AffineSubset(target, next);
}

bool Affine::ChildState(Walker& w, const State& parentState, const Subset& edge) const {
    const auto& parent = static_cast<const AffineState&>(parentState);
    const auto& e = static_cast<const AffineSubset&>(edge);
    auto* child = static_cast<AffineState*>(w.stack);
#if QV_HAVE_AVX2_KERNELS
    if (HasAvx2()) {
        double g[6];
        ComposeChildAvx2(child->transform, parent.transform, e.transform, e.target->centre, child->centre, g);
        child->radius2 = LargestEigenvalueOfGram(g[0], g[1], g[2], g[3], g[4], g[5]) * e.target->radius2;
        return true;
    }
#endif
    AffineTransform::MultiplyDistinct(child->transform, parent.transform, e.transform);
    child->centre = child->transform.Apply(e.target->centre);
    child->radius2 = LargestEigenvalueOfGram(child->transform.m) * e.target->radius2;
    return true;
}
