// The help pages beside the program are where a user learns the script language: both must name
// every keyword, and every script they show must build into a picture.
#include "engine/build_context.h"
#include "script/FractalLexer.hpp"
#include "script/str_buffer.h"
#include "tests/tools/headless_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kPages[] = {"Quorvane.html", "Quorvane.ru.html"};

std::string ReadPage(const std::string& name) {
    std::ifstream file(QV_RES_DIR "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text of every element `tag` (no attributes, not nested), entities of the page decoded.
std::vector<std::string> Elements(const std::string& page, const std::string& tag) {
    static const std::pair<std::string, std::string> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    const std::regex element("<" + tag + ">([\\s\\S]*?)</" + tag + ">");
    std::vector<std::string> texts;
    for (std::sregex_iterator it(page.begin(), page.end(), element), end; it != end; ++it) {
        std::string text = (*it)[1];
        for (const auto& [entity, character] : kEntities)
            for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos;
                 at += character.size())
                text.replace(at, entity.size(), character);
        texts.push_back(text);
    }
    return texts;
}

// The keywords as the scanner knows them: its own table, filled when a lexer is made.
class KeywordTable : public FractalLexer {
public:
    using FractalLexer::FractalLexer;
    std::vector<std::string> Words() const {
        std::vector<std::string> words;
        for (const auto& entry : literals)
            words.push_back(entry.first);
        return words;
    }
};

std::vector<std::string> Keywords() {
    StrBuffer none("");
    return KeywordTable(none).Words();
}

// A keyword counts as shown when it stands as a whole word in code: as plain prose "set", "power"
// or "empty" would say nothing about the language.
TEST(HelpPages, NameEveryKeywordAsCode) {
    const std::vector<std::string> keywords = Keywords();
    ASSERT_EQ(keywords.size(), 79u);
    const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        std::set<std::string> words;
        for (const std::string& code : Elements(ReadPage(name), "code"))
            for (std::sregex_iterator it(code.begin(), code.end(), word), end; it != end; ++it)
                words.insert(it->str());
        ASSERT_FALSE(words.empty()) << "no page";
        std::string missing;
        for (const std::string& keyword : keywords)
            if (!words.count(keyword))
                missing += " " + keyword;
        EXPECT_EQ(missing, "");
    }
}

TEST(HelpPages, LinkOnlyToAnchorsOfTheirOwn) {
    const std::regex link("href=\"#([^\"]+)\"");
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        const std::string page = ReadPage(name);
        for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
            EXPECT_NE(page.find("<a name=\"" + (*it)[1].str() + "\">"), std::string::npos) << (*it)[1];
    }
}

// A script as the Russian page shows it differs from the English one only in its comments and
// in the text it echoes.
std::string WithoutCommentsAndTexts(const std::string& script) {
    static const std::regex prose("//[^\n]*|\"[^\"]*\"");
    return std::regex_replace(script, prose, "");
}

TEST(HelpPages, ShowTheSameScriptsInEveryLanguage) {
    const std::vector<std::string> english = Elements(ReadPage(kPages[0]), "pre");
    const std::vector<std::string> russian = Elements(ReadPage(kPages[1]), "pre");
    ASSERT_FALSE(english.empty());
    ASSERT_EQ(russian.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i)
        EXPECT_EQ(WithoutCommentsAndTexts(russian[i]), WithoutCommentsAndTexts(english[i]))
            << "script " << i + 1;
}

struct Example {
    std::string page;
    int number = 0;
    std::string script;
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.page << ", script " << example.number;
}

std::vector<Example> Examples() {
    std::vector<Example> examples;
    for (const char* name : kPages) {
        int number = 0;
        for (const std::string& script : Elements(ReadPage(name), "pre"))
            examples.push_back({name, ++number, script});
    }
    return examples;
}

// Share of the pixels whose ray met the fractal: a camera that looks past it leaves next to none.
double ShareOfSurface(const BuildContext& context) {
    if (!context.depth || !context.depthValid || context.width == 0 || context.height == 0)
        return 0;
    const std::uint64_t pixels = std::uint64_t(context.width) * context.height;
    std::uint64_t surface = 0;
    for (std::uint64_t i = 0; i < pixels; ++i)
        surface += std::isfinite(context.depth[i]) ? 1 : 0;
    return double(surface) / double(pixels);
}

class HelpPageExample : public testing::TestWithParam<Example> {};

TEST_P(HelpPageExample, BuildsWithoutErrorIntoAPicture) {
    BuildContext context;
    context.text = GetParam().script.c_str();
    // Examples with a screen_size statement keep their own size.
    context.SetRequestedSize(64, 48);
    context.memoryBudget = 64 << 20;
    ExpectBuildsIntoAPicture(context, &ShareOfSurface);
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPageExample, testing::ValuesIn(Examples()),
                         [](const testing::TestParamInfo<Example>& info) {
                             const bool russian = info.param.page.find(".ru.") != std::string::npos;
                             return std::string(russian ? "Russian" : "English") +
                                    std::to_string(info.param.number);
                         });

} // namespace
