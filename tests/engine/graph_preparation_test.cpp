/*
 * Tests Prepare on graphs built in memory: sets linked by edges that carry interned maps, with the
 * root set first. The tests check that preparation checks maps and sets and stops with a message
 * on failure. They also check that it merges single-edge sets into their parents, removes sets
 * left unreachable, fits bounds, gives each random-choice group a multiplier from the seed and
 * orders sets by level. Cases that might loop run under PrepareEnds, which sets stop after a
 * timeout. Chains and fans of 100000 sets or edges check that large graphs finish.
 */
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "engine/affine.h"
#include "tests/engine/engine_test_support.h"

namespace {

const Vec3 kTetrahedron[] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

// Collects the sets in list order, starting with the root.
std::vector<SetNode*> SetList(const Digraph& g) {
    std::vector<SetNode*> sets;
    for (SetNode* s = g.rootSet; s; s = s->next) {
        sets.push_back(s);
    }
    return sets;
}

// Counts the edges linked from one set.
int EdgeCount(const SetNode* s) {
    int n = 0;
    for (auto* e = s->edges; e; e = e->next) {
        ++n;
    }
    return n;
}

// A segment [0, 2] on the x axis: x -> x/2 and x -> x/2 + (1, 0, 0).
SetNode* AddSegment(Affine& g) {
    // The two maps send [0,2] onto [0,1] and [1,2], whose union is [0,2] again. Each map is a
    // Translate edge into a link set, whose Scale edge leads back.
    SetNode* s = g.NewSet();
    AddSimilarities(g, s, 0.5, {{0, 0, 0}, {1, 0, 0}});
    return s;
}

// Runs the preparation with a guard: a preparation that has not ended after a few seconds is
// stopped through the engine's stop flag and reported.
struct FailureCase {
    const char* name;
    void (*build)(Affine&);
    const char* message;
};

TEST(GraphPreparationTest, Prepare_ReportsEachFailure) {
    const FailureCase cases[] = {
        {"no maps",
         [](Affine& g) {
             // The edges keep indices into maps, but the table is emptied afterwards.
             AddEdge(g, g.rootSet, AddSegment(g));
             g.maps.clear();
         },
         "No maps found"},
        {"set without edges",
         [](Affine& g) {
             SetNode* a = g.NewSet();
             AddEdge(g, g.rootSet, a);
         },
         "Invalid set"},
        {"edge without target",
         [](Affine& g) {
             SetNode* a = AddSegment(g);
             AddEdge(g, g.rootSet, a)->target = nullptr;
         },
         "Invalid set"},
        {"stretch in an affine engine",
         [](Affine& g) {
             SetNode* a = AddSegment(g);
             AddEdge(g, g.rootSet, a, Map(MapType::Stretch, {0, 0, 1, 0.5}));
         },
         "Invalid map"},
        {"zero rotation axis in an unreachable set",
         [](Affine& g) {
             SetNode* a = AddSegment(g);
             AddEdge(g, g.rootSet, a);
             SetNode* lost = g.NewSet();
             AddEdge(g, lost, a, Map(MapType::Rotate, {0, 0, 0, 30, 1, 1}));
         },
         "Invalid map"},
        {"choose count above edge count",
         [](Affine& g) {
             // The segment set has only two edges, so choosing 3 of them is invalid.
             SetNode* a = AddSegment(g);
             a->choose = 3;
             AddEdge(g, g.rootSet, a);
         },
         "Invalid set"},
        {"maps contracting to one point",
         [](Affine& g) {
             SetNode* a = g.NewSet();
             AddEdge(g, a, a, Map(MapType::Scale, {0.5, 0.5, 0.5}));
             AddEdge(g, a, a, Map(MapType::Scale, {0.3, 0.3, 0.3}));
             AddEdge(g, g.rootSet, a);
         },
         "Set is void"},
        {"identity onto itself",
         [](Affine& g) {
             SetNode* a = g.NewSet();
             AddEdge(g, a, a);
             AddEdge(g, g.rootSet, a);
         },
         "Set is void"},
        {"expanding map onto itself",
         [](Affine& g) {
             SetNode* a = g.NewSet();
             AddEdge(g, a, a, Map(MapType::Scale, {2, 2, 2}));
             AddEdge(g, g.rootSet, a);
         },
         "Set is void"},
        {"rotation onto itself",
         [](Affine& g) {
             SetNode* a = g.NewSet();
             AddEdge(g, a, a, Map(MapType::Rotate, {0, 0, 1, 30, 1, 1}));
             AddEdge(g, g.rootSet, a);
         },
         "Set is void"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Affine g;
        MakeRoot(g);
        c.build(g);
        ASSERT_TRUE(PrepareEnds(g));
        EXPECT_EQ(g.stop, 1);
        EXPECT_STREQ(g.errorText, c.message);
        // A failure leaves randomChoice at 1.
        EXPECT_EQ(g.randomChoice, 1);
    }
}

// When stop is already set, Prepare returns with it still set and writes no message.
TEST(GraphPreparationTest, Prepare_StoppedByTheUserLeavesNoMessage) {
    Affine g;
    MakeRoot(g);
    AddEdge(g, g.rootSet, AddSegment(g));
    g.stop = 1;
    g.Prepare();
    EXPECT_EQ(g.stop, 1);
    EXPECT_STREQ(g.errorText, "");
    EXPECT_EQ(g.randomChoice, 1);
}

// With radians off, 90 is stored as π/2 and converted only once. Interning the expected record
// finds the stored map and returns its index.
TEST(GraphPreparationTest, Prepare_ConvertsRotationAnglesOnceUnlessRadians) {
    for (unsigned char radians : {0, 1}) {
        Affine g;
        SetNode* a = AddSegment(g);
        AddEdge(g, g.rootSet, a, Map(MapType::Rotate, {0, 0, 1, 90, 1, 1}));
        g.radians = radians;
        g.Prepare();
        ASSERT_EQ(g.stop, 0);
        const double angle =
            g.maps[g.InternMap(Map(MapType::Rotate, {0, 0, 1, radians ? 90 : M_PI / 2, 1, 1}))].p[3];
        EXPECT_DOUBLE_EQ(angle, radians ? 90 : M_PI / 2);
    }
}

// a's newest edge is its direct edge to c, so the merged one is next. Traced: scale 3 then
// translate (0,5,0) takes (1,1,1) to (3,3,3) and then to (3,8,3). Levels fall from the root to a
// to c.
TEST(GraphPreparationTest, Prepare_CollapsesChainsAndPrunesWhatTheyLeave) {
    Affine g;
    MakeRoot(g);
    SetNode* c = AddSegment(g);
    SetNode* b = g.NewSet();
    AddEdge(g, b, c, Map(MapType::Scale, {3, 3, 3}));
    SetNode* a = g.NewSet();
    AddEdge(g, a, b, Map(MapType::Translate, {0, 5, 0}));
    AddEdge(g, a, c);
    AddEdge(g, g.rootSet, a);
    g.Prepare();
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();

    // A -> B -> C became A -> C with translate o scale; B and the chain links of C are gone.
    const std::vector<SetNode*> sets = SetList(g);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], g.rootSet);
    EXPECT_EQ(sets[1], a);
    EXPECT_EQ(sets[2], c);
    Digraph::Subset* merged = a->edges->next;
    ASSERT_EQ(merged->target, c);
    Vec3 p{1, 1, 1};
    merged->Apply(p, p);
    EXPECT_EQ(p, (Vec3{3, 8, 3}));
    EXPECT_GT(a->level, c->level);
    EXPECT_GT(g.rootSet->level, a->level);
}

// loop's only edge points at itself, so it is not merged into a and stays a set of its own.
// Preparation then rejects it as void.
TEST(GraphPreparationTest, Prepare_DoesNotMergeIntoSelfLoops) {
    Affine g;
    MakeRoot(g);
    SetNode* loop = g.NewSet();
    AddEdge(g, loop, loop, Map(MapType::Scale, {0.5, 0.5, 0.5}));
    SetNode* seg = AddSegment(g);
    SetNode* a = g.NewSet();
    AddEdge(g, a, loop);
    AddEdge(g, a, seg);
    AddEdge(g, g.rootSet, a);
    ASSERT_TRUE(PrepareEnds(g));
    EXPECT_EQ(a->edges->next->target, loop);
    EXPECT_EQ(loop->edges->target, loop);
    // Its only map contracts everything to one point.
    EXPECT_STREQ(g.errorText, "Set is void");
}

// Of the two Bound maps around (1,0,0), the radius 1.5 one wins. Its radius² ends between 1, since
// the segment reaches 1 from the centre, and 2.25. The edge through the bound is not merged into
// seg.
TEST(GraphPreparationTest, Prepare_SmallestBoundWinsAndStopsMerging) {
    Affine g;
    MakeRoot(g);
    SetNode* seg = AddSegment(g);
    SetNode* bounded = g.NewSet();
    AddEdge(g, bounded, seg);
    SetNode* a = g.NewSet();
    AddEdge(g, a, bounded, Map(MapType::Bound, {1, 0, 0, 4}));
    AddEdge(g, a, bounded, Map(MapType::Bound, {1, 0, 0, 1.5}));
    AddEdge(g, g.rootSet, a);
    g.Prepare();
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();
    // The fit may shrink the bound but keeps its centre; the segment reaches 1 from it.
    EXPECT_EQ(bounded->centre, (Vec3{1, 0, 0}));
    EXPECT_LE(bounded->radius2, 1.5 * 1.5);
    EXPECT_GE(bounded->radius2, 1.0);
    EXPECT_EQ(a->edges->target, bounded);
    EXPECT_EQ(a->edges->map, 0);
}

// Edges are walked newest first. The ungrouped edge keeps a default multiplier. Group 5 is met
// first and takes the default seed value, and group 7 takes the next one. The later group-5 edge
// reuses the first value. The seed is then left advanced twice.
TEST(GraphPreparationTest, Prepare_GivesEachGroupOneMultiplierFromTheSeed) {
    Affine g;
    MakeRoot(g);
    SetNode* seg = AddSegment(g);
    SetNode* a = g.NewSet();
    AddEdge(g, a, seg)->group = 5;
    AddEdge(g, a, seg)->group = 7;
    AddEdge(g, a, seg)->group = 5;
    AddEdge(g, a, seg);
    AddEdge(g, g.rootSet, a);
    g.Prepare();
    ASSERT_EQ(g.stop, 0);

    MulCongruential40 first = MulCongruential40::DefaultSeed();
    MulCongruential40 second = first;
    second.Next();
    MulCongruential40 third = second;
    third.Next();
    Digraph::Subset* e = a->edges;
    EXPECT_EQ(e->multiplier, MulCongruential40{});
    EXPECT_EQ(e->next->multiplier, first);
    EXPECT_EQ(e->next->next->multiplier, second);
    EXPECT_EQ(e->next->next->next->multiplier, first);
    EXPECT_EQ(g.seed, third);
}

// a and b reach each other, so they get equal levels below the root. Both end with a fitted,
// non-empty bound.
TEST(GraphPreparationTest, Prepare_GivesCycleSetsEqualLevels) {
    // A = 0.5 B + 0.5 C + ..., B = 0.5 A + ...: a cycle through two sets with two edges each.
    Affine g;
    MakeRoot(g);
    SetNode* a = g.NewSet();
    SetNode* b = g.NewSet();
    AddSimilarities(g, a, 0.5, {{0, 0, 0}});
    AddSimilarities(g, b, 0.5, {{1, 0, 0}});
    AddSimilarities(g, a, 0.4, {{0, 1, 0}});
    AddEdge(g, a, b, Map(MapType::Scale, {0.5, 0.5, 0.5}));
    AddEdge(g, b, a, Map(MapType::Translate, {0, 0, 1}));
    AddEdge(g, b, b, Map(MapType::Scale, {0.3, 0.3, 0.3}));
    AddEdge(g, g.rootSet, a);
    g.Prepare();
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();
    EXPECT_EQ(a->level, b->level);
    EXPECT_GT(g.rootSet->level, a->level);
    EXPECT_TRUE(SetNodesOrdered(g.rootSet));
    EXPECT_GT(a->radius2, 0);
    EXPECT_GT(b->radius2, 0);
}

TEST(GraphPreparationTest, OrderSetsByLevel_SortsStablyByDescendingLevel) {
    Affine g;
    MakeRoot(g);
    SetNode* leaf1 = g.NewSet();
    SetNode* leaf2 = g.NewSet();
    SetNode* mid = g.NewSet();
    AddEdge(g, leaf1, leaf1);
    AddEdge(g, leaf2, leaf2);
    AddEdge(g, mid, leaf1);
    AddEdge(g, mid, leaf2);
    AddEdge(g, g.rootSet, leaf1);
    AddEdge(g, g.rootSet, mid);
    // Without Prepare, ordering alone puts the root first and mid above its two leaves. The leaves
    // keep a non-increasing order.
    g.OrderSetsByLevel();
    const std::vector<SetNode*> sets = SetList(g);
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0], g.rootSet);
    EXPECT_EQ(sets[1], mid);
    EXPECT_GE(sets[2]->level, sets[3]->level);
    EXPECT_TRUE(SetNodesOrdered(g.rootSet));
}

// Chains as scripts build them: S1 -> S2 -> ... -> Sn, each set with one edge.
TEST(GraphPreparationTest, Prepare_CollapsesAHundredThousandSetChain) {
    // 100000 single-edge sets, each moving 1e-3 up in y, collapse to one root edge into the
    // segment. Traced: the origin ends at y = 100.
    constexpr int n = 100000;
    Affine g;
    MakeRoot(g);
    SetNode* end = AddSegment(g);
    SetNode* next = end;
    for (int i = 0; i < n; ++i) {
        SetNode* s = g.NewSet();
        AddEdge(g, s, next, Map(MapType::Translate, {0, 1e-3, 0}));
        next = s;
    }
    AddEdge(g, g.rootSet, next);
    g.Prepare();
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();
    ASSERT_EQ(g.rootSet->edges->target, end);
    Vec3 p;
    g.rootSet->edges->Apply(p, p);
    EXPECT_NEAR(p.y, n * 1e-3, 1e-6);
}

TEST(GraphPreparationTest, LevelOrder_HandlesAHundredThousandSetChainWithoutRecursion) {
    // Each chain set has two edges, so this test calls pruning and ordering directly instead of
    // Prepare. lost cannot be reached and is removed, which leaves the root, the n chain sets and
    // end: n + 2.
    constexpr int n = 100000;
    Affine g;
    MakeRoot(g);
    SetNode* end = g.NewSet();
    AddEdge(g, end, end);
    SetNode* next = end;
    std::vector<SetNode*> chain;
    for (int i = 0; i < n; ++i) {
        SetNode* s = g.NewSet();
        AddEdge(g, s, next);
        AddEdge(g, s, next);
        chain.push_back(s);
        next = s;
    }
    AddEdge(g, g.rootSet, next);
    SetNode* lost = g.NewSet();
    AddEdge(g, lost, end);

    g.PruneUnreachable();
    EXPECT_EQ(SetList(g).size(), n + 2u);
    // Created newest first, the list already runs from the chain's top down; reverse the chain
    // part so that the sort has to move every set.
    g.rootSet->next = ReverseSetList(g.rootSet->next);
    g.OrderSetsByLevel();
    EXPECT_TRUE(SetNodesOrdered(g.rootSet));
    const std::vector<SetNode*> sets = SetList(g);
    EXPECT_EQ(sets[1], chain.back());
    EXPECT_EQ(sets.back(), end);
    for (std::size_t i = 1; i < sets.size(); ++i) {
        // After the sort, levels strictly decrease along the whole list.
        ASSERT_GT(sets[i - 1]->level, sets[i]->level);
    }
}

TEST(GraphPreparationTest, Prepare_HandlesAHundredThousandEdgeSet) {
    // Each edge has its own group and a y offset from 0 to 999. All 100000 edges to seg survive,
    // because separate edges to the same set are not merged.
    constexpr int n = 100000;
    Affine g;
    MakeRoot(g);
    SetNode* seg = AddSegment(g);
    SetNode* a = g.NewSet();
    for (int i = 0; i < n; ++i) {
        Digraph::Subset* e = AddEdge(g, a, seg, Map(MapType::Translate, {0, double(i % 1000), 0}));
        e->group = i + 1;
    }
    AddEdge(g, g.rootSet, a);
    ASSERT_TRUE(PrepareEnds(g));
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();
    EXPECT_EQ(EdgeCount(a), n);
    EXPECT_GT(a->radius2, 0);
}

} // namespace
