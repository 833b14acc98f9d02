#ifndef QV_ENGINE_AFFINE_H
#define QV_ENGINE_AFFINE_H

#include "engine/affine_transform.h"
#include "engine/digraph.h"

// The engine for fractals whose maps are affine: x -> M x + t.
class Affine : public Digraph {
public:
    struct AffineSubset : Subset {
        using Subset::Subset;
        void Compose(const Subset& other) override;
        void Apply(const Vec3& x, Vec3& y) const override;
        bool Build(const MapRecord& record) override;

        AffineTransform transform;
    };

    // A sphere-tree node; its transform takes the node's set to scene coordinates.
    struct AffineState : DigraphState {
        void Reset() override;

        AffineTransform transform;
    };

    State* NewState(Walker& w) const override;
    Subset* CopySubset(const Subset& edge) override;
    Subset* NewSubset(SetNode* target, Subset* next) override;
    bool ChildState(Walker& w, const State& parent, const Subset& edge) const override;
};

#endif
