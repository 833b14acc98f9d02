#include "engine/affine.h"

#include <algorithm>
#include <cmath>
#include <new>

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

Corvex::State* Affine::NewState() {
    return NewPooledState<AffineState>();
}

Digraph::Subset* Affine::CopySubset(const Subset& edge) {
    return new AffineSubset(static_cast<const AffineSubset&>(edge));
}

Digraph::Subset* Affine::NewSubset(SetNode* target, Subset* next) {
    return new AffineSubset(target, next);
}

bool Affine::ChildState(const State& parentState, const Subset& edge) {
    const auto& parent = static_cast<const AffineState&>(parentState);
    const auto& e = static_cast<const AffineSubset&>(edge);
    auto* child = static_cast<AffineState*>(stack);
    AffineTransform::MultiplyDistinct(child->transform, parent.transform, e.transform);
    child->centre = child->transform.Apply(e.target->centre);
    child->radius2 = LargestEigenvalueOfGram(child->transform.m) * e.target->radius2;
    return true;
}
