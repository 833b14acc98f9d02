/*
 * Turns language files into key stores. Each line is trimmed and split at its first '=', and its
 * value is decoded strictly from UTF-8 to UTF-16 with its escapes replaced. The pair is stored
 * under a LanguageHashString, which orders keys by HashBig and then by text. ParseLanguageStream
 * feeds this from a stdio stream line by line, so a later duplicate key replaces the earlier one.
 * Afterwards it copies the language's names out of two reserved keys.
 */
#include "i18n/language_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t rot(std::uint32_t x, int k) {
    // Called only with k from 4 to 25, so neither shift reaches 32.
    return (x << k) | (x >> (32 - k));
}

// Runs after each full 12-byte block; every step reads words that earlier steps already changed,
// so their order is part of the hash.
void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    a -= c;
    a ^= rot(c, 4);
    c += b;
    b -= a;
    b ^= rot(a, 6);
    a += c;
    c -= b;
    c ^= rot(b, 8);
    b += a;
    a -= c;
    a ^= rot(c, 16);
    c += b;
    b -= a;
    b ^= rot(a, 19);
    a += c;
    c -= b;
    c ^= rot(b, 4);
    b += a;
}

// Runs once, on the final 1 to 12 bytes; c is the result.
void finalMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    c ^= b;
    c -= rot(b, 14);
    a ^= c;
    a -= rot(c, 11);
    b ^= a;
    b -= rot(a, 25);
    c ^= b;
    c -= rot(b, 16);
    a ^= c;
    a -= rot(c, 4);
    b ^= a;
    b -= rot(a, 14);
    c ^= b;
    c -= rot(b, 24);
}

std::uint32_t bigEndianWord(const unsigned char* p) {
    // Example: bytes 01 02 03 04 give 0x01020304.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

void replaceAll(std::u16string& text, std::u16string_view from, char16_t to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::u16string::npos) {
        text.replace(pos, from.size(), 1, to);
        ++pos;
    }
}

const std::u16string* find(const LanguageStringMap& store, const char* key) {
    auto it = store.find(LanguageHashString(key));
    return it == store.end() ? nullptr : &it->second;
}

} // namespace

std::uint32_t HashBig(const void* bytes, std::size_t length) {
    const auto* k = static_cast<const unsigned char*>(bytes);
    std::uint32_t a, b, c;
    a = b = c = 0xDEADBEEFu + std::uint32_t(length);
    // The test is strictly more than 12, so a last full block goes to the tail: 24 bytes give one
    // mix, then a 12-byte tail and finalMix.
    while (length > 12) {
        a += bigEndianWord(k);
        b += bigEndianWord(k + 4);
        c += bigEndianWord(k + 8);
        mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // Only empty input gets here; it returns the seed without mixing.
    if (length == 0)
        return c;
    std::uint32_t* words[3] = {&a, &b, &c};
    for (std::size_t i = 0; i < length; ++i)
        *words[i / 4] += std::uint32_t(k[i]) << (8 * (i % 4));
    finalMix(a, b, c);
    return c;
}

LanguageHashString::LanguageHashString(const char* text)
    : m_hash(HashBig(text, std::strlen(text))), m_text(text) {}

bool LanguageHashString::operator<(const LanguageHashString& other) const {
    // Map order therefore follows the hashes, not the alphabet.
    if (m_hash != other.m_hash)
        return m_hash < other.m_hash;
    // std::string compares its bytes as unsigned char, the shorter text first on a common prefix.
    return m_text < other.m_text;
}

bool LanguageHashString::operator==(const LanguageHashString& other) const {
    return m_hash == other.m_hash && m_text == other.m_text;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // No sequence yields more UTF-16 units than it has bytes, so this is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::uint32_t cp;
        int extra;
        std::uint32_t min;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
            min = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            // Continuation bytes and bytes from 0xF8 up cannot start a sequence.
            return std::nullopt;
        }
        // The sequence needs extra bytes after i: a lone 0xC3 at the end fails here.
        if (text.size() - i <= std::size_t(extra))
            return std::nullopt;
        for (int n = 1; n <= extra; ++n) {
            const unsigned char cont = static_cast<unsigned char>(text[i + n]);
            if ((cont & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (cont & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (cp >= 0x10000) {
            // Example: U+1F600 becomes 0xF600, giving 0xD83D and then 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += std::size_t(extra) + 1;
    }
    return out;
}

std::u16string ReplaceEscapes(std::u16string value) {
    replaceAll(value, u"\\t", u'\t');
    replaceAll(value, u"\\n", u'\n');
    replaceAll(value, u"\\\\", u'\\');
    return value;
}

std::optional<LanguageEntry> ParseLanguageLine(std::string_view line) {
    if (line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    // Trimming also drops the line end that fgets keeps.
    line = trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.starts_with("//"))
        return std::nullopt;
    const std::size_t eq = line.find('=');
    // An empty key, as in "=x", is rejected.
    if (eq == std::string_view::npos || eq == 0)
        return std::nullopt;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    std::optional<std::u16string> wide = Utf8ToUtf16(value);
    if (!wide)
        return std::nullopt;
    // Example: "Main.Open = Open file" yields key "Main.Open" and value "Open file".
    return LanguageEntry{std::string(key), ReplaceEscapes(std::move(*wide))};
}

bool ParseLanguageStream(std::FILE* file, LanguageStringMap& store, LanguageRecord& names) {
    store.clear();
    // Longer lines are taken in pieces, each piece a line of its own.
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, file)) {
        // strlen stops at an embedded NUL; the rest of that piece is ignored.
        const std::size_t length = std::strlen(buffer);
        if (std::optional<LanguageEntry> entry = ParseLanguageLine(std::string_view(buffer, length)))
            store.insert_or_assign(LanguageHashString(entry->key.c_str()), std::move(entry->value));
    }
    const std::u16string* english = find(store, "Language.Eng");
    // Without a non-empty "Language.Eng" entry, the record's names are left untouched.
    if (english && !english->empty()) {
        names.englishName = *english;
        const std::u16string* native = find(store, "Language");
        names.nativeName = native && !native->empty() ? *native : *english;
    }
    return !std::ferror(file);
}
