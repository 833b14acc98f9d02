/*
 * Tests SampleCatalog against a samples file in /tmp. Each test writes text into the file, points
 * g_strSamplesPath at it and calls Load again. It then checks how single lines are classified, the
 * entry list with its depths and sample ordinals, and the text each sample yields. TearDown clears
 * the path and reloads before removing the file, so no later test reads entries from it.
 */
#include "script/sample_catalog.h"

#include "engine/ref_string.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// The catalog over a samples file of its own, without the program.
class SampleCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkstemp fills in the X's of the array in place and creates the file, so the name must be
        // writable. The descriptor is closed at once because Use reopens the file by name.
        char name[] = "/tmp/qv_samples_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    // Each call rewrites the whole file and reloads the catalog, so one test can call it again
    // with new text.
    void Use(const std::string& text) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        g_strSamplesPath = path;
        SampleCatalog::Load();
    }
    std::string TextOf(int entry) {
        // The buffer is seeded with "old" so that an empty expected text shows that LoadSampleText
        // replaced the contents.
        RefStringBuffer text;
        text.AssignText("old");
        EXPECT_TRUE(SampleCatalog::LoadSampleText(text, entry)) << entry;
        return text.Text();
    }
    void TearDown() override {
        g_strSamplesPath.clear();
        SampleCatalog::Load();
        std::remove(path.c_str());
    }

    std::string path;
};

} // namespace

// Tags may have leading whitespace and trailing words. A value ends at the first quote-bracket, so
// "a\"]b\"]" gives "a". Closing forms set opens to false. The bare name[Value] form is a sample,
// or an include when the value starts with '-'. Tags are case-sensitive and exact, so "[Sample=",
// "[samples]", "[/include]", "[/rem]" and an unclosed quote are all plain lines.
TEST_F(SampleCatalogTest, ClassifyLine_TagForms) {
    const struct {
        const char* line;
        bool tag;
        SampleKind kind;
        bool opens;
        const char* value;
    } cases[] = {
        {"   [sample=\"x\"]   trailing words", true, Sample, true, "x"},
        {"\t[submenu=\"A b\"]", true, Submenu, true, "A b"},
        {"[include=\"\"]", true, Include, true, ""},
        {"[sample=\"a\"]b\"]", true, Sample, true, "a"},
        {"[separator]", true, Separator, true, ""},
        {"[rem] anything", true, Rem, true, ""},
        {"[/sample]", true, Sample, false, ""},
        {"[/submenu]", true, Submenu, false, ""},
        {"sample[Tree]", true, Sample, true, "Tree"},
        {"sample[-Tree]", true, Include, true, "-Tree"},
        {"[Sample=\"x\"]", false, Sample, false, ""},
        {"[samples]", false, Sample, false, ""},
        {"[separatorX]", false, Sample, false, ""},
        {"[/include]", false, Sample, false, ""},
        {"[/rem]", false, Sample, false, ""},
        {"[sample=\"open", false, Sample, false, ""},
        {"[sample x]", false, Sample, false, ""},
        {"build A;", false, Sample, false, ""},
    };
    for (const auto& c : cases) {
        SampleKind kind = Sample;
        bool opens = false;
        const char* value = nullptr;
        int length = -1;
        ASSERT_EQ(SampleCatalog::ClassifyLine(c.line, kind, opens, value, length), c.tag) << c.line;
        // The outputs are compared only for tag lines. For any other line only the false return is
        // checked.
        if (!c.tag)
            continue;
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(opens, c.opens) << c.line;
        EXPECT_EQ(std::string(value, std::size_t(length)), c.value) << c.line;
    }
}

TEST_F(SampleCatalogTest, Load_EntriesDepthsAndOrdinals) {
    // The file makes three entries: submenu A, x inside it at depth 1, and y at depth 0. The
    // closing tag adds none. Count() gives 2 here, the number of samples, while Entry still
    // reaches index 2.
    Use("[submenu=\"A\"]\n[sample=\"x\"]\n[/submenu]\n[sample=\"y\"]\n");
    ASSERT_EQ(SampleCatalog::Count(), 3 - 1);
    const SampleEntry* a = SampleCatalog::Entry(0);
    const SampleEntry* x = SampleCatalog::Entry(1);
    const SampleEntry* y = SampleCatalog::Entry(2);
    ASSERT_TRUE(a && x && y);
    EXPECT_EQ(SampleCatalog::Entry(3), nullptr);
    EXPECT_EQ(std::tie(a->kind, a->depth, a->name), std::make_tuple(int(Submenu), 0, std::string("A")));
    EXPECT_EQ(std::tie(x->kind, x->depth, x->name), std::make_tuple(int(Sample), 1, std::string("x")));
    EXPECT_EQ(std::tie(y->kind, y->depth, y->name), std::make_tuple(int(Sample), 0, std::string("y")));
    // Entry 2 (y) is sample 1, counting from 0 and skipping the submenu. EntryOfSample maps back,
    // giving entry 2, and gives -1 past the last sample.
    EXPECT_EQ(SampleCatalog::SampleOrdinal(2), 1);
    EXPECT_EQ(SampleCatalog::SampleOrdinal(7), 2) << "past the end: the entry count - 1";
    EXPECT_EQ(SampleCatalog::EntryOfSample(1), 2);
    EXPECT_EQ(SampleCatalog::EntryOfSample(2), -1);
    EXPECT_EQ(SampleCatalog::EntryName(9), nullptr);
}

TEST_F(SampleCatalogTest, Load_WarnsOfAnUnmatchedSubmenuEndAndTheSampleBehindItFails) {
    std::ostringstream captured;
    // cerr is switched to the local buffer only around Use, so the load warning is captured and
    // later output is not.
    std::streambuf* saved = std::cerr.rdbuf(captured.rdbuf());
    // The leading "[/submenu]" closes nothing, so Load warns. The sample after it still counts,
    // but loading its text fails.
    Use("[/submenu]\n[sample=\"x\"]\ntext\n");
    std::cerr.rdbuf(saved);
    EXPECT_EQ(captured.str(), "warning: ignoring unmatched [/submenu] entry in samples file\n");
    ASSERT_EQ(SampleCatalog::Count(), 1);
    RefStringBuffer text;
    EXPECT_FALSE(SampleCatalog::LoadSampleText(text, 0));
}

// Each line loses up to as many leading tabs as the first line has. For "\t\t\ta", "",
// "\t\t\t\t\t", "\tb" that cut is 3, giving "a", "", "\t\t", "b". Spaces are kept as they are. An
// input "\r\n" comes out as a single "\r\n". [rem] lines are dropped, and [/sample] or the next
// sample tag ends the text.
TEST_F(SampleCatalogTest, LoadSampleText_CutsCommonTabsAndEndsEachLineWithCrLf) {
    const struct {
        const char* body;
        const char* text;
    } cases[] = {
        {"\t\ta\n\t\tb\n", "a\r\nb\r\n"},       {"\ta\n\t\t\tb\n", "a\r\n\t\tb\r\n"},
        {"\t\t\ta\n\tb\n", "a\r\nb\r\n"},       {"\t\t\ta\n\n\t\t\t\t\t\n\tb\n", "a\r\n\r\n\t\t\r\nb\r\n"},
        {"  a\n\tb\n", "  a\r\n\tb\r\n"},       {"a\r\n[rem] hidden\nb\n[/sample]\nafter\n", "a\r\nb\r\n"},
        {"a\n[sample=\"next\"]\nb\n", "a\r\n"}, {"", ""},
    };
    for (const auto& c : cases) {
        Use(std::string("[sample=\"s\"]\n") + c.body);
        EXPECT_EQ(TextOf(0), c.text) << c.body;
    }
}

TEST_F(SampleCatalogTest, LoadSampleText_FindsSamplesByTheirPathOfNames) {
    // The entries are 0 x, 1 x, 2 A, 3 A/x, 4 B, 5 B/C, 6 B/C/x and 7 the include; 8 is past the
    // end. A sample is found by its path of submenu names, so entry 1 yields entry 0's text.
    Use("[sample=\"x\"]\none\n[sample=\"x\"]\ntwo\n"
        "[submenu=\"A\"]\n[sample=\"x\"]\nthree\n[/submenu]\n"
        "[submenu=\"B\"]\n[submenu=\"C\"]\n[sample=\"x\"]\nfour\n[/submenu]\n[/submenu]\n"
        "[include=\"-inc\"]\n");
    EXPECT_EQ(TextOf(1), "one\r\n") << "the same name in the same menu loads the first one";
    EXPECT_EQ(TextOf(3), "three\r\n");
    EXPECT_EQ(TextOf(6), "four\r\n");
    RefStringBuffer text;
    EXPECT_FALSE(SampleCatalog::LoadSampleText(text, 7)) << "an include is no sample";
    EXPECT_FALSE(SampleCatalog::LoadSampleText(text, 8));
}

TEST_F(SampleCatalogTest, LongLinesAreReadWhole) {
    // The 5000-character line ends in "\r\n", and only one "\r\n" comes back after it.
    Use("[sample=\"a\"]\n" + std::string(298, 'x') + "\n[sample=\"b\"]\n" + std::string(5000, 'y') +
        "\r\n[sample=\"c\"]\nz");
    EXPECT_EQ(SampleCatalog::Count(), 3) << "c lies behind the long line";
    EXPECT_EQ(TextOf(0), std::string(298, 'x') + "\r\n");
    EXPECT_EQ(TextOf(1), std::string(5000, 'y') + "\r\n");
    EXPECT_EQ(TextOf(2), "z\r\n") << "the last line has no line end";
}

TEST_F(SampleCatalogTest, MissingFileGivesAnEmptyCatalog) {
    // The path is in a directory that does not exist, so Load reports failure. The catalog then
    // has no samples and no entry for sample 0.
    g_strSamplesPath = "/nonexistent/Quorvane.samples";
    EXPECT_FALSE(SampleCatalog::Load());
    EXPECT_EQ(SampleCatalog::Count(), 0);
    EXPECT_EQ(SampleCatalog::EntryOfSample(0), -1);
}
