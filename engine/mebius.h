#ifndef QV_ENGINE_MEBIUS_H
#define QV_ENGINE_MEBIUS_H

#include "engine/digraph.h"

// A map of sphere coordinates: the sphere with centre c and squared radius r2 is the 5-vector
// (cx, cy, cz, 1, |c|^2 - r2). 5x5 doubles row by row; A x B applies B first.
struct MebiusTransform {
    double m[25] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};

    void SetIdentity() { *this = MebiusTransform(); }
};

// out = a x b; out may be a or b.
void Multiply5x5(MebiusTransform& out, const MebiusTransform& a, const MebiusTransform& b);
// out = a x b for an out that is neither a nor b, without copying them: the subdivision's product.
void Multiply5x5Distinct(MebiusTransform& out, const MebiusTransform& a, const MebiusTransform& b);
// Maps the sphere (centre, r2) in place; false when the image is the outside of the result. A
// sphere through the point sent to infinity gives infinite values and true.
bool MapSphere5x5(const MebiusTransform& t, Vec3& centre, double& r2);

// The engine for fractals whose maps take spheres to spheres.
class Mebius : public Digraph {
public:
    struct MebiusSubset : Subset {
        using Subset::Subset;
        void Compose(const Subset& other) override;
        void Apply(const Vec3& x, Vec3& y) const override;
        bool Build(const MapRecord& record) override;

        MebiusTransform transform;
    };

    // A sphere-tree node; its transform takes the node's set to scene coordinates.
    struct MebiusState : DigraphState {
        void Reset() override;

        MebiusTransform transform;
    };

    State* NewState(Walker& w) const override;
    Subset* CopySubset(const Subset& edge) override;
    Subset* NewSubset(SetNode* target, Subset* next) override;
    // The top state becomes the image of the edge's target sphere under parent x edge; false when
    // that image is the outside of a sphere or has no finite centre.
    bool ChildState(Walker& w, const State& parent, const Subset& edge) const override;
};

#endif
