#ifndef QV_I18N_LANGUAGE_FILE_H
#define QV_I18N_LANGUAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Lookup3's hash over big-endian words with a little-endian tail: the hash of
// the translator's keys, so that the order of its key stores is fixed.
std::uint32_t HashBig(const void* bytes, std::size_t length);

// The key of both key stores: the text and its hash, ordered by hash first.
class LanguageHashString {
public:
    explicit LanguageHashString(const char* text);
    LanguageHashString(const LanguageHashString&) = default;
    LanguageHashString& operator=(const LanguageHashString&) = default;
    virtual ~LanguageHashString() = default;

    std::uint32_t Hash() const { return m_hash; }
    const std::string& Text() const { return m_text; }

    bool operator<(const LanguageHashString& other) const;
    bool operator==(const LanguageHashString& other) const;

private:
    std::uint32_t m_hash;
    std::string m_text;
};

using LanguageStringMap = std::map<LanguageHashString, std::u16string>;

// One language the user may choose.
struct LanguageRecord {
    std::u16string fileName;
    std::u16string englishName;
    std::u16string nativeName;
    int langId = 0;
};

// Strict UTF-8 to UTF-16: overlong forms, surrogates, code points above
// U+10FFFF and cut sequences give nothing.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// "\t" and "\n", then "\\", each pass going on after what it produced.
std::u16string ReplaceEscapes(std::u16string value);

// One line of a language file, without its line end or with it: the key and
// the value when the line holds an entry, nothing for comments, blank lines,
// lines without "=" and values that are not UTF-8.
struct LanguageEntry {
    std::string key;
    std::u16string value;
};
std::optional<LanguageEntry> ParseLanguageLine(std::string_view line);

// Reads every line of an open file into the store (cleared first) and takes the
// names "Language.Eng" and "Language" into the record. False on a read error,
// with the lines read so far kept.
bool ParseLanguageStream(std::FILE* file, LanguageStringMap& store, LanguageRecord& names);

#endif
