/*
 * Checks the sphere tree of an Affine engine against three known self-similar attractors and a few
 * small graphs built by hand. An Attractor lists uniform similarities together with its known
 * farthest point and similarity dimension. BuildScene turns the maps into a set reached from the
 * root, and Prepare fits the bounding spheres. The tests then compare fitted radii with chaos-game
 * points, weight sharing with the dimension, and ray hits with a brute-force cone test. Others
 * count random edge choices or check front-to-back sorting, cross sections, termination on
 * self-maps and an engine with no sets, driving MainWalker's state stack through Reset, Subdivide
 * and PopState.
 */
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/affine.h"
#include "engine/build_context.h"
#include "engine/walker.h"
#include "tests/engine/engine_test_support.h"

namespace {

// A uniform scaling about the origin followed by a translation, with no rotation; Apply gives
// scale * p + offset.
struct Similarity {
    double scale;
    Vec3 offset;
    Vec3 Apply(const Vec3& p) const { return p * scale + offset; }
};

struct Attractor {
    const char* name;
    std::vector<Similarity> maps;
    double farthest; // largest distance of the attractor from its centre, the origin
    // Similarity dimension d with N * scale^d = 1 for N maps of one scale; for example, 4 maps of
    // 0.5 give d = 2.
    double dimension;
};

Attractor Tetrahedron() {
    // Each map halves p and moves it halfway to a vertex v, so its fixed point is v itself; the
    // vertices lie sqrt(3) from the origin.
    Attractor a{"Sierpinski tetrahedron", {}, std::sqrt(3.0), 2};
    for (const Vec3& v : {Vec3{1, 1, 1}, Vec3{1, -1, -1}, Vec3{-1, 1, -1}, Vec3{-1, -1, 1}}) {
        a.maps.push_back({0.5, v * 0.5});
    }
    return a;
}

Attractor CubeSubdivision(const char* name, bool sponge) {
    Attractor a{
        name, {}, std::sqrt(3.0), sponge ? std::log(20.0) / std::log(3.0) : std::log(8.0) / std::log(3.0)};
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            for (int z = -1; z <= 1; ++z) {
                // Counts the zero coordinates of the cell. The sponge drops the 6 face cells (one
                // zero... two zeros) and the centre (three zeros), keeping 8 corners and 12 edge
                // cells; the dust keeps only the 8 corners.
                const int zeros = (x == 0) + (y == 0) + (z == 0);
                if (sponge ? zeros <= 1 : zeros == 0) {
                    // The fixed point of p / 3 + 2c / 3 is c, so the corner maps fix (±1, ±1, ±1)
                    // and the attractor fits in [-1, 1]^3, with farthest point sqrt(3).
                    a.maps.push_back({1.0 / 3, Vec3{double(x), double(y), double(z)} * (2.0 / 3)});
                }
            }
        }
    }
    return a;
}

std::vector<Attractor> KnownAttractors() {
    return {Tetrahedron(), CubeSubdivision("Menger sponge", true), CubeSubdivision("Cantor dust", false)};
}

// root -> A, with A the attractor's maps written as translate(o) scale(s) A.
SetNode* BuildScene(Affine& g, const Attractor& a) {
    MakeRoot(g);
    SetNode* set = g.NewSet();
    for (const Similarity& m : a.maps) {
        // Called once per map with a single offset, so each similarity is added on its own.
        AddSimilarities(g, set, m.scale, {m.offset});
    }
    AddEdge(g, g.rootSet, set);
    return set;
}

TEST(BoundingSphereTest, FittedRadius_HoldsAttractorWithinTwoPercent) {
    for (const Attractor& a : KnownAttractors()) {
        SCOPED_TRACE(a.name);
        Affine g;
        SetNode* set = BuildScene(g, a);
        g.Prepare();
        ASSERT_EQ(g.stop, 0) << g.errorText.Text();
        // All three attractors are symmetric about the origin, so the fitted centre must lie
        // there.
        EXPECT_NEAR(set->centre.Length2(), 0, 1e-20);
        const double radius = std::sqrt(set->radius2);
        // The radius must cover the farthest point and exceed it by at most 2%; for sqrt(3) that
        // means between 1.732 and 1.767.
        EXPECT_GE(radius, a.farthest);
        EXPECT_LE(radius, 1.02 * a.farthest);

        // Chaos-game points of the attractor lie inside the root sphere.
        const SetNode* root = g.rootSet;
        // A fixed seed makes the chaos game, and so any failure, repeat exactly.
        std::mt19937 gen(11);
        std::uniform_int_distribution<std::size_t> pick(0, a.maps.size() - 1);
        Vec3 p;
        for (int i = 0; i < 5000; ++i) {
            p = a.maps[pick(gen)].Apply(p);
            // Every map shrinks distances to the attractor by its scale (at most 0.5), so the
            // first points, still near the start, are skipped.
            if (i > 20) {
                // The 1e-12 relative slack allows for rounding in points that lie on the sphere
                // itself.
                ASSERT_LE((p - root->centre).Length2(), root->radius2 * (1 + 1e-12));
            }
        }
    }
}

TEST(SphereTreeTest, ShareWeights_EstimatesSimilarityDimension) {
    for (const Attractor& a : KnownAttractors()) {
        SCOPED_TRACE(a.name);
        Affine g;
        BuildScene(g, a);
        g.Prepare();
        ASSERT_EQ(g.stop, 0);
        ASSERT_TRUE(g.Reset(g.MainWalker()));
        for (int i = 0; i < 6; ++i) {
            // Each call refines the weights again; after six rounds the head's dimension is
            // expected to lie within 1e-6 of log N / log(1 / scale).
            ASSERT_TRUE(g.ShareWeights(g.MainWalker()));
        }
        EXPECT_NEAR(g.MainWalker().stack->dimension, a.dimension, 1e-6);
        // Equal children share their parent's weight equally.
        EXPECT_NEAR(g.MainWalker().stack->weight, g.MainWalker().stack->next->weight, 1e-15);
    }
}

// Counts which edge of a set the random choice follows over many node streams, by the sign of
// the child's centre along x (the two edges translate to -5 and +5).
std::vector<int> CountChoices(Affine& g, int draws) {
    EXPECT_TRUE(g.Reset(g.MainWalker()));
    // Reset pushes the root node and this Subdivide pushes its child, the node of the choosing
    // set; the cast below takes that head to be a Digraph state.
    EXPECT_TRUE(g.Subdivide(g.MainWalker(), g.MainWalker().stack));
    auto* node = static_cast<Digraph::DigraphState*>(g.MainWalker().stack);
    MulCongruential40 stream = MulCongruential40::DefaultSeed();
    std::vector<int> counts(3);
    for (int i = 0; i < draws; ++i) {
        // A local copy of the default stream advances one step per draw and is written into the
        // node, so each Subdivide of the same node draws from a fresh stream.
        stream.Next();
        node->stream = stream;
        EXPECT_TRUE(g.Subdivide(g.MainWalker(), node));
        // Subdivide pushes the chosen children above the node; each is binned by the sign of its
        // centre's x and popped until the node is the head again.
        for (Corvex::State* s = g.MainWalker().stack; s != node; s = g.MainWalker().stack) {
            counts[s->centre.x < -1 ? 0 : s->centre.x > 1 ? 2 : 1]++;
            g.MainWalker().PopState();
        }
    }
    return counts;
}

SetNode* Segment(Affine& g) {
    SetNode* s = g.NewSet();
    // Two half-size copies whose fixed points are 0 and (2, 0, 0).
    AddSimilarities(g, s, 0.5, {{0, 0, 0}, {1, 0, 0}});
    return s;
}

TEST(SphereTreeTest, Subdivide_PicksEdgesByTheWeightsWrittenInsideProducts) {
    // (translate(-5, 0, 0) B {1} + translate(5, 0, 0) B {3}) % 1: each weight sits on the inner edge
    // of its product's chain, which the preparation merges away.
    Affine g;
    MakeRoot(g);
    SetNode* b = Segment(g);
    SetNode* p = g.NewSet();
    // One edge is picked at each subdivision.
    p->choose = 1;
    for (double x : {-5.0, 5.0}) {
        SetNode* link = g.NewSet();
        AddEdge(g, p, link, Map(MapType::Translate, {x, 0, 0}));
        AddEdge(g, link, b)->weight = x < 0 ? 1 : 3;
    }
    AddEdge(g, g.rootSet, p);
    g.Prepare();
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();
    const std::vector<int> counts = CountChoices(g, 4000);
    // Each draw must give exactly one child, on one side or the other.
    EXPECT_EQ(counts[0] + counts[2], 4000);
    // Weight 3 of 1 + 3 gives 0.75; 0.03 is about four standard deviations of a 4000-draw share.
    EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.03);
}

TEST(SphereTreeTest, Subdivide_ChooseCountFollowsWeightsAndZeroStreams) {
    struct Case {
        const char* name;
        double weights[3]; // of the edges to x = -5, 0 and +5, in list order
        bool zeroStream;
        std::vector<int>
            expected; // for 1000 draws of 2 edges; empty: only the zero-weight edge is never picked
    };
    // Each case picks 2 of 3 edges per draw. With a zero weight, with all weights zero, or with a
    // zero stream, the edges to -5 and 0 are picked on every draw and the edge to +5 never is.
    const Case cases[] = {
        {"third weight 0", {1, 1, 0}, false, {}},
        {"all weights 0", {0, 0, 0}, false, {1000, 1000, 0}},
        {"zero stream", {1, 1, 1}, true, {1000, 1000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Affine g;
        MakeRoot(g);
        SetNode* b = Segment(g);
        SetNode* x = g.NewSet();
        x->choose = 2;
        // Adds the edges from +5 down to -5; weight i belongs to the translation 5 * (i - 1), so
        // weights[0] is the edge to -5.
        for (int i = 2; i >= 0; --i) {
            AddEdge(g, x, b, Map(MapType::Translate, {5.0 * (i - 1), 0, 0}))->weight = c.weights[i];
        }
        AddEdge(g, g.rootSet, x);
        if (c.zeroStream) {
            // A default-constructed generator stands for the zero stream of the case name.
            g.seed = MulCongruential40{};
        }
        g.Prepare();
        ASSERT_EQ(g.stop, 0);
        std::vector<int> counts;
        // CountChoices would overwrite the node's stream with one from DefaultSeed, so this loop
        // subdivides the node with the stream it got from g.seed.
        if (c.zeroStream) {
            ASSERT_TRUE(g.Reset(g.MainWalker()));
            ASSERT_TRUE(g.Subdivide(g.MainWalker(), g.MainWalker().stack));
            counts.assign(3, 0);
            Corvex::State* node = g.MainWalker().stack;
            for (int i = 0; i < 1000; ++i) {
                ASSERT_TRUE(g.Subdivide(g.MainWalker(), node));
                for (Corvex::State* s = g.MainWalker().stack; s != node; s = g.MainWalker().stack) {
                    counts[s->centre.x < -1 ? 0 : s->centre.x > 1 ? 2 : 1]++;
                    g.MainWalker().PopState();
                }
            }
        } else {
            counts = CountChoices(g, 1000);
        }
        if (c.expected.empty()) {
            EXPECT_EQ(counts[0], 1000);
            EXPECT_EQ(counts[1], 1000);
            EXPECT_EQ(counts[2], 0);
        } else {
            EXPECT_EQ(counts, c.expected);
        }
    }
}

TEST(SphereTreeTest, SortFrontToBack_OrdersNearestFirstAndKeepsTies) {
    Affine g;
    const double xs[] = {5, 1, 3, 1, -2, 4};
    // Pushed first, so this state lies deepest and marks where the sorted run ends.
    ASSERT_TRUE(g.MainWalker().PushState()); // the end of the list
    Corvex::State* end = g.MainWalker().stack;
    for (double x : xs) {
        ASSERT_TRUE(g.MainWalker().PushState());
        g.MainWalker().stack->centre = {x, 0, 0};
    }
    ASSERT_TRUE(g.MainWalker().PushState()); // the head
    Corvex::State* head = g.MainWalker().stack;
    // From the head down the list runs 4, -2, 1, 3, 1, 5, so three steps reach the 1 pushed
    // second.
    Corvex::State* tie = head->next->next->next; // the x = 1 pushed last
    g.MainWalker().sortReference = {1, 0, 0};
    g.SortFrontToBack(g.MainWalker(), end, head);
    std::vector<double> order;
    EXPECT_EQ(head->next, tie);
    for (Corvex::State* s = head->next; s != end; s = s->next) {
        order.push_back(s->centre.x);
    }
    // Distances from x = 1 are 0, 0, 2, 3, 3, 4. Both ties keep their list order: the later-pushed
    // 1 stays ahead of the earlier one, and 4 stays ahead of -2.
    EXPECT_EQ(order, (std::vector<double>{1, 1, 3, 4, -2, 5}));
}

// Rays from one eye towards a grid around the scene, threaded into the engine's ray list.
std::vector<RayRecord> MakeRays(const Vec3& eye, int side, double footprint) {
    // The records are linked through next pointers into this vector, so it must not grow or move
    // after MakeRays returns.
    std::vector<RayRecord> rays(side * side);
    for (int i = 0; i < side * side; ++i) {
        RayRecord& r = rays[i];
        r = RayRecord{};
        r.origin = eye;
        // Column i % side and row i / side span [-2, 2] in the plane z = 0; with side 60 the step
        // is 4 / 59.
        r.dir = Vec3{-2 + 4.0 * (i % side) / (side - 1), -2 + 4.0 * (i / side) / (side - 1), 0} - eye;
        r.dir.Normalize();
        // An infinite hit, with the Background flag, marks a ray that has met nothing yet.
        r.hit = std::numeric_limits<double>::infinity();
        r.flags = RayRecord::Active | RayRecord::Background;
        r.footprint = static_cast<float>(footprint);
        r.next = i + 1 < side * side ? &rays[i + 1] : nullptr;
    }
    return rays;
}

TEST(SphereTreeTest, IntersectRays_FindsTheNearestHitOfBruteForce) {
    const Attractor dust = CubeSubdivision("Cantor dust", false);
    std::vector<Vec3> centres;
    for (const Similarity& a : dust.maps) {
        for (const Similarity& b : dust.maps) {
            for (const Similarity& c : dust.maps) {
                // The three composed maps send the origin, the root sphere's centre, to the
                // centres of the 512 level-three nodes.
                centres.push_back(a.Apply(b.Apply(c.Apply(Vec3{}))));
            }
        }
    }
    // Pass 0 shares one eye and sorts children front to back; later passes start every ray from
    // its own point and visit children unsorted.
    for (int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        Affine g;
        BuildScene(g, dust);
        BuildContext context;
        g.context = &context;
        g.Prepare();
        ASSERT_EQ(g.stop, 0);

        // With this cone every node three levels below the set is solid and every node above is
        // not, so the hits are those of the 512 level-three spheres of cone width.
        const Vec3 eye{0.3, 0.2, -10};
        const double footprint = 0.025;
        const double setRadius = std::sqrt(g.rootSet->next->radius2);
        // A level-three node, of diameter 2R / 27, is narrower than the cone even at its nearest
        // possible distance (the 0.5 allows for pass 1's jitter of the origins). A level-two node,
        // of diameter 2R / 9, is at least as wide as the cone at its farthest.
        ASSERT_LT(2 * setRadius / 27, (10 - setRadius - 0.5) * footprint * g.coneFactor);
        ASSERT_GE(2 * setRadius / 9, (10 + setRadius + 0.5) * footprint * g.coneFactor);

        std::vector<RayRecord> rays = MakeRays(eye, 60, footprint);
        if (pass == 1) {
            for (std::size_t i = 0; i < rays.size(); ++i) {
                // Moves each origin by up to 0.5 in x and y, so the rays no longer share the eye.
                rays[i].origin = rays[i].origin + Vec3{0.5 * std::sin(i * 1.3), 0.5 * std::cos(i * 0.7), 0};
            }
        }
        g.MainWalker().rayList = &rays[0];
        g.MainWalker().eye = eye;
        g.MainWalker().pass = pass;
        // The nodes' shares of this 100 add up in context.progress as the walk finishes them.
        g.MainWalker().tileShare = 100;
        context.progress = 0;
        ASSERT_TRUE(g.IntersectRays(g.MainWalker()));
        // The finished nodes' shares add up to the whole tile.
        EXPECT_NEAR(context.progress, 100, 1e-9);

        int hits = 0;
        for (const RayRecord& r : rays) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const Vec3& c : centres) {
                // t is the distance along the ray to the point closest to c. Because |c - o|^2 -
                // t^2 is the squared distance off the ray, the entry distance t - sqrt(q) is where
                // the ray meets a sphere round c of the cone's width at t.
                const double t = (c - r.origin).Dot(r.dir);
                const double w = t * r.footprint * g.coneFactor;
                const double q = w * w + t * t - (c - r.origin).Length2();
                if (q >= 0 && t - std::sqrt(q) > 0) {
                    nearest = std::min(nearest, t - std::sqrt(q));
                }
            }
            if (std::isinf(nearest)) {
                EXPECT_EQ(r.hitMaterial, nullptr);
                EXPECT_TRUE(r.flags & RayRecord::Background);
            } else {
                ++hits;
                EXPECT_NEAR(r.hit, nearest, 1e-9);
                EXPECT_EQ(r.hitMaterial, &g.materials.front());
                EXPECT_FALSE(r.flags & RayRecord::Background);
            }
        }
        // Bounds the hit count so that the test needs some rays that hit and some that miss among
        // the 3600.
        EXPECT_GT(hits, 100);
        EXPECT_LT(hits, 3600);
    }
}

TEST(SphereTreeTest, IntersectRays_InCrossSectionRefinesOnlyAtThePlane) {
    // The dust has no points between z = -1/3 and 1/3, so a plane there shows nothing; its near
    // face lies in the plane z = -1.
    for (double offset : {0.0, -1.0}) {
        SCOPED_TRACE(offset);
        Affine g;
        BuildScene(g, CubeSubdivision("Cantor dust", false));
        g.Prepare();
        ASSERT_EQ(g.stop, 0);
        g.section = 1;
        g.sectionNormal = {0, 0, 1};
        g.sectionOffset = offset;
        // A far narrower cone than in the test above, so nodes are refined much deeper.
        std::vector<RayRecord> rays = MakeRays({0.3, 0.2, -10}, 40, 0.002);
        g.MainWalker().rayList = &rays[0];
        g.MainWalker().eye = {0.3, 0.2, -10};
        ASSERT_TRUE(g.IntersectRays(g.MainWalker()));
        int hits = 0;
        for (const RayRecord& r : rays) {
            if (r.hitMaterial) {
                ++hits;
                const Vec3 p = r.origin + r.dir * r.hit;
                // Hits must lie on the cut plane, within 0.1.
                EXPECT_NEAR(p.z, offset, 0.1);
            }
        }
        if (offset == 0) {
            EXPECT_EQ(hits, 0);
        } else {
            EXPECT_GT(hits, 10);
        }
    }
}

// A set whose only edge maps it onto itself: each refinement gives an equal node again.
void BuildSelfMapScene(Affine& g, int edges) {
    SetNode* a = g.NewSet();
    for (int i = 0; i < edges; ++i) {
        AddEdge(g, a, a,
                i == 0 ? Map(MapType::Rotate, {0, 0, 1, 0.5, 1, 1}) : Map(MapType::Scale, {0.5, 0.5, 0.5}));
    }
    AddEdge(g, g.rootSet, a);
    // Without Prepare, every set gets a unit radius here and each edge's map is built directly.
    for (SetNode* s = g.rootSet; s; s = s->next) {
        s->radius2 = 1;
        for (Digraph::Subset* e = s->edges; e; e = e->next) {
            ASSERT_TRUE(e->Build(g.maps[e->map]));
        }
    }
}

TEST(SphereTreeTest, Walks_EndOnSetsMappedOntoThemselves) {
    for (int edges : {1, 2}) {
        SCOPED_TRACE(edges);
        Affine g;
        BuildSelfMapScene(g, edges);
        std::vector<RayRecord> rays = MakeRays({0, 0, -10}, 4, 1e-4);
        auto walks = std::async(std::launch::async, [&g, &rays] {
            // ok is computed first but tested last, so the ray walk and the weight sharing run
            // even if Reset or Expand fails.
            bool ok = g.Reset(g.MainWalker()) && g.Expand(g.MainWalker(), 1);
            g.MainWalker().rayList = &rays[0];
            g.MainWalker().eye = {0, 0, -10};
            return g.IntersectRays(g.MainWalker()) && g.Reset(g.MainWalker()) &&
                   g.ShareWeights(g.MainWalker()) && ok;
        });
        // The walks run on another thread so that a walk that never ends fails after 10 seconds
        // rather than hanging the test.
        const bool ended = walks.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            // Raising stop makes the walks end, and the wait below keeps the thread from outliving
            // g and rays.
            g.stop = 1;
        }
        walks.wait();
        ASSERT_TRUE(ended);
        // stop still 0 means the walks ended on their own, not because of the timeout.
        EXPECT_EQ(g.stop, 0);
    }
}

TEST(SphereTreeTest, Subdivide_OfAnEngineWithoutSetsGivesNoChildren) {
    Affine g;
    ASSERT_TRUE(g.Reset(g.MainWalker()));
    Corvex::State* root = g.MainWalker().stack;
    EXPECT_TRUE(g.Subdivide(g.MainWalker(), root));
    // With no sets, Subdivide succeeds and pushes nothing above the root.
    EXPECT_EQ(g.MainWalker().stack, root);
}

} // namespace
