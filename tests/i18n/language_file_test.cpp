#include "i18n/language_file.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One line and what parsing it gives: stored says whether an entry comes back, and key and value
// are checked only when it does.
struct LineCase {
    const char* name;
    std::string line;
    bool stored;
    std::string key;
    std::u16string value;
};

// The text is written to an anonymous temporary file and rewound, so the parser reads it from the
// start as it would a file on disk; the caller closes it.
std::FILE* memoryFile(const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Fails the test if the stream does not parse; names is passed on so a test can check what the
// Language entries set in it.
LanguageStringMap parse(const std::string& text, LanguageRecord& names) {
    LanguageStringMap store;
    std::FILE* f = memoryFile(text);
    EXPECT_TRUE(ParseLanguageStream(f, store, names));
    std::fclose(f);
    return store;
}

std::u16string valueOf(const LanguageStringMap& store, const char* key) {
    auto it = store.find(LanguageHashString(key));
    return it == store.end() ? u"<none>" : it->second;
}

} // namespace

TEST(LanguageFileTest, ParseLanguageLine_FollowsTheLineRules) {
    const LineCase cases[] = {
        {"blanks around =", "  MENU.FILE \t=  \t&Datei \r\n", true, "MENU.FILE", u"&Datei"},
        {"value keeps later =", "A=b=c", true, "A", u"b=c"},
        {"inner blanks kept", "A B.C = x  y", true, "A B.C", u"x  y"},
        {"empty value", "KEY=", true, "KEY", u""},
        {"BOM on a line", "\xEF\xBB\xBFKEY=v", true, "KEY", u"v"},
        {"Cyrillic", "FILE=&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", true, "FILE", u"&Файл"},
        {"four-byte UTF-8", "K=\xF0\x9F\x98\x80", true, "K", u"\U0001F600"},
        {"tab and newline escapes", "K=a\\tb\\nc", true, "K", u"a\tb\nc"},
        {"backslash pass runs last", "K=\\\\n \\\\t \\\\\\\\", true, "K", u"\\\n \\\t \\\\"},
        {"other backslashes stay", "K=C:\\dir\\x", true, "K", u"C:\\dir\\x"},
        {"hash comment", "# K=v", false, "", u""},
        {"semicolon comment", "  ; K=v", false, "", u""},
        {"slash comment", "// K=v", false, "", u""},
        {"single slash is a key", "/K=v", true, "/K", u"v"},
        {"blank line", " \t\r\n", false, "", u""},
        {"no =", "KEY value", false, "", u""},
        {"starts with =", "=value", false, "", u""},
        {"overlong form", "K=\xC0\xAF", false, "", u""},
        {"surrogate", "K=\xED\xA0\x80", false, "", u""},
        {"above U+10FFFF", "K=\xF4\x90\x80\x80", false, "", u""},
        {"cut sequence", "K=ab\xD0", false, "", u""},
        {"lone continuation", "K=\x80", false, "", u""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LanguageEntry> entry = ParseLanguageLine(c.line);
        ASSERT_EQ(entry.has_value(), c.stored);
        if (entry) {
            EXPECT_EQ(entry->key, c.key);
            EXPECT_EQ(entry->value, c.value);
        }
    }
}

// Fixed hashes for a few texts, the empty one among them; a change to HashBig moves every key and
// shows up here first.
TEST(LanguageFileTest, HashBig_GivesTheKnownValues) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0xDEADBEEFu},
        {"abc", 0x0E397631u},
        {"Language.Eng", 0x199969F9u},
        {"OPTIONS_LANGUAGE", 0xD2B8B989u},
    };
    for (auto [text, hash] : cases)
        EXPECT_EQ(HashBig(text, std::strlen(text)), hash) << text;
}

TEST(LanguageFileTest, HashString_OrdersByHashThenBytes) {
    // These are the texts whose hashes the previous test fixes, so their order follows the hashes
    // and not the letters.
    const LanguageHashString a("abc"), b("Language.Eng"), c("OPTIONS_LANGUAGE");
    EXPECT_TRUE(a < b && b < c) << "0x0E397631 < 0x199969F9 < 0xD2B8B989";
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < LanguageHashString("abc"));
    EXPECT_EQ(a, LanguageHashString("abc"));
    EXPECT_FALSE(LanguageHashString("OK") == LanguageHashString("ok")) << "keys are case-sensitive";
}

TEST(LanguageFileTest, ParseLanguageStream_StoresEntriesAndNames) {
    LanguageRecord names{u"lang_xx.txt", u"", u"Native", 1};
    // A BOM at the start and again on a later line, a CRLF ending, a key given twice and a key
    // differing only in case; the Language entries land in names and in the store alike.
    const LanguageStringMap store = parse("\xEF\xBB\xBF# comment\n"
                                          "Language.Eng = German\n"
                                          "Language = Deutsch\r\n"
                                          "OK=Gut\n"
                                          "OK=Ja\n"
                                          "ok=klein\n"
                                          "\xEF\xBB\xBF"
                                          "CANCEL=Abbrechen\n",
                                          names);
    EXPECT_EQ(valueOf(store, "OK"), u"Ja") << "the later value wins";
    EXPECT_EQ(valueOf(store, "ok"), u"klein");
    EXPECT_EQ(valueOf(store, "CANCEL"), u"Abbrechen");
    EXPECT_EQ(valueOf(store, "Language"), u"Deutsch");
    EXPECT_EQ(names.englishName, u"German");
    EXPECT_EQ(names.nativeName, u"Deutsch");
}

TEST(LanguageFileTest, ParseLanguageStream_NamesNeedTheEnglishName) {
    LanguageRecord names{u"f", u"", u"Native", 1};
    parse("Language=Deutsch\n", names);
    EXPECT_EQ(names.nativeName, u"Native") << "without Language.Eng the record stays";
    // The same record again: this time Language.Eng is present but Language is empty.
    parse("Language.Eng=German\nLanguage=\n", names);
    EXPECT_EQ(names.nativeName, u"German") << "an empty native name falls back to the English one";
}

TEST(LanguageFileTest, ParseLanguageStream_SplitsLongLinesAt2047Bytes) {
    // 3000 bytes: the first 2047 make one line, the rest is read as a line of its own.
    const std::string first = "LONG=" + std::string(2042, 'x');
    // first is 5 + 2042 = 2047 bytes and rest is 5 + 948 = 953, 3000 in all with no newline
    // between, so the cut falls exactly where TAIL= begins.
    const std::string rest = "TAIL=" + std::string(3000 - 2047 - 5, 'y');
    LanguageRecord names;
    const LanguageStringMap store = parse("OLD=1\n" + first + rest + "\n", names);
    EXPECT_EQ(valueOf(store, "LONG"), std::u16string(2042, u'x'));
    EXPECT_EQ(valueOf(store, "TAIL"), std::u16string(3000 - 2047 - 5, u'y'));
}

TEST(LanguageFileTest, ParseLanguageStream_CommentsOnlyGiveAnEmptyStoreAndClearTheOldOne) {
    LanguageStringMap store;
    // An entry from before the parse, which must be gone afterwards.
    store.emplace(LanguageHashString("OK"), u"old");
    LanguageRecord names;
    std::FILE* f = std::fopen(QV_FIXTURES_DIR "/i18n/comments_only.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(ParseLanguageStream(f, store, names));
    std::fclose(f);
    EXPECT_TRUE(store.empty());
}

TEST(LanguageFileTest, ParseLanguageStream_ReportsAReadError) {
    // A folder opens for reading but fails on the first read.
    std::FILE* f = std::fopen(QV_FIXTURES_DIR "/i18n", "r");
    ASSERT_NE(f, nullptr);
    LanguageStringMap store;
    LanguageRecord names;
    // The read error comes back as false, not as an empty store.
    EXPECT_FALSE(ParseLanguageStream(f, store, names));
    std::fclose(f);
}
