#include "engine/mebius.h"

#include <new>

void Multiply5x5(MebiusTransform& out, const MebiusTransform& a, const MebiusTransform& b) {
    const MebiusTransform ca = a;
    const MebiusTransform cb = b;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            double sum = 0;
            for (int k = 0; k < 5; ++k) {
                sum += ca.m[5 * i + k] * cb.m[5 * k + j];
            }
            out.m[5 * i + j] = sum;
        }
    }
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
    return record.type == MapType::Identity || record.type == MapType::Empty;
}

void Mebius::MebiusState::Reset() {
    DigraphState::Reset();
    transform.SetIdentity();
}

Corvex::State* Mebius::NewState() {
    return new (std::nothrow) MebiusState();
}

Digraph::Subset* Mebius::CopySubset(const Subset& edge) {
    return new MebiusSubset(static_cast<const MebiusSubset&>(edge));
}

Digraph::Subset* Mebius::NewSubset(SetNode* target, Subset* next) {
    return new MebiusSubset(target, next);
}
