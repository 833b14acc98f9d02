#ifndef QV_ENGINE_DIGRAPH_H
#define QV_ENGINE_DIGRAPH_H

#include <cstdint>
#include <vector>

#include "engine/corvex.h"
#include "engine/map_record.h"
#include "engine/random.h"
#include "engine/vec3.h"

struct SetNode;

// A graph-directed model: named sets joined by edges, each edge a map into a target set. The
// attractor is rendered from the sphere tree that the sets' bounding spheres and the edges' maps
// span.
class Digraph : public Corvex {
public:
    // Squared radius that stands for "somewhere in the scene": the start of a set's radius fitting
    // without a bound, and a child whose image is no proper sphere (it holds the point that an
    // inversion sends to infinity).
    static constexpr double kUnboundedRadius2 = 1e10;

    // One edge of the graph, a map into a target set. The transform lives in the engine's
    // subclass.
    struct Subset {
        MulCongruential40 multiplier; // random multiplier of the edge's group
        std::int32_t group = 0;       // 0: no group
        double weight = 1.0;          // choice weight among the set's edges
        std::int32_t map = 0;         // index into Digraph::maps
        MaterialRecord* material = nullptr;
        double measure = 0; // measure weight; negative: none
        SetNode* target = nullptr;
        Subset* next = nullptr;

        Subset(SetNode* t, Subset* n) : target(t), next(n) {}
        virtual ~Subset() = default;
        // Compose with another edge's transform: afterwards this edge maps x to this(other(x)).
        virtual void Compose(const Subset& other) = 0;
        // y = this(x); x and y may be the same point.
        virtual void Apply(const Vec3& x, Vec3& y) const = 0;
        // Set the transform from a map record; false when this engine cannot take it.
        virtual bool Build(const MapRecord& record) = 0;
    };

    // A sphere-tree node that is a copy of one set, with its own random stream.
    struct DigraphState : State {
        MulCongruential40 stream;
        SetNode* set = nullptr;
    };

    Digraph();
    ~Digraph() override;

    bool Reset(Walker& w) const override;
    void Prepare() override;
    bool Subdivide(Walker& w, State* parent) const override;

    virtual Subset* CopySubset(const Subset& edge) = 0;
    // A new edge into `target`, linked in front of `next`.
    virtual Subset* NewSubset(SetNode* target, Subset* next) = 0;
    virtual void ClearSets();
    virtual void ComputeBoundingSpheres();
    // Fill the walker's top state as the image of `parent` under `edge`; false when the image is
    // not a proper sphere.
    virtual bool ChildState(Walker& w, const State& parent, const Subset& edge) const;

    // A new empty set after the root, creating the root first when there is none.
    SetNode* NewSet();
    // Index of an equal record in the map table, appending a copy when there is none.
    std::int32_t InternMap(const MapRecord& record);

    void PruneUnreachable();
    void MarkReachable(SetNode* set);
    void OrderSetsByLevel();
    bool FitRadius(SetNode* set);

    MulCongruential40 seed = MulCongruential40::DefaultSeed();
    unsigned char randomChoice = 1;
    SetNode* rootSet = nullptr; // head of the list of sets; the root (scene) set
    std::vector<MapRecord> maps;

private:
    bool BuildMaps();
    void AssignGroupMultipliers();
    void CollapseChains();
    bool FitCentres(SetNode* first, SetNode* end);
};

// One set of the graph.
struct SetNode {
    std::int32_t choose = 0; // follow this many edges picked at random; 0: all
    SetNode* next = nullptr;
    Digraph::Subset* edges = nullptr;
    unsigned char visited = 0;
    std::int32_t level = 0;
    Vec3 centre;
    double radius2 = 0; // squared radius of the bounding sphere; negative: not computed yet

    // Depth-first level walk from `set` with the running counter n; returns the counter.
    static std::int32_t ComputeLevel(SetNode* set, std::int32_t n);
    // Sort the sets after `head` by descending level, keeping equal levels in their order.
    static void SortByLevel(SetNode* head);
};

// Every edge leads from a set to a set of equal or lower level.
bool SetNodesOrdered(const SetNode* head);
// Reverse a list of sets; returns the new head.
SetNode* ReverseSetList(SetNode* head);

#endif
