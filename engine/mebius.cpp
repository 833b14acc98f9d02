#include "engine/mebius.h"

#include <cmath>
#include <new>

#include "engine/walker.h"

namespace {

// Uniform scale by k about the origin. Any multiple of the matrix is the same map; for k <= 0 the
// multiple k S(k) is taken, since S(k) itself would send every point to a negative fourth
// coordinate (which reads as "not a proper sphere") or hold 1/0.
MebiusTransform ScaleTransform(double k) {
    MebiusTransform t;
    if (k > 0) {
        t.m[18] = 1 / k;
        t.m[24] = k;
    } else {
        t.m[0] = t.m[6] = t.m[12] = k;
        t.m[24] = k * k;
    }
    return t;
}

MebiusTransform Translation(const Vec3& v) {
    MebiusTransform t;
    t.m[3] = v.x;
    t.m[8] = v.y;
    t.m[13] = v.z;
    t.m[20] = 2 * v.x;
    t.m[21] = 2 * v.y;
    t.m[22] = 2 * v.z;
    t.m[23] = v.Length2();
    return t;
}

// Right-handed rotation by the angle with cosine c and sine s about the unit axis n.
MebiusTransform Rotation(const Vec3& n, double c, double s) {
    const double v[3] = {n.x, n.y, n.z};
    const double cross[9] = {0, -n.z, n.y, n.z, 0, -n.x, -n.y, n.x, 0};
    MebiusTransform t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            t.m[5 * i + j] = (i == j ? c : 0.0) + (1 - c) * v[i] * v[j] + s * cross[3 * i + j];
        }
    }
    return t;
}

// Reflection in the plane through the origin with unit normal n.
MebiusTransform Reflection(const Vec3& n) {
    const double v[3] = {n.x, n.y, n.z};
    MebiusTransform t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            t.m[5 * i + j] -= 2 * v[i] * v[j];
        }
    }
    return t;
}

// Inversion in the unit sphere: swaps the last two sphere coordinates.
MebiusTransform UnitInversion() {
    MebiusTransform t;
    t.m[18] = 0;
    t.m[24] = 0;
    t.m[19] = 1;
    t.m[23] = 1;
    return t;
}

// Multiplies t on the right by the inversion in the sphere of centre c and squared radius r2,
// T(c) S(r2) J T(-c), one factor at a time.
void AppendInversion(MebiusTransform& t, const Vec3& c, double r2) {
    Multiply5x5(t, t, Translation(c));
    Multiply5x5(t, t, ScaleTransform(r2));
    Multiply5x5(t, t, UnitInversion());
    Multiply5x5(t, t, Translation(c * -1.0));
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void Multiply5x5Distinct(MebiusTransform& out, const MebiusTransform& a, const MebiusTransform& b) {
    // Told that nothing aliases, the compiler keeps the operands in registers across the stores.
    double* __restrict const o = out.m;
    const double* __restrict const x = a.m;
    const double* __restrict const y = b.m;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            double sum = 0;
            for (int k = 0; k < 5; ++k) {
                sum += x[5 * i + k] * y[5 * k + j];
            }
            o[5 * i + j] = sum;
        }
    }
}

void Multiply5x5(MebiusTransform& out, const MebiusTransform& a, const MebiusTransform& b) {
    // Copies guard against out aliasing an operand.
    const MebiusTransform ca = a;
    const MebiusTransform cb = b;
    Multiply5x5Distinct(out, ca, cb);
}

bool MapSphere5x5(const MebiusTransform& t, Vec3& centre, double& r2) {
    const double s[5] = {centre.x, centre.y, centre.z, 1, centre.Length2() - r2};
    double u[5];
    for (int i = 0; i < 5; ++i) {
        u[i] = 0;
        for (int k = 0; k < 5; ++k) {
            u[i] += t.m[5 * i + k] * s[k];
        }
    }
    const double l = 1 / u[3];
    centre = {l * u[0], l * u[1], l * u[2]};
    r2 = centre.Length2() - l * u[4];
    // A negative u3: the sphere holds the point that the map sends to infinity, and the image is
    // the outside of the sphere just computed. NaN fails the test too.
    return u[3] >= 0;
}

void Mebius::MebiusSubset::Compose(const Subset& other) {
    Multiply5x5(transform, transform, static_cast<const MebiusSubset&>(other).transform);
}

void Mebius::MebiusSubset::Apply(const Vec3& x, Vec3& y) const {
    Vec3 p = x;
    double r2 = 0;
    MapSphere5x5(transform, p, r2);
    y = p;
}

bool Mebius::MebiusSubset::Build(const MapRecord& record) {
    transform.SetIdentity();
    const double* p = record.p;
    Vec3 v{p[0], p[1], p[2]};
    switch (record.type) {
    case MapType::Identity:
    case MapType::Empty:
        return true;
    case MapType::Scale:
        // Uniform only: the second and third factors of a three-factor record are ignored.
        transform = ScaleTransform(p[0]);
        return true;
    case MapType::Translate:
        transform = Translation(v);
        return true;
    case MapType::Rotate:
        if (!v.Normalize()) {
            return false;
        }
        transform = Rotation(v, std::cos(p[3]), std::sin(p[3]));
        return true;
    case MapType::Reflect:
        if (!v.Normalize()) {
            return false;
        }
        transform = Reflection(v);
        return true;
    case MapType::Stretch: {
        const double a = p[3];
        if (std::fabs(a) < 1e-5) {
            return true;
        }
        if (std::fabs(a) >= 1 || !v.Normalize()) {
            return false;
        }
        // Inversion in the sphere about -n/a orthogonal to the unit sphere, then the reflection
        // that brings the origin's image from -a n to a n: the unit ball goes onto itself.
        transform = Reflection(v);
        AppendInversion(transform, v * (-1 / a), 1 / (a * a) - 1);
        return true;
    }
    case MapType::Inverse:
        if (std::fabs(p[3]) < 1e-15) {
            return false;
        }
        AppendInversion(transform, v, p[3] * p[3]);
        return true;
    default:
        // matrix, affine2d and rotate_v exist only in the affine engine; preparation has turned
        // weight and bound into the identity before any build.
        return false;
    }
}

void Mebius::MebiusState::Reset() {
    DigraphState::Reset();
    transform.SetIdentity();
}

Corvex::State* Mebius::NewState(Walker& w) const {
    return w.NewPooledState<MebiusState>();
}

Digraph::Subset* Mebius::CopySubset(const Subset& edge) {
    return new MebiusSubset(static_cast<const MebiusSubset&>(edge));
}

Digraph::Subset* Mebius::NewSubset(SetNode* target, Subset* next) {
    return new MebiusSubset(target, next);
}

bool Mebius::ChildState(Walker& w, const State& parentState, const Subset& edge) const {
    const auto& parent = static_cast<const MebiusState&>(parentState);
    const auto& e = static_cast<const MebiusSubset&>(edge);
    auto* child = static_cast<MebiusState*>(w.stack);
    Multiply5x5Distinct(child->transform, parent.transform, e.transform);
    child->centre = e.target->centre;
    child->radius2 = e.target->radius2;
    const bool proper = MapSphere5x5(child->transform, child->centre, child->radius2);
    if (!Finite(child->centre) || !std::isfinite(child->radius2)) {
        // The sphere passes through the point sent to infinity (its image is a plane) or the map
        // is degenerate: no finite centre exists. The parent's centre keeps the node in the
        // scene, where the caller's huge radius stands for it.
        child->centre = parent.centre;
        return false;
    }
    return proper;
}
