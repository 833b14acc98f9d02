#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/build_context.h"
#include "engine/mebius.h"
#include "engine/walker.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/render_scenes.h"

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Mebius::MebiusSubset Edge(const MapRecord& record) {
    Mebius::MebiusSubset e(nullptr, nullptr);
    EXPECT_TRUE(e.Build(record));
    return e;
}

Vec3 ApplyEdge(const Mebius::MebiusSubset& e, const Vec3& x) {
    Vec3 y;
    e.Apply(x, y);
    return y;
}

Vec3 Invert(const Vec3& x, const Vec3& centre, double radius) {
    const Vec3 d = x - centre;
    return centre + d * (radius * radius / d.Length2());
}

Vec3 Mirror(const Vec3& x, Vec3 n) {
    n.Normalize();
    return x - n * (2 * n.Dot(x));
}

Vec3 RandomUnit(std::mt19937& gen) {
    std::normal_distribution<double> d;
    Vec3 v{d(gen), d(gen), d(gen)};
    v.Normalize();
    return v;
}

struct MapCase {
    const char* name;
    MapRecord record;
    std::function<Vec3(const Vec3&)> direct;
};

std::vector<MapCase> MapCases() {
    const Vec3 axis = Vec3{1, 2, 2} * (1.0 / 3);
    const double angle = 0.7;
    const Vec3 c{1, 0.5, -1};
    const Vec3 n1{0, 0, 1};
    const Vec3 n2 = Vec3{1, 1, 0} * (1 / std::sqrt(2.0));
    return {
        {"scale, second and third factors ignored", Map(MapType::Scale, {2.5, 3, 4}),
         [](const Vec3& x) { return x * 2.5; }},
        {"negative scale", Map(MapType::Scale, {-0.5, -0.5, -0.5}), [](const Vec3& x) { return x * -0.5; }},
        {"translate", Map(MapType::Translate, {1, -2, 0.5}),
         [](const Vec3& x) {
             return x + Vec3{1, -2, 0.5};
         }},
        {"rotate", Map(MapType::Rotate, {1, 2, 2, angle}),
         [=](const Vec3& x) {
             return x * std::cos(angle) + axis.Cross(x) * std::sin(angle) +
                    axis * (axis.Dot(x) * (1 - std::cos(angle)));
         }},
        {"reflect", Map(MapType::Reflect, {0, 0, 3}),
         [](const Vec3& x) {
             return Mirror(x, {0, 0, 1});
         }},
        {"inverse", Map(MapType::Inverse, {c.x, c.y, c.z, 1.5}),
         [=](const Vec3& x) { return Invert(x, c, 1.5); }},
        {"inverse, negative radius", Map(MapType::Inverse, {c.x, c.y, c.z, -1.5}),
         [=](const Vec3& x) { return Invert(x, c, 1.5); }},
        // Inversion in the sphere about -n/a that is orthogonal to the unit sphere, then F(n).
        {"stretch", Map(MapType::Stretch, {0, 0, 2, 0.5}),
         [=](const Vec3& x) { return Mirror(Invert(x, n1 * -2.0, std::sqrt(3.0)), n1); }},
        {"stretch, negative shift", Map(MapType::Stretch, {1, 1, 0, -0.3}),
         [=](const Vec3& x) { return Mirror(Invert(x, n2 * (1 / 0.3), std::sqrt(1 / 0.09 - 1)), n2); }},
    };
}

TEST(MebiusMapTest, Build_MapsPointsAsTheDefiningFormulas) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> d(-3, 3);
    for (const MapCase& m : MapCases()) {
        SCOPED_TRACE(m.name);
        const Mebius::MebiusSubset e = Edge(m.record);
        for (int i = 0; i < 50; ++i) {
            const Vec3 x{d(gen), d(gen), d(gen)};
            const Vec3 expected = m.direct(x);
            ExpectNear(ApplyEdge(e, x), expected, 1e-9 * (1 + std::sqrt(expected.Length2())));
        }
    }
}

// Samples points on the sphere, maps them one by one and checks that they lie on the image sphere
// that MapSphere5x5 gives, also when the image is the outside of that sphere.
void ExpectImageSphereHoldsImagePoints(const MebiusTransform& t, const std::function<Vec3(const Vec3&)>& map,
                                       const Vec3& centre, double radius, bool proper, std::mt19937& gen) {
    Vec3 c = centre;
    double r2 = radius * radius;
    EXPECT_EQ(MapSphere5x5(t, c, r2), proper);
    ASSERT_GT(r2, 0);
    const double r = std::sqrt(r2);
    for (int i = 0; i < 40; ++i) {
        const Vec3 image = map(centre + RandomUnit(gen) * radius);
        EXPECT_NEAR(std::sqrt((image - c).Length2()), r, 1e-9 * (1 + r + std::sqrt(c.Length2())));
    }
}

TEST(MebiusMapTest, MapSphere5x5_ImageSphereHoldsTheImagesOfItsPoints) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-4, 4);
    std::uniform_real_distribution<double> radii(0.05, 1.5);
    for (const MapCase& m : MapCases()) {
        SCOPED_TRACE(m.name);
        const Mebius::MebiusSubset e = Edge(m.record);
        // The point that the map sends to infinity, when there is one.
        const bool inversion = m.record.type == MapType::Inverse || m.record.type == MapType::Stretch;
        const Vec3 pole = m.record.type == MapType::Inverse ? Vec3{1, 0.5, -1}
                          : m.record.type == MapType::Stretch
                              ? Vec3{m.record.p[0], m.record.p[1], m.record.p[2]} * (-1 / m.record.p[3])
                              : Vec3{};
        for (int i = 0; i < 20; ++i) {
            const Vec3 centre{d(gen), d(gen), d(gen)};
            const double radius = radii(gen);
            const double distance = std::sqrt((centre - pole).Length2());
            if (inversion && std::fabs(distance - radius) < 0.05) {
                continue; // nearly through the pole: the image is nearly a plane
            }
            const bool proper = !inversion || distance > radius;
            ExpectImageSphereHoldsImagePoints(e.transform, m.direct, centre, radius, proper, gen);
        }
    }
}

TEST(MebiusMapTest, Compose_EqualsApplyingInTurn) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> d(-2, 2);
    const std::vector<MapCase> cases = MapCases();
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<const MapCase*> chain;
        Mebius::MebiusSubset composite = Edge(Map(MapType::Identity));
        for (int k = 0; k < 4; ++k) {
            chain.push_back(&cases[gen() % cases.size()]);
            composite.Compose(Edge(chain.back()->record));
        }
        const Vec3 x{d(gen), d(gen), d(gen)};
        Vec3 expected = x;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            expected = (*it)->direct(expected);
        }
        ExpectNear(ApplyEdge(composite, x), expected, 1e-7 * (1 + std::sqrt(expected.Length2())));
    }
}

TEST(MebiusMapTest, Multiply5x5_AllowsOutputToBeBothOperands) {
    const MebiusTransform a = Edge(Map(MapType::Stretch, {1, 2, 3, 0.4})).transform;
    MebiusTransform expected;
    Multiply5x5(expected, a, MebiusTransform(a));
    MebiusTransform squared = a;
    Multiply5x5(squared, squared, squared);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(squared.m[i], expected.m[i]) << i;
    }
}

TEST(MebiusMapTest, Build_KnownImages) {
    const Mebius::MebiusSubset stretch = Edge(Map(MapType::Stretch, {0, 0, 2, 0.5}));
    ExpectNear(ApplyEdge(stretch, {}), {0, 0, 0.5}, 1e-15);
    Vec3 c{0, 0, 0};
    double r2 = 1;
    EXPECT_TRUE(MapSphere5x5(stretch.transform, c, r2));
    ExpectNear(c, {0, 0, 0}, 1e-12);
    EXPECT_NEAR(r2, 1, 1e-12);

    const Mebius::MebiusSubset inverse = Edge(Map(MapType::Inverse, {0, 0, 0, 2}));
    c = {4, 0, 0};
    r2 = 1;
    EXPECT_TRUE(MapSphere5x5(inverse.transform, c, r2));
    ExpectNear(c, {16.0 / 15, 0, 0}, 1e-14);
    EXPECT_NEAR(r2, 16.0 / 225, 1e-14);

    // The origin, sent to infinity, lies inside this sphere: its image is an outside.
    c = {0.5, 0, 0};
    r2 = 4;
    EXPECT_FALSE(MapSphere5x5(inverse.transform, c, r2));

    ExpectNear(ApplyEdge(Edge(Map(MapType::Rotate, {0, 0, 1, M_PI / 2})), {1, 0, 0}), {0, 1, 0}, 1e-15);
    ExpectNear(ApplyEdge(Edge(Map(MapType::Reflect, {0, 0, 3})), {1, 2, 3}), {1, 2, -3}, 0);

    c = {1, 0, 0};
    r2 = 1;
    EXPECT_TRUE(MapSphere5x5(Edge(Map(MapType::Scale, {2, 2, 2})).transform, c, r2));
    ExpectNear(c, {2, 0, 0}, 0);
    EXPECT_EQ(r2, 4);

    // A tiny shift is the identity, whatever its direction.
    const MebiusTransform tiny = Edge(Map(MapType::Stretch, {0, 0, 0, 0.000001})).transform;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(tiny.m[i], MebiusTransform().m[i]);
    }

    // scale(0) collapses space onto the origin instead of filling the matrix with 1/0.
    ExpectNear(ApplyEdge(Edge(Map(MapType::Scale, {0, 0, 0})), {3, 4, 5}), {0, 0, 0}, 0);
}

TEST(MebiusMapTest, Build_RejectsRecordsThisEngineCannotTake) {
    const MapRecord rejected[] = {
        Map(MapType::Stretch, {0, 0, 1, 1}),
        Map(MapType::Stretch, {0, 0, 1, -1.5}),
        Map(MapType::Stretch, {0, 0, 0, 0.5}),
        Map(MapType::Inverse, {0, 0, 0, 1e-16}),
        Map(MapType::Rotate, {0, 0, 0, 1}),
        Map(MapType::Reflect, {0, 0, 0}),
        Map(MapType::Matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
        Map(MapType::Affine2d, {1, 0, 0, 1, 0, 0}),
        Map(MapType::RotateV, {1, 0, 0, 0, 1, 0}),
        Map(MapType::Weight, {0.5}),
        Map(MapType::Bound, {0, 0, 0, 1}),
        Map(static_cast<MapType>(13)),
    };
    for (const MapRecord& r : rejected) {
        Mebius::MebiusSubset e(nullptr, nullptr);
        EXPECT_FALSE(e.Build(r)) << static_cast<int>(r.type) << " " << r.p[3];
    }

    Mebius g;
    SetNode* root = MakeRoot(g);
    SetNode* a = g.NewSet();
    AddEdge(g, root, a);
    AddEdge(g, a, a, Map(MapType::Matrix, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}));
    g.Prepare();
    EXPECT_EQ(g.stop, 1);
    EXPECT_STREQ(g.errorText.Text(), "Invalid map");
}

// An engine with a root state whose transform is `parent`, and a set A with the given sphere.
struct ChildFixture : ::testing::Test {
    void SetUp() override {
        MakeRoot(g);
        target = g.NewSet();
        AddEdge(g, g.rootSet, target);
        ASSERT_TRUE(g.Reset(g.MainWalker()));
    }
    Mebius::MebiusState& Top() { return *static_cast<Mebius::MebiusState*>(g.MainWalker().stack); }

    Mebius g;
    SetNode* target = nullptr;
};

TEST_F(ChildFixture, ChildState_MapsTargetSphereUnderParentThenEdge) {
    Mebius::MebiusState& parent = Top();
    parent.transform = Edge(Map(MapType::Translate, {0, 2, 0})).transform;
    target->centre = {4, 0, 0};
    target->radius2 = 1;
    Mebius::MebiusSubset edge = Edge(Map(MapType::Inverse, {0, 0, 0, 2}));
    edge.target = target;
    ASSERT_TRUE(g.MainWalker().PushState());
    EXPECT_TRUE(g.ChildState(g.MainWalker(), parent, edge));
    ExpectNear(Top().centre, {16.0 / 15, 2, 0}, 1e-14);
    EXPECT_NEAR(Top().radius2, 16.0 / 225, 1e-14);
    MebiusTransform expected;
    Multiply5x5(expected, parent.transform, edge.transform);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(Top().transform.m[i], expected.m[i]);
    }
}

TEST_F(ChildFixture, Subdivide_GivesHugeRadiusWhenImageIsNoProperSphere) {
    Digraph::Subset* edge = g.rootSet->edges;
    edge->map = g.InternMap(Map(MapType::Inverse, {0, 0, 0, 2}));
    ASSERT_TRUE(edge->Build(g.maps[edge->map]));
    struct Case {
        const char* name;
        Vec3 centre;
        double radius2;
    };
    // The first sphere holds the centre of the inversion; the second passes through it, so its
    // image is a plane and has no finite centre.
    for (const Case& c : {Case{"outside", {0.5, 0, 0}, 4}, Case{"plane", {1, 0, 0}, 1}}) {
        SCOPED_TRACE(c.name);
        target->centre = c.centre;
        target->radius2 = c.radius2;
        ASSERT_TRUE(g.Reset(g.MainWalker()));
        Corvex::State* parent = g.MainWalker().stack;
        parent->centre = {0, 0, 7};
        ASSERT_TRUE(g.Subdivide(g.MainWalker(), parent));
        ASSERT_NE(g.MainWalker().stack, parent);
        EXPECT_EQ(g.MainWalker().stack->radius2, 1e10);
        EXPECT_TRUE(std::isfinite(g.MainWalker().stack->centre.Length2()));
    }
}

// A walk of the chaos game on the inversion dust: a point of the part inside ball j, inverted in
// ball i != j, is a point of the part inside ball i.
struct DustWalk {
    explicit DustWalk(double radius) : radius(radius), corners(render_scenes::TetrahedronCorners()) {}
    int Step(std::mt19937& gen) {
        int i = static_cast<int>(gen() % 3);
        i += i >= part ? 1 : 0;
        point = Invert(point, corners[i], radius);
        part = i;
        return part;
    }
    double radius;
    std::vector<Vec3> corners;
    int part = 0;
    Vec3 point{1, 1, 1};
};

// The parts of the dust in the order the scene builder created them.
std::vector<SetNode*> DustParts(SetNode* dust) {
    std::vector<SetNode*> parts;
    for (Digraph::Subset* e = dust->edges; e; e = e->next) {
        parts.insert(parts.begin(), e->target);
    }
    return parts;
}

bool Inside(const Vec3& p, const SetNode* set) {
    return (p - set->centre).Length2() <= set->radius2 * (1 + 1e-9);
}

TEST(MebiusSceneTest, Prepare_BoundingSpheresHoldChaosGamePoints) {
    const double radius = 1.3;
    Mebius g;
    SetNode* root = MakeRoot(g);
    SetNode* dust = render_scenes::InversionDust(g, radius);
    // The other root edge inverts the whole dust in the unit sphere about its centre, which its
    // fitted sphere holds: that node's image is no proper sphere, and the centre's search starts
    // on the point sent to infinity.
    SetNode* inverted = g.NewSet();
    AddEdge(g, inverted, dust, Map(MapType::Inverse, {0, 0, 0, 1}));
    AddEdge(g, inverted, dust, Map(MapType::Translate, {0, 0, 0.01}));
    AddEdge(g, root, inverted);
    AddEdge(g, root, dust);
    ASSERT_TRUE(PrepareEnds(g));
    ASSERT_EQ(g.stop, 0) << g.errorText.Text();

    const std::vector<SetNode*> parts = DustParts(dust);
    ASSERT_EQ(parts.size(), 4u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ExpectNear(parts[i]->centre, render_scenes::TetrahedronCorners()[i], 0);
        EXPECT_LE(parts[i]->radius2, radius * radius);
    }
    // The dust lies on the sphere about the origin orthogonal to the four balls.
    const double orthogonal2 = 3 - radius * radius;
    EXPECT_GE(dust->radius2, orthogonal2);
    EXPECT_LE(dust->radius2, 1.0404 * orthogonal2);
    ASSERT_TRUE(std::isfinite(inverted->centre.Length2()));
    ASSERT_LT(inverted->radius2, 100);

    std::mt19937 gen(17);
    DustWalk walk(radius);
    for (int n = 0; n < 4000; ++n) {
        const int part = walk.Step(gen);
        if (n < 100) {
            continue;
        }
        ASSERT_TRUE(Inside(walk.point, parts[part])) << n;
        ASSERT_TRUE(Inside(walk.point, dust)) << n;
        ASSERT_TRUE(Inside(walk.point, root)) << n;
        const Vec3 image = Invert(walk.point, {0, 0, 0}, 1);
        ASSERT_TRUE(Inside(image, inverted)) << n;
        ASSERT_TRUE(Inside(image, root)) << n;
    }
}

TEST(MebiusSceneTest, Prepare_EndsWhenNoBoundKeepsThePolesOut) {
    Mebius g;
    AddEdge(g, MakeRoot(g), render_scenes::InversionDust(g, 1.3, false));
    ASSERT_TRUE(PrepareEnds(g));
    EXPECT_EQ(g.stop, 1);
    EXPECT_STREQ(g.errorText.Text(), "Set is void");
}

// Gives `from` the edge m1 m2 ... into `to`, written as the script writes a chain of maps.
void AddMapChain(Mebius& g, SetNode* from, SetNode* to, std::initializer_list<MapRecord> maps) {
    SetNode* at = from;
    std::size_t left = maps.size();
    for (const MapRecord& m : maps) {
        SetNode* next = --left == 0 ? to : g.NewSet();
        AddEdge(g, at, next, m);
        at = next;
    }
}

// Without a bound the fitting starts from a sphere that holds the pole of an inversion or stretch.
// When no point of the set is found outside the centre the set is void; when some node stays the
// image of such a sphere at every depth, no walk could end, and the build asks for a bound. With a
// bound round the set, each scene prepares.
TEST(MebiusSceneTest, Prepare_WithoutBoundAroundThePolesEndsWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(Mebius&, SetNode*, SetNode*)> maps; // the edges of the set into its bound
        const char* unbounded;
    };
    const std::vector<Case> cases = {
        {"stretched halves",
         [](Mebius& g, SetNode* core, SetNode* a) {
             AddMapChain(g, core, a, {Map(MapType::Stretch, {1, 0, 0, 0.5}), Map(MapType::Scale, {0.5})});
             AddMapChain(g, core, a, {Map(MapType::Stretch, {-1, 0, 0, 0.5}), Map(MapType::Scale, {0.5})});
         },
         "Set is void"},
        {"stretch beside a scale",
         [](Mebius& g, SetNode* core, SetNode* a) {
             AddEdge(g, core, a, Map(MapType::Scale, {0.3}));
             AddMapChain(g, core, a, {Map(MapType::Stretch, {1, 0, 0, 0.6}), Map(MapType::Scale, {0.3})});
         },
         "Set is unbounded: give it a bound"},
        {"gasket with an inversion",
         [](Mebius& g, SetNode* core, SetNode* a) {
             AddMapChain(g, core, a, {Map(MapType::Scale, {0.5}), Map(MapType::Translate, {0, 1, 0})});
             AddMapChain(g, core, a,
                         {Map(MapType::Scale, {0.5}), Map(MapType::Translate, {-0.943, -0.333, -0.544})});
             AddMapChain(g, core, a,
                         {Map(MapType::Scale, {0.5}), Map(MapType::Translate, {0.943, -0.333, -0.544})});
             AddMapChain(g, core, a,
                         {Map(MapType::Inverse, {0, 0, 0, 1}), Map(MapType::Translate, {0, 0, 3})});
         },
         "Set is unbounded: give it a bound"},
    };
    for (const Case& c : cases) {
        for (bool bounded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bounded ? " with a bound" : ""));
            Mebius g;
            SetNode* root = MakeRoot(g);
            SetNode* a = g.NewSet();
            SetNode* core = g.NewSet();
            AddEdge(g, a, core, bounded ? Map(MapType::Bound, {0, 0, 0, 1.2}) : Map(MapType::Identity));
            c.maps(g, core, a);
            AddEdge(g, root, a);
            ASSERT_TRUE(PrepareEnds(g));
            if (bounded) {
                EXPECT_EQ(g.stop, 0) << g.errorText.Text();
                EXPECT_LE(core->radius2, 1.44);
            } else {
                EXPECT_EQ(g.stop, 1);
                EXPECT_STREQ(g.errorText.Text(), c.unbounded);
            }
        }
    }
}

TEST(MebiusSceneTest, Render_DrawsTheInversionDust) {
    using namespace render_scenes;
    BuildContext context;
    context.SetRequestedSize(64, 48);
    context.memoryBudget = 64 << 20;
    Mebius g;
    ResetScene(g);
    g.context = &context;
    // Nearly touching balls: the dust becomes an Apollonian gasket on the sphere orthogonal to all four.
    Build(g, InversionDust(g, 1.41));
    LookAt(g, {1.2, 0.8, -2.5}, {0, 0, 0});
    AddLight(g, {2, 4, -3}, 0.6);
    g.ambient[0] = g.ambient[1] = g.ambient[2] = 0.15;
    ASSERT_TRUE(g.Render()) << g.errorText.Text();

    int lit = 0;
    for (std::uint32_t y = 0; y < context.height; ++y) {
        const unsigned char* row = context.pixels + y * context.stride;
        for (std::uint32_t x = 0; x < context.width; ++x) {
            lit += row[3 * x] || row[3 * x + 1] || row[3 * x + 2];
        }
    }
    // The gasket's arcs cover a good part of the view, but far from all of it.
    EXPECT_GT(lit, 64 * 48 / 20);
    EXPECT_LT(lit, 64 * 48 * 3 / 4);
}

} // namespace
