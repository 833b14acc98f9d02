/*
 * Checks the geometry pieces of the affine engine against hand-worked results: vector
 * normalisation, the largest eigenvalue of M Mt against a power-iteration reference, composition
 * of transforms, the map each map type builds or refuses, and the squared radius a child state
 * gets. The last test needs a fixed order of calls: make a set, add and build an edge from the
 * root set to it, reset the main walker, take its root state, push a state and only then derive
 * the child state from root and edge.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/affine.h"
#include "engine/affine_transform.h"
#include "engine/vec3.h"
#include "engine/walker.h"
#include "tests/engine/engine_test_support.h"

namespace {

TEST(Vec3Test, Normalize_DividesByLengthOrLeavesShortVectors) {
    // A length of 5 gives (0.6, 0, 0.8); both tests below pin the cutoff between 5e-16, which is
    // refused and left as it was, and 1e-15, which is still scaled to length 1.
    Vec3 v{3, 0, 4};
    EXPECT_TRUE(v.Normalize());
    EXPECT_EQ(v, (Vec3{0.6, 0, 0.8}));

    Vec3 tiny{5e-16, 0, 0};
    EXPECT_FALSE(tiny.Normalize());
    EXPECT_EQ(tiny, (Vec3{5e-16, 0, 0}));

    Vec3 edge{1e-15, 0, 0};
    EXPECT_TRUE(edge.Normalize());
    EXPECT_EQ(edge.x, 1.0);
}

// Largest eigenvalue of M Mt by power iteration, as a reference.
double PowerIterationGram(const double m[9]) {
    // g[i][j] is the dot product of rows i and j of m, so g is M Mt: symmetric and never negative
    // definite, which makes the power iteration below converge to its largest eigenvalue.
    double g[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            g[3 * i + j] = m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
        }
    }
    // v stays a unit vector after each step, so lambda, the length of g v, tends to the largest
    // eigenvalue; 5000 steps are enough for the closeness the test asks for.
    double v[3] = {0.3, 0.5, 0.7}, lambda = 0;
    for (int it = 0; it < 5000; ++it) {
        double w[3];
        for (int i = 0; i < 3; ++i) {
            w[i] = g[3 * i] * v[0] + g[3 * i + 1] * v[1] + g[3 * i + 2] * v[2];
        }
        lambda = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Only a g that maps v to zero, as a zero matrix does, ends here; dividing by lambda would
        // otherwise give NaN.
        if (lambda == 0) {
            return 0;
        }
        for (int i = 0; i < 3; ++i) {
            v[i] = w[i] / lambda;
        }
    }
    return lambda;
}

TEST(AffineTransformTest, LargestEigenvalueOfGram_MatchesPowerIteration) {
    // Worked values: the diagonal case gives M Mt = diag(4, 9, 1), so 9; in the rank-one case
    // every entry of M Mt is 3, so 9 as well. The tolerance is relative to the expected value.
    const double cases[][9] = {
        {2, 0, 0, 0, 3, 0, 0, 0, 1},      // diagonal
        {1, 2, 0, 3, 4, 0, 0, 0, 0},      // affine2d-like, singular
        {0.5, 10, 0, 0, 0.5, 0, 0, 0, 1}, // far from normal
        {1, 1, 1, 1, 1, 1, 1, 1, 1},      // rank one
        {0.2, -0.7, 0.1, 0.4, 0.3, -0.9, 0.5, 0.5, 0.5},
    };
    for (const auto& m : cases) {
        EXPECT_NEAR(LargestEigenvalueOfGram(m), PowerIterationGram(m), 1e-9 * PowerIterationGram(m));
    }
    // A fixed seed keeps the 200 random matrices the same on each run; their tolerance is looser
    // than the hand-picked cases.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-2, 2);
    for (int n = 0; n < 200; ++n) {
        double m[9];
        for (double& x : m) {
            x = d(gen);
        }
        const double expected = PowerIterationGram(m);
        EXPECT_NEAR(LargestEigenvalueOfGram(m), expected, 1e-7 * expected);
    }
}

TEST(AffineTransformTest, Multiply_ComposesAndAllowsAliasing) {
    AffineTransform a;
    a.m[0] = 2;
    a.t[0] = 1;
    AffineTransform b;
    b.m[4] = 3;
    b.t[1] = 5;
    AffineTransform ab;
    // Multiply(ab, a, b) applies b first: (1, 1, 1) goes to (1, 8, 1) through b and then to (3, 8,
    // 1) through a.
    AffineTransform::Multiply(ab, a, b);
    const Vec3 p{1, 1, 1};
    EXPECT_EQ(ab.Apply(p), a.Apply(b.Apply(p)));

    AffineTransform square = a;
    // The result is also both inputs here, so Multiply must read them fully before writing: (1, 1,
    // 1) becomes (3, 1, 1) and then (7, 1, 1).
    AffineTransform::Multiply(square, square, square);
    EXPECT_EQ(square.Apply(p), a.Apply(a.Apply(p)));
}

// For rejected records, in and out stay empty and are never used.
struct BuildCase {
    const char* name;
    MapRecord record;
    bool valid;
    Vec3 in;
    Vec3 out;
};

TEST(AffineSubsetTest, Build_SetsEveryMapTypeOrRejectsIt) {
    const double half = std::sqrt(0.5);
    // Worked values: the matrix case reads its nine numbers row by row, (1, 0, 1) giving (1+3,
    // 4+6, 7+9) = (4, 10, 16); affine2d takes a 2 by 2 matrix and a translation and sets z to 0,
    // (1, 1, 7) giving (1+2+5, 3+4+6, 0) = (8, 13, 0). The reflect normal's length does not
    // matter. Zero vectors, equal or opposite rotate_v vectors, and the stretch, inverse, weight
    // and bound types are refused.
    const BuildCase cases[] = {
        {"identity", Map(MapType::Identity), true, {1, 2, 3}, {1, 2, 3}},
        {"empty", Map(MapType::Empty), true, {1, 2, 3}, {1, 2, 3}},
        {"scale", Map(MapType::Scale, {2, 3, 4}), true, {1, 1, 1}, {2, 3, 4}},
        {"translate", Map(MapType::Translate, {1, 2, 3}), true, {1, 1, 1}, {2, 3, 4}},
        {"rotate z 90", Map(MapType::Rotate, {0, 0, 2, M_PI / 2, 1, 1}), true, {1, 0, 0}, {0, 1, 0}},
        {"rotate factors", Map(MapType::Rotate, {0, 0, 1, 0, 3, 2}), true, {1, 0, 1}, {2, 0, 3}},
        {"rotate zero axis", Map(MapType::Rotate, {0, 0, 0, 1, 1, 1}), false, {}, {}},
        {"reflect", Map(MapType::Reflect, {0, 0, 3}), true, {1, 2, 3}, {1, 2, -3}},
        {"reflect zero", Map(MapType::Reflect, {0, 0, 0}), false, {}, {}},
        {"matrix", Map(MapType::Matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}), true, {1, 0, 1}, {4, 10, 16}},
        {"affine2d", Map(MapType::Affine2d, {1, 2, 3, 4, 5, 6}), true, {1, 1, 7}, {8, 13, 0}},
        {"rotate_v", Map(MapType::RotateV, {1, 0, 0, 0, 1, 0}), true, {1, 0, 0}, {0, 1, 0}},
        {"rotate_v 45", Map(MapType::RotateV, {1, 0, 0, 1, 1, 0}), true, {2, 0, 0}, {2 * half, 2 * half, 0}},
        {"rotate_v equal", Map(MapType::RotateV, {1, 0, 0, 2, 0, 0}), false, {}, {}},
        {"rotate_v opposite", Map(MapType::RotateV, {1, 0, 0, -1, 0, 0}), false, {}, {}},
        {"rotate_v zero", Map(MapType::RotateV, {0, 0, 0, 1, 0, 0}), false, {}, {}},
        {"stretch", Map(MapType::Stretch, {0, 0, 1, 0.5}), false, {}, {}},
        {"inverse", Map(MapType::Inverse, {0, 0, 0, 1}), false, {}, {}},
        {"weight", Map(MapType::Weight, {1}), false, {}, {}},
        {"bound", Map(MapType::Bound, {0, 0, 0, 1}), false, {}, {}},
    };
    // One edge serves every case, so each Build must replace everything the previous case set.
    Affine::AffineSubset edge(nullptr, nullptr);
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(edge.Build(c.record), c.valid);
        if (c.valid) {
            Vec3 out;
            edge.Apply(c.in, out);
            EXPECT_NEAR(out.x, c.out.x, 1e-12);
            EXPECT_NEAR(out.y, c.out.y, 1e-12);
            EXPECT_NEAR(out.z, c.out.z, 1e-12);
        }
    }
}

TEST(AffineSubsetTest, Compose_AppliesTheOtherEdgeFirst) {
    Affine::AffineSubset a(nullptr, nullptr), b(nullptr, nullptr);
    ASSERT_TRUE(a.Build(Map(MapType::Translate, {1, 0, 0})));
    ASSERT_TRUE(b.Build(Map(MapType::Scale, {2, 2, 2})));
    // Compose makes a apply b first: (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 2, 2).
    a.Compose(b);
    Vec3 p{1, 1, 1};
    a.Apply(p, p);
    EXPECT_EQ(p, (Vec3{3, 2, 2}));

    // In place: the square of the edge's map.
    a.Compose(a);
    // The composed map is then applied twice: 0 is scaled to 0, moved to (1, 0, 0), scaled to (2,
    // 0, 0) and moved to (3, 0, 0).
    Vec3 q{0, 0, 0};
    a.Apply(q, q);
    EXPECT_EQ(q, (Vec3{3, 0, 0}));
}

struct RadiusCase {
    const char* name;
    MapRecord map;
    // That is the square of the largest stretch the map gives a vector.
    double factor; // on the squared radius
};

TEST(AffineEngineTest, ChildState_ScalesRadiusByOperatorNorm) {
    // Lengths are kept by rotations and reflections, so their factor is 1; the affine2d matrix
    // scales x by 0.5 and y by 0.25, so the largest stretch is 0.5 and the squared radius of 9
    // becomes 9 * 0.25.
    const RadiusCase cases[] = {
        {"scale 2", Map(MapType::Scale, {2, 2, 2}), 4},
        {"rotation", Map(MapType::Rotate, {1, 1, 0, 0.7, 1, 1}), 1},
        {"reflection", Map(MapType::Reflect, {1, 2, 3}), 1},
        {"rotate_v", Map(MapType::RotateV, {1, 0, 0, 0, 0, 1}), 1},
        {"affine2d", Map(MapType::Affine2d, {0.5, 0, 0, 0.25, 1, 1}), 0.25},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Affine engine;
        SetNode* a = engine.NewSet();
        a->centre = {1, 0, 0};
        a->radius2 = 9;
        Digraph::Subset* e = AddEdge(engine, engine.rootSet, a, c.map);
        ASSERT_TRUE(e->Build(c.map));
        ASSERT_TRUE(engine.Reset(engine.MainWalker()));
        // The root is taken before PushState so that it names the parent state; the child state is
        // then on top of the stack.
        auto& root = *engine.MainWalker().stack;
        ASSERT_TRUE(engine.MainWalker().PushState());
        EXPECT_TRUE(engine.ChildState(engine.MainWalker(), root, *e));
        EXPECT_NEAR(engine.MainWalker().stack->radius2, 9 * c.factor, 1e-12);
        Vec3 mapped;
        e->Apply(a->centre, mapped);
        // The child's centre must be the edge's image of the child set's centre; 1e-24 bounds the
        // squared distance, about 1e-12 in length.
        EXPECT_NEAR((engine.MainWalker().stack->centre - mapped).Length2(), 0, 1e-24);
    }
}

} // namespace
