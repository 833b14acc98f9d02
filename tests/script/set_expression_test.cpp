/*
 * Runs set expressions through the parser into an Affine engine and checks the graph they leave.
 * Each set is a SetNode whose linked edges carry a map index and a target node, plus a weight, a
 * group or a material where given, while a group node carries a choose count. Inspect parses a
 * script and runs a check inside the parse callback, with the engine and the parser's named sets.
 * Edges puts a node's edges back into the order they were added, so the checks can index them.
 * Error cases go through the shared ParseErrors suite, including text under if (0) that must still
 * parse.
 */
#include "engine/affine.h"
#include "script/FractalParser.hpp"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Edges of a node in the order they were added (the list keeps the newest first).
std::vector<Digraph::Subset*> Edges(const SetNode* node) {
    // Inserting each edge at the front reverses the newest-first list; a null node gives an empty
    // vector.
    std::vector<Digraph::Subset*> edges;
    for (Digraph::Subset* e = node ? node->edges : nullptr; e; e = e->next)
        edges.insert(edges.begin(), e);
    return edges;
}

// Runs a script and hands the named sets and the engine to `check`.
void Inspect(const std::string& script,
             const std::function<void(Affine&, std::map<std::string, SetNode*>&)>& check) {
    Affine engine;
    bool inspected = false;
    const std::string error = ParseInto(engine, script, [&](FractalParser& parser) {
        // Recorded so that a parse which never reaches the callback fails, instead of passing with
        // no checks run.
        inspected = true;
        check(engine, parser.namedSets);
    });
    EXPECT_EQ(error, "");
    EXPECT_TRUE(inspected);
}

TEST(SetExpression, ProductsChainTheirMapsIntoTheSet) {
    // Each factor of a product gets a fresh node, and the set name at the end is reached by one
    // more edge with map 0 from the last of them.
    Inspect("set A = scale(0.5) A + translate(1, 0, 0) scale(0.5) A; build A;", [](Affine& g, auto& sets) {
        SetNode* a = sets.at("A");
        const auto terms = Edges(a);
        ASSERT_EQ(terms.size(), 2u);
        // scale(0.5) A: one fresh node whose single edge leads back to A.
        EXPECT_EQ(g.maps[terms[0]->map].type, MapType::Scale);
        ASSERT_EQ(Edges(terms[0]->target).size(), 1u);
        EXPECT_EQ(terms[0]->target->edges->target, a);
        EXPECT_EQ(terms[0]->target->edges->map, 0);
        // translate then scale, through two fresh nodes.
        EXPECT_EQ(g.maps[terms[1]->map].type, MapType::Translate);
        SetNode* second = terms[1]->target;
        ASSERT_EQ(Edges(second).size(), 1u);
        // The second scale(0.5) reuses the first one's map index instead of adding a new map
        // record.
        EXPECT_EQ(second->edges->map, terms[0]->map);
        EXPECT_EQ(second->edges->target->edges->target, a);
        // The root: one build edge on the default material, into a node with one edge into A.
        const auto builds = Edges(g.rootSet);
        ASSERT_EQ(builds.size(), 1u);
        // The build edge uses the front material, the engine's default, since no material
        // attributes follow this build.
        EXPECT_EQ(builds[0]->material, &g.materials.front());
        ASSERT_EQ(Edges(builds[0]->target).size(), 1u);
        EXPECT_EQ(builds[0]->target->edges->target, a);
    });
}

TEST(SetExpression, ParenthesisedSumAppliesWhatFollowsToEveryTerm) {
    // The two terms share one end: the scale node leads to the translate node, and only that node
    // leads on to A.
    Inspect("set A = (scale(0.5) + translate(1, 0, 0)) A;", [](Affine& g, auto& sets) {
        SetNode* a = sets.at("A");
        ASSERT_EQ(Edges(a).size(), 1u);
        SetNode* group = a->edges->target;
        const auto terms = Edges(group);
        ASSERT_EQ(terms.size(), 2u);
        SetNode* scaled = terms[0]->target;
        SetNode* moved = terms[1]->target;
        EXPECT_EQ(g.maps[terms[0]->map].type, MapType::Scale);
        EXPECT_EQ(g.maps[terms[1]->map].type, MapType::Translate);
        // The first term's end joins the last term's end, from which A follows once.
        ASSERT_EQ(Edges(scaled).size(), 1u);
        EXPECT_EQ(scaled->edges->target, moved);
        ASSERT_EQ(Edges(moved).size(), 1u);
        EXPECT_EQ(moved->edges->target, a);
    });
}

TEST(SetExpression, SuffixesGiveWeightGroupAndChooseCount) {
    // `% 1` sets the group node's choose count, while `{2}` and `| 3` set the weight and group of
    // the edge into that node. B and C can be looked up as named sets although they are never
    // assigned, because naming them is enough.
    Inspect("set A = (B + C) % 1 {2} | 3; set D = (B {2} + C {1}) % 1; set F = scale(0.5) B {2};",
            [](Affine&, auto& sets) {
                SetNode* a = sets.at("A");
                ASSERT_EQ(Edges(a).size(), 1u);
                EXPECT_EQ(a->edges->weight, 2);
                EXPECT_EQ(a->edges->group, 3);
                SetNode* group = a->edges->target;
                EXPECT_EQ(group->choose, 1);
                const auto members = Edges(group);
                ASSERT_EQ(members.size(), 2u);
                EXPECT_EQ(members[0]->target, sets.at("B"));
                EXPECT_EQ(members[1]->target, sets.at("C"));

                // Inside the parentheses each member's weight sits on its own edge from the group
                // node.
                const auto weighted = Edges(sets.at("D")->edges->target);
                ASSERT_EQ(weighted.size(), 2u);
                EXPECT_EQ(weighted[0]->weight, 2);
                EXPECT_EQ(weighted[1]->weight, 1);
                EXPECT_EQ(sets.at("D")->edges->target->choose, 1);

                // The weight lands on the edge of the last factor, from the map's node into B.
                SetNode* e = sets.at("F");
                // The outer edge keeps weight 1, since no suffix follows it directly.
                EXPECT_EQ(e->edges->weight, 1);
                EXPECT_EQ(e->edges->target->edges->weight, 2);
                EXPECT_EQ(e->edges->target->edges->target, sets.at("B"));
            });
}

TEST(SetExpression, PlusAssignJoinsTheOldSetAndTheRightSide) {
    // += gives A a new node. Its first edge goes to a node holding the old right side C, and its
    // second goes to B.
    Inspect("set A = C; set A += B;", [](Affine&, auto& sets) {
        SetNode* joined = sets.at("A");
        const auto edges = Edges(joined);
        ASSERT_EQ(edges.size(), 2u);
        SetNode* old = edges[0]->target;
        EXPECT_NE(old, joined);
        ASSERT_EQ(Edges(old).size(), 1u);
        EXPECT_EQ(old->edges->target, sets.at("C"));
        EXPECT_EQ(edges[1]->target, sets.at("B"));
    });
}

TEST(SetExpression, RealVariableIsAUniformScaling) {
    // A real variable used as a factor becomes a Scale map with its value on the diagonal. A value
    // of 1 gives map 0, and k does not enter the named sets.
    Inspect("k = 0.5; one = 1; set A = k A + one B;", [](Affine& g, auto& sets) {
        const auto edges = Edges(sets.at("A"));
        ASSERT_EQ(edges.size(), 2u);
        const MapRecord& k = g.maps[edges[0]->map];
        EXPECT_EQ(k.type, MapType::Scale);
        EXPECT_EQ(k.p[0], 0.5);
        EXPECT_EQ(k.p[2], 0.5);
        EXPECT_EQ(edges[1]->map, 0); // a scaling by 1 is the identity
        EXPECT_EQ(sets.count("k"), 0u);
    });
}

TEST(SetExpression, IndexedNamesAreDistinctSets) {
    // Indices are truncated into the name as AppendIndex does, so B[1.5] is B.1 and the first set
    // loops back to itself; two names in all.
    Inspect("set B[1] = scale(0.5) B[1.5]; set B[2] = scale(0.5) B[2];", [](Affine&, auto& sets) {
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets.at("B.1")->edges->target->edges->target, sets.at("B.1"));
        EXPECT_EQ(sets.at("B.2")->edges->target->edges->target, sets.at("B.2"));
    });
}

TEST(SetExpression, ClearSetsForgetsSetsAndMaps) {
    // After clearSets only B remains and every map record is gone. The root stays allocated but
    // has no build edges.
    Inspect("set A = scale(0.5) A; build A; clearSets; set B;", [](Affine& g, auto& sets) {
        EXPECT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets.count("A"), 0u);
        EXPECT_TRUE(g.maps.empty());
        ASSERT_NE(g.rootSet, nullptr);
        EXPECT_EQ(g.rootSet->edges, nullptr);
    });
}

TEST(SetExpression, BuildMaterialAttributesMakeAMaterialOfItsOwn) {
    // Attributes after a build give that build a material of its own, so these two builds leave
    // three materials counting the default. The second build names no shininess and reads 5.
    Inspect(
        "build A; metal(0.8) shininess 40 reflection(0.3); build A; color(1, 0.5, 0, 2) power(2) weight(3);",
        [](Affine& g, auto&) {
            const auto builds = Edges(g.rootSet);
            ASSERT_EQ(builds.size(), 2u);
            ASSERT_EQ(g.materials.size(), 3u);
            const MaterialRecord& metal = *builds[0]->material;
            EXPECT_EQ(metal.diffuse[1], 0.8);
            EXPECT_EQ(metal.specular[2], 0.8);
            EXPECT_EQ(metal.ambient[0], 0);
            EXPECT_EQ(metal.shininess, 40);
            EXPECT_EQ(metal.reflection, 0.3);
            EXPECT_EQ(metal.power, 3);
            const MaterialRecord& coloured = *builds[1]->material;
            EXPECT_EQ(coloured.ambient[0], 2);
            EXPECT_EQ(coloured.diffuse[1], 1);
            EXPECT_EQ(coloured.specular[2], 0);
            EXPECT_EQ(coloured.power, 2);
            EXPECT_EQ(coloured.shininess, 5);
        });
}

TEST(SetExpression, SkippedTextCreatesNothing) {
    // Text under if (0) is parsed but builds nothing: no sets, no root node, no maps and only the
    // default material. This differs from clearSets, which leaves a root in place.
    Inspect("if (0) { set A = scale(0.5) A; build A; metal(0.8); clearSets; k = 2; set B = k B; "
            "set C = (A + B) % 1 {2} | 3 + 0.5 (A) | 1; build (scale(2) C) {3}; }",
            [](Affine& g, auto& sets) {
                EXPECT_TRUE(sets.empty());
                EXPECT_EQ(g.rootSet, nullptr);
                EXPECT_TRUE(g.maps.empty());
                EXPECT_EQ(g.materials.size(), 1u);
            });
}

// Each case gives a name, the script and the full expected message with 1-based line and column;
// an empty message means the script must parse cleanly. The skipped cases show that left sides
// other than a name are refused even when not executed. A second set name, a variable factor or
// material attributes pass silently there.
INSTANTIATE_TEST_SUITE_P(
    SetExpression, ParseErrors,
    testing::Values(
        ParseErrorCase{"OpenBuild", "x = 1;\n  build scale(2);", "error: line 2:3: wrong set expression"},
        ParseErrorCase{"OpenRightSide", "set A = scale(2);", "error: line 1:9: wrong set expression"},
        ParseErrorCase{"MapAddedToSet", "set A = B + scale(2);", "error: line 1:11: can't add map to a set"},
        ParseErrorCase{"SetAddedToMap", "set A = scale(2) B + scale(2);",
                       "error: line 1:20: can't add map to a set"},
        ParseErrorCase{"Redefinition", "set A = B;\nset A = B;", "error: line 2:5: set redefinition!"},
        ParseErrorCase{"PlusAssignUndefined", "set C += B;", "error: line 1:5: using += with undefined set!"},
        ParseErrorCase{"ProductAssigned", "build scale(2) A = B;",
                       "error: line 1:7: not an l-value in assigment "},
        ParseErrorCase{"VariableAsLeftSide", "k = 0.5;\nset k = A;",
                       "error: line 2:5: real-valued variable 'k' used as lvalue in set expresion"},
        ParseErrorCase{"MapAsLeftSide", "set scale(2) = A;", "error: line 1:5: unexpected token: scale"},
        ParseErrorCase{"ParenthesisAsLeftSide", "set A;\nset  (A) = scale(0.5) A;",
                       "error: line 2:6: unexpected token: ("},
        ParseErrorCase{"OpenParenthesisAsLeftSide", "set (scale(2));",
                       "error: line 1:5: unexpected token: ("},
        // Skipped text needs a receiving node where executed text does.
        ParseErrorCase{"MapAsLeftSideSkipped", "if (0) set scale(2) = A;",
                       "error: line 1:12: unexpected token: scale"},
        ParseErrorCase{"ParenthesisAsLeftSideSkipped", "if (0) set (A) = B;",
                       "error: line 1:12: unexpected token: ("},
        ParseErrorCase{"TwoSetNames", "set A B;", "error: line 1:7: unexpected token: B"},
        ParseErrorCase{"SuffixWithoutReceiver", "set A {2} = B;", "error: line 1:7: unexpected token: {"},
        ParseErrorCase{"SumOnLeftSide", "set A + B = C;", "error: line 1:7: unexpected token: +"},
        ParseErrorCase{"BadTokenAfterParenthesis", "build (A) - B;", "error: line 1:11: unexpected token: -"},
        ParseErrorCase{"TwoSetNamesSkipped", "if (0) set A B;", ""},
        ParseErrorCase{"VariableFactorSkipped", "if (0) { k = 0.5; set A = k A; }", ""},
        ParseErrorCase{"MaterialAfterSkippedBuild", "if (0) { build A; ambient(0.2) shininess 3; }", ""}),
    CaseName());

} // namespace
