#ifndef QV_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H
#define QV_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H

#include <chrono>
#include <future>
#include <initializer_list>

#include "engine/affine.h"

// Builds graphs in memory the way the interpreter does: edges are linked in front of a set's
// list and refer to interned map records.
inline MapRecord Map(MapType type, std::initializer_list<double> params = {}) {
    MapRecord r;
    r.type = type;
    int i = 0;
    for (double p : params) {
        r.p[i++] = p;
    }
    r.argumentCount = i;
    return r;
}

// The root set alone; Digraph::NewSet would add a first set after it.
inline SetNode* MakeRoot(Digraph& g) {
    if (!g.rootSet) {
        g.rootSet = new SetNode();
    }
    return g.rootSet;
}

inline Digraph::Subset* AddEdge(Digraph& g, SetNode* from, SetNode* to, const MapRecord& map = MapRecord()) {
    Digraph::Subset* e = g.NewSubset(to, from->edges);
    from->edges = e;
    e->map = g.InternMap(map);
    return e;
}

// Gives `set` one similarity x -> scale x + o per offset o, each written as the script writes
// translate(o) scale(s) set: an edge into a fresh set whose one edge leads on into `set`.
inline void AddSimilarities(Digraph& g, SetNode* set, double scale, std::initializer_list<Vec3> offsets) {
    for (const Vec3& o : offsets) {
        SetNode* link = g.NewSet();
        AddEdge(g, set, link, Map(MapType::Translate, {o.x, o.y, o.z}));
        AddEdge(g, link, set, Map(MapType::Scale, {scale, scale, scale}));
    }
}

// Runs `work` on another thread; false, after a stop request, when it hangs.
template <class Work> bool EndsWithoutStop(Corvex& e, Work work) {
    auto run = std::async(std::launch::async, work);
    if (run.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    e.stop = 1;
    run.wait();
    return false;
}

// Prepares on another thread; false, after a stop request, when the preparation hangs.
inline bool PrepareEnds(Digraph& g) {
    return EndsWithoutStop(g, [&g] { g.Prepare(); });
}

#endif
