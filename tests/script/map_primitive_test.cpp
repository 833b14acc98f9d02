/*
 * Checks how the maps in build statements are stored in the engine's map table: equal maps written
 * in different ways share one entry, the table's capacity grows in blocks, and each map keyword
 * needs its exact argument count. BuildMapIndices turns a list of maps into a script and reads
 * back the table index that each build's chain ends with.
 */
#include "engine/affine.h"
#include "script/FractalParser.hpp"
#include "tests/script/run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The map index of each edge that the build statements' chains end with, in script order: every
// `build X S;` below puts the map of X on the edge from the build's node.
std::vector<std::int32_t> BuildMapIndices(Affine& engine, const std::string& maps) {
    // Each map in the ';'-separated list becomes one build statement against the single declared
    // set S; every entry, the last one included, ends with ';'.
    std::string script = "set S;";
    for (std::size_t start = 0; start < maps.size();) {
        const std::size_t end = maps.find(';', start);
        script += " build " + maps.substr(start, end - start) + " S;";
        start = end + 1;
    }
    EXPECT_EQ(ParseInto(engine, script), "");
    std::vector<std::int32_t> indices;
    // The root's first edge is the last build's.
    for (Digraph::Subset* build = engine.rootSet ? engine.rootSet->edges : nullptr; build;
         build = build->next)
        indices.insert(indices.begin(), build->target->edges->map);
    return indices;
}

TEST(MapPrimitive, EqualMapsShareOneTableEntry) {
    Affine engine;
    const auto indices =
        BuildMapIndices(engine, "id();scale(1);1;scale(2);scale(2, 2, 2);2;translate(1, 2);"
                                "translate(1, 2, 0);inverse();inverse(0, 0, 0, 1);empty();"
                                "rotate(90);rotate(0, 0, 1, 90);rotate(0, 0, 1, 90, 1, 1);2.5;");
    // Entry 0 is id(), which scale(1) and a bare 1 also give; scale(2), scale(2, 2, 2) and 2 share
    // entry 1, and translate with or without a zero z shares entry 2, so 15 maps give 7 entries.
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 5, 5, 6}));
    ASSERT_EQ(engine.maps.size(), 7u);
    // inverse() lands on the same entry as inverse(0, 0, 0, 1), so its stored fourth parameter is
    // 1.
    EXPECT_EQ(engine.maps[3].type, MapType::Inverse);
    EXPECT_EQ(engine.maps[3].p[3], 1);
    EXPECT_EQ(engine.maps[5].p[2], 1);  // rotate(90) turns about z
    EXPECT_EQ(engine.maps[5].p[3], 90); // angles stay as written
    EXPECT_EQ(engine.maps[6].p[1], 2.5);
}

TEST(MapPrimitive, TableGrowsBySixtyFourRecords) {
    Affine engine;
    std::string maps;
    for (int i = 1; i <= 64; ++i)
        maps += "translate(" + std::to_string(i) + ", 0, 0);";
    const auto indices = BuildMapIndices(engine, maps);
    // Entry 0 exists before the first build, so the 64 translations take indices 1 to 64; 65
    // entries outgrow one block of 64 and the capacity becomes 128.
    ASSERT_EQ(indices.size(), 64u);
    EXPECT_EQ(indices.front(), 1);
    EXPECT_EQ(indices.back(), 64);
    EXPECT_EQ(engine.maps.size(), 65u);
    EXPECT_EQ(engine.maps.capacity(), 128u);
}

TEST(MapPrimitive, EveryKeywordTakesItsFullCount) {
    Affine engine;
    const auto indices =
        BuildMapIndices(engine, "scale(1, 2, 3);translate(1, 2, 3);rotate(1, 0, 0, 30, 2, 1);"
                                "stretch(1, 0, 0, 2);reflect(0, 1, 0);matrix(1, 0, 0, 0, 1, 0, 0, 0, 2);"
                                "affine2d(1, 0, 0, 1, 2, 3);rotate_v(1, 0, 0, 0, 1, 0);weight(2);"
                                "bound(0, 0, 0, 2);");
    EXPECT_EQ(indices, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const MapType types[] = {MapType::Scale,   MapType::Translate, MapType::Rotate,   MapType::Stretch,
                             MapType::Reflect, MapType::Matrix,    MapType::Affine2d, MapType::RotateV,
                             MapType::Weight,  MapType::Bound};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(engine.maps[i + 1].type, types[i]) << i;
}

// Argument counts are checked even inside a branch that is not taken. In "  build\tstretch(1)" the
// tab sits at column 8 and stretch starts at 9, where the error points.
INSTANTIATE_TEST_SUITE_P(
    MapPrimitive, ParseErrors,
    testing::Values(
        ParseErrorCase{"RotateWithoutArguments", "build rotate() A;",
                       "error: line 1:7: wrong number of arguments in map"},
        ParseErrorCase{"ScaleWithTwo", "build scale(1, 2) A;",
                       "error: line 1:7: wrong number of arguments in map"},
        ParseErrorCase{"TranslateWithOne", "build translate(1) A;",
                       "error: line 1:7: wrong number of arguments in map"},
        ParseErrorCase{"ScaleWithFour", "build scale(1, 2, 3, 4) A;",
                       "error: line 1:12: too many arguments in function call"},
        ParseErrorCase{"IdWithOne", "build id(5) A;", "error: line 1:9: too many arguments in function call"},
        ParseErrorCase{"IdWithoutParentheses", "build id A;", "error: line 1:10: expecting '(', found 'A'"},
        ParseErrorCase{"InUntakenBranch", "if (0) {\n  build\tstretch(1) A;\n}",
                       "error: line 2:9: wrong number of arguments in map"}),
    CaseName());

} // namespace
