/*
 * Tests the engine's data model without rendering. It checks the defaults of a new Affine, the
 * walker's state stack with its limit and free list, the root state that Reset builds, and the set
 * list order that NewSet keeps. It also covers map interning and normalisation, Fail, and Mebius
 * edges composed as 5x5 sphere maps. Graphs are built with the helpers in engine_test_support.h,
 * which link each new edge in front of a set's list.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/affine.h"
#include "engine/mebius.h"
#include "engine/walker.h"
#include "tests/engine/engine_test_support.h"

namespace {

// A new engine starts with one material and no lights, sets or maps. Its seed is the generator's
// default and randomChoice is 1.
TEST(EngineModelTest, NewEngine_HasDefaultsForEveryField) {
    Affine engine;
    ASSERT_EQ(engine.materials.size(), 1u);
    const MaterialRecord& m = engine.materials.front();
    EXPECT_EQ(m.diffuse[0], 1.7);
    EXPECT_EQ(m.specular[2], 0.4);
    EXPECT_EQ(m.ambient[1], 1.0);
    EXPECT_EQ(m.shininess, 5.0);
    EXPECT_EQ(m.power, 3.0);
    EXPECT_TRUE(engine.lights.empty());
    EXPECT_EQ(engine.rootSet, nullptr);
    EXPECT_TRUE(engine.maps.empty());
    EXPECT_EQ(engine.seed, MulCongruential40::DefaultSeed());
    EXPECT_EQ(engine.randomChoice, 1);
    EXPECT_EQ(engine.stop, 0);
    EXPECT_STREQ(engine.errorText, "");
    EXPECT_EQ(engine.shadowCone, 1.0);
    EXPECT_EQ(engine.reflectBackground, 0);

    // A camera statement that was only parsed leaves these as they are, so they must be sound.
    EXPECT_EQ(engine.fov, 0.8726646259944445);
    EXPECT_EQ(engine.autoCamera, 1);
    EXPECT_EQ(engine.stereo, 0);
    EXPECT_EQ(engine.direction, (Vec3{0, 0, 1}));
    EXPECT_EQ(engine.vertical, (Vec3{0, 1, 0}));
    // The default position only has to differ from the origin.
    EXPECT_GT((engine.position - Vec3{}).Length2(), 0);
}

// kStateLimit + 1 pushes succeed. The next push fails without creating a state, so stateCount
// stays at kStateLimit + 1.
TEST(EngineModelTest, PushState_CreatesAtMostOneStateBeyondTheLimit) {
    Affine engine;
    for (int i = 0; i <= Corvex::kStateLimit; ++i) {
        ASSERT_TRUE(engine.MainWalker().PushState());
    }
    EXPECT_EQ(engine.MainWalker().stateCount, Corvex::kStateLimit + 1);
    EXPECT_FALSE(engine.MainWalker().PushState());
    EXPECT_EQ(engine.MainWalker().stateCount, Corvex::kStateLimit + 1);

    // A freed state is reused without creating one.
    ASSERT_TRUE(engine.MainWalker().PopState());
    // After a pop, the freed state is reused, so this push succeeds even though the count is at
    // the cap. ReleaseStates empties the stack, and FreeStateLists then frees everything and sets
    // the count back to 0.
    EXPECT_TRUE(engine.MainWalker().PushState());
    engine.MainWalker().ReleaseStates();
    EXPECT_EQ(engine.MainWalker().stack, nullptr);
    EXPECT_FALSE(engine.MainWalker().PopState());
    engine.MainWalker().FreeStateLists();
    EXPECT_EQ(engine.MainWalker().stateCount, 0);
    EXPECT_EQ(engine.MainWalker().freeStates, nullptr);
}

// On an empty list, NewSet creates the root first, so a is a second set after it. Reset replaces
// the pushed state with a single root state: identity transform, the root's centre and radius2,
// stream from the seed, weight 1, dimension 2 and no material.
TEST(EngineModelTest, Reset_PushesRootStateOfRootSet) {
    Affine engine;
    SetNode* a = engine.NewSet();
    engine.rootSet->centre = {1, 2, 3};
    engine.rootSet->radius2 = 4;
    ASSERT_TRUE(engine.MainWalker().PushState());
    ASSERT_TRUE(engine.Reset(engine.MainWalker()));
    auto* root = static_cast<Affine::AffineState*>(engine.MainWalker().stack);
    EXPECT_EQ(root->next, nullptr);
    EXPECT_EQ(root->set, engine.rootSet);
    EXPECT_EQ(root->centre, (Vec3{1, 2, 3}));
    EXPECT_EQ(root->radius2, 4);
    EXPECT_EQ(root->stream, engine.seed);
    EXPECT_EQ(root->weight, 1.0);
    EXPECT_EQ(root->dimension, 2.0);
    EXPECT_EQ(root->material, nullptr);
    EXPECT_EQ(root->transform.Apply(Vec3{5, 6, 7}), (Vec3{5, 6, 7}));
    EXPECT_NE(a, engine.rootSet);
}

// The root stays at the head and each new set is inserted right after it, so the order is root, b,
// a. Edges start with weight 1, group 0, measure 0 and no material.
TEST(EngineModelTest, NewSet_KeepsRootFirstAndNewestNext) {
    Affine engine;
    engine.ClearSets();
    EXPECT_EQ(engine.rootSet, nullptr);

    SetNode* a = engine.NewSet();
    SetNode* b = engine.NewSet();
    ASSERT_NE(engine.rootSet, nullptr);
    EXPECT_EQ(engine.rootSet->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->choose, 0);
    EXPECT_EQ(a->edges, nullptr);

    Digraph::Subset* e = AddEdge(engine, a, b);
    EXPECT_EQ(e->weight, 1.0);
    EXPECT_EQ(e->group, 0);
    EXPECT_EQ(e->measure, 0.0);
    EXPECT_EQ(e->material, nullptr);
    engine.ClearSets();
    EXPECT_EQ(engine.rootSet, nullptr);
}

// Equal records share one index. A Scale with argumentCount 1 and a stray fourth value still
// matches index 1, so neither field makes a record distinct. Three records plus 61 translations
// make 64 records, and one more grows the capacity to at least 128.
TEST(EngineModelTest, InternMap_KeepsEachDistinctRecordOnce) {
    Affine engine;
    EXPECT_EQ(engine.InternMap(Map(MapType::Identity)), 0);
    EXPECT_EQ(engine.maps.size(), 1u);
    EXPECT_EQ(engine.InternMap(Map(MapType::Scale, {2, 2, 2})), 1);
    EXPECT_EQ(engine.InternMap(Map(MapType::Empty)), 2);
    MapRecord scale = Map(MapType::Scale, {2, 2, 2, 99});
    scale.argumentCount = 1;
    EXPECT_EQ(engine.InternMap(scale), 1);
    for (int i = 0; i < 61; ++i) {
        engine.InternMap(Map(MapType::Translate, {double(i), 0, 0}));
    }
    EXPECT_EQ(engine.maps.size(), 64u);
    engine.InternMap(Map(MapType::Translate, {-1, 0, 0}));
    EXPECT_GE(engine.maps.capacity(), 128u);
}

struct NormalizeCase {
    MapRecord in;
    int count;
    bool accepted;
    MapRecord out;
};

// Short lists are completed by type. Scale {2} becomes {2,2,2}, and scale 1 becomes Identity. A
// lone rotation angle turns about the z axis with 1, 1 appended. Translate pads z with 0, and
// Inverse becomes {0,0,0,1}. Two-value scales, empty rotations and one-value translations are
// rejected.
TEST(MapRecordTest, Normalize_CompletesShortArgumentLists) {
    const NormalizeCase cases[] = {
        {Map(MapType::Scale, {2}), 1, true, Map(MapType::Scale, {2, 2, 2})},
        {Map(MapType::Scale, {1}), 1, true, Map(MapType::Identity)},
        {Map(MapType::Scale, {1, 2}), 2, false, {}},
        {Map(MapType::Rotate, {90}), 1, true, Map(MapType::Rotate, {0, 0, 1, 90, 1, 1})},
        {Map(MapType::Rotate, {1, 0, 0, 90}), 4, true, Map(MapType::Rotate, {1, 0, 0, 90, 1, 1})},
        {Map(MapType::Rotate), 0, false, {}},
        {Map(MapType::Translate, {1, 2}), 2, true, Map(MapType::Translate, {1, 2, 0})},
        {Map(MapType::Translate, {1}), 1, false, {}},
        {Map(MapType::Inverse), 0, true, Map(MapType::Inverse, {0, 0, 0, 1})},
        {Map(MapType::Matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 9, true,
         Map(MapType::Matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {Map(MapType::Empty), 0, true, Map(MapType::Empty)},
    };
    for (const NormalizeCase& c : cases) {
        MapRecord r = c.in;
        ASSERT_EQ(MapRecord::Normalize(r, c.count), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(MapRecord::Equals(r, c.out));
        }
    }
    EXPECT_FALSE(MapRecord::Equals(Map(MapType::Empty), Map(MapType::Identity)));
}

TEST(EngineModelTest, Fail_SetsStopAndMessage) {
    Affine engine;
    engine.Fail("Invalid set");
    EXPECT_EQ(engine.stop, 1);
    EXPECT_STREQ(engine.errorText, "Invalid set");
}

// With 5x5 storage, m[18] is entry (3,3) and m[24] is entry (4,4). The unit sphere at (1,0,0) maps
// to centre (2,0,0) with radius² 4. Composing the edge with itself scales by 4, so (1,1,0) goes to
// (4,4,0). CopySubset returns a new object that the caller deletes.
TEST(MebiusShellTest, EdgesComposeAsSphereMaps) {
    Mebius engine;
    SetNode* a = engine.NewSet();
    Digraph::Subset* e = AddEdge(engine, engine.rootSet, a);
    EXPECT_TRUE(e->Build(engine.maps[0]));
    auto* edge = static_cast<Mebius::MebiusSubset*>(e);
    // Uniform scale by 2: (3,3) = 1/2, (4,4) = 2.
    edge->transform.m[18] = 0.5;
    edge->transform.m[24] = 2;
    Vec3 centre{1, 0, 0};
    double r2 = 1;
    EXPECT_TRUE(MapSphere5x5(edge->transform, centre, r2));
    EXPECT_NEAR(centre.x, 2, 1e-12);
    EXPECT_NEAR(r2, 4, 1e-12);
    Digraph::Subset* copy = engine.CopySubset(*e);
    copy->Compose(*e);
    Vec3 p{1, 1, 0};
    copy->Apply(p, p);
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.y, 4, 1e-12);
    delete copy;
    ASSERT_TRUE(engine.Reset(engine.MainWalker()));
    // Reset starts the Mebius root state from the identity, so entry (3,3) is 1 again.
    EXPECT_EQ(static_cast<Mebius::MebiusState*>(engine.MainWalker().stack)->transform.m[18], 1);
}

} // namespace
