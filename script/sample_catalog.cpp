/*
 * Reads a samples file of tagged lines into a flat catalog of entries, each with a kind, a submenu
 * depth and a name. The catalog is class-wide storage, and a global holds its sample count. Load
 * fills the catalog, and every lookup loads it on first use. LoadSampleText reads the file again:
 * it finds the sample by the names of its enclosing submenus and collects the text lines that
 * follow its tag up to the next tag. Both passes recognise tags with ClassifyLine.
 */
#include "script/sample_catalog.h"

#include "engine/ref_string.h"

#include <cstring>
#include <iostream>

// An empty path means there is no samples file, so OpenFile gives null and Load fails.
std::string g_strSamplesPath;
// Counts Sample entries only, not submenus, includes or separators.
int g_nSampleCount = 0;
int g_nSampleIndex = 0;

std::vector<SampleEntry> SampleCatalog::s_entries;
bool SampleCatalog::s_loaded = false;

namespace {

constexpr std::size_t kEntryGrowth = 64;

// Reads the samples file line by line, each line whole and without its line end:
// a long line must neither end the catalog nor cut a sample's text.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : m_file(file) {}
    // The reader owns the file and closes it, also when its user returns early.
    ~LineReader() { std::fclose(m_file); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Next(std::string& line) {
        line.clear();
        // Only EOF on the first read ends the input, so a last line without a line end still
        // counts.
        int c = std::fgetc(m_file);
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = std::fgetc(m_file))
            line += char(c);
        // A CRLF line end loses its carriage return as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

private:
    std::FILE* m_file;
};

struct TagLine {
    SampleKind kind = Sample;
    bool opens = false;
    std::string_view value;
};

// Adapts ClassifyLine's outputs; when it returns false, `tag` is left unchanged.
bool Classify(const char* line, TagLine& tag) {
    SampleKind kind;
    const char* value = nullptr;
    int length = 0;
    if (!SampleCatalog::ClassifyLine(line, kind, tag.opens, value, length))
        return false;
    tag.kind = kind;
    tag.value = std::string_view(value, std::size_t(length));
    return true;
}

} // namespace

void SampleCatalog::EnsureLoaded() {
    if (!s_loaded)
        Load();
}

bool SampleCatalog::IsLoaded() {
    return s_loaded;
}

int SampleCatalog::Count() {
    EnsureLoaded();
    return g_nSampleCount;
}

std::FILE* SampleCatalog::OpenFile() {
    if (g_strSamplesPath.empty())
        return nullptr;
    return std::fopen(g_strSamplesPath.c_str(), "rb");
}

bool SampleCatalog::ClassifyLine(const char* line, SampleKind& kind, bool& opens, const char*& value,
                                 int& length) {
    const char* p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    // For tags that carry no name, value stays at the first non-blank character with length 0.
    value = p;
    length = 0;
    // The older form: sample[NAME], an include when NAME begins with a minus sign.
    if (std::strncmp(p, "sample[", 7) == 0) {
        const char* close = std::strchr(p + 7, ']');
        if (!close)
            return false;
        value = p + 7;
        length = int(close - value);
        // For example, "sample[-intro]" becomes an Include named "-intro"; the minus sign stays in
        // the name.
        kind = length > 0 && *value == '-' ? Include : Sample;
        opens = true;
        return true;
    }
    if (*p != '[')
        return false;
    ++p;
    const bool closing = *p == '/';
    if (closing)
        ++p;
    static const struct {
        const char* word;
        SampleKind kind;
    } kKeywords[] = {
        {"sample", Sample},       {"submenu", Submenu}, {"include", Include},
        {"separator", Separator}, {"rem", Rem},
    };
    for (const auto& keyword : kKeywords) {
        const std::size_t n = std::strlen(keyword.word);
        if (std::strncmp(p, keyword.word, n) != 0)
            continue;
        // The first keyword that is a prefix decides; "[samples]" is a text line.
        const char* after = p + n;
        kind = keyword.kind;
        opens = !closing;
        // A closing tag counts only in the exact form "[/sample]" or "[/submenu]".
        if (closing)
            return *after == ']' && (kind == Sample || kind == Submenu);
        if (kind == Separator || kind == Rem)
            return *after == ']';
        // Named tags need the form [word="name"]. The name runs to the first "] pair, so it may
        // contain quotes, but not a quote followed by a bracket.
        if (after[0] != '=' || after[1] != '"')
            return false;
        const char* start = after + 2;
        const char* end = std::strstr(start, "\"]");
        if (!end)
            return false;
        value = start;
        length = int(end - start);
        return true;
    }
    return false;
}

bool SampleCatalog::Load() {
    // Loading again starts from empty. When the file is missing, the catalog stays unloaded, so
    // the next lookup tries again.
    s_loaded = false;
    g_nSampleCount = 0;
    s_entries.clear();
    std::FILE* file = OpenFile();
    if (!file)
        return false;
    LineReader reader(file);
    std::string line;
    int depth = 0;
    while (reader.Next(line)) {
        TagLine tag;
        if (!Classify(line.c_str(), tag))
            continue;
        // Only [/submenu] closes anything; [/sample] lines are skipped. An unmatched close is
        // warned about and leaves the depth at 0.
        if (!tag.opens) {
            if (tag.kind != Submenu)
                continue;
            if (depth < 1)
                std::cerr << "warning: ignoring unmatched [/submenu] entry in samples file" << std::endl;
            else
                --depth;
            continue;
        }
        if (tag.kind == Rem)
            continue;
        // Capacity grows by kEntryGrowth entries at a time.
        if (s_entries.size() % kEntryGrowth == 0)
            s_entries.reserve(s_entries.size() + kEntryGrowth);
        s_entries.push_back(
            {tag.kind, depth, tag.kind == Separator ? std::string() : std::string(tag.value)});
        // Entries after a submenu get its depth plus one until its matching close.
        if (tag.kind == Submenu)
            ++depth;
        else if (tag.kind == Sample)
            ++g_nSampleCount;
    }
    // The catalog counts as loaded even when the file held no entries.
    s_loaded = true;
    return true;
}

int SampleCatalog::EntryOfSample(int n) {
    EnsureLoaded();
    // n counts samples only: 0 gives the index of the first Sample entry, past any submenus or
    // separators before it. The result is -1 when there are fewer samples.
    if (n < 0)
        return -1;
    for (std::size_t i = 0; i < s_entries.size(); ++i)
        if (s_entries[i].kind == Sample && n-- == 0)
            return int(i);
    return -1;
}

int SampleCatalog::SampleOrdinal(int entry) {
    EnsureLoaded();
    // For an entry at or past the end, the result is the entry count minus one.
    if (entry >= int(s_entries.size()))
        return int(s_entries.size()) - 1;
    int ordinal = 0;
    for (int i = 0; i < entry; ++i)
        if (s_entries[std::size_t(i)].kind == Sample)
            ++ordinal;
    return ordinal;
}

const SampleEntry* SampleCatalog::Entry(int entry) {
    EnsureLoaded();
    if (entry < 0 || entry >= int(s_entries.size()))
        return nullptr;
    return &s_entries[std::size_t(entry)];
}

const char* SampleCatalog::EntryName(int entry) {
    const SampleEntry* e = Entry(entry);
    return e ? e->name.c_str() : nullptr;
}

bool SampleCatalog::LoadSampleText(RefStringBuffer& text, int entry) {
    const SampleEntry* target = Entry(entry);
    if (!target || target->kind != Sample)
        return false;

    // The names of the enclosing submenus, outermost first, then the sample's own:
    // samples are found by their path of names, not by their place in the file.
    const int depth = target->depth;
    std::vector<std::string_view> path(std::size_t(depth) + 1);
    path[std::size_t(depth)] = target->name;
    // Walks back from the sample: the nearest earlier entry at each lower depth is the submenu
    // that encloses it. For example, a sample at depth 2 takes the closest entry at depth 1, then
    // the closest entry before that at depth 0.
    int j = entry - 1;
    for (int wanted = depth - 1; wanted >= 0; --wanted) {
        while (j >= 0 && s_entries[std::size_t(j)].depth > wanted)
            --j;
        // An entry shallower than the wanted depth means there is no enclosing submenu at that
        // level, so no text is loaded.
        if (j < 0 || s_entries[std::size_t(j)].depth < wanted)
            return false;
        path[std::size_t(wanted)] = s_entries[std::size_t(j)].name;
    }

    std::FILE* file = OpenFile();
    if (!file)
        return false;
    LineReader reader(file);
    std::string line;
    int open = 0;
    int matched = 0;
    bool found = false;
    while (!found && reader.Next(line)) {
        TagLine tag;
        if (!Classify(line.c_str(), tag))
            continue;
        if (tag.kind == Submenu && tag.opens) {
            // A submenu matches only while every level opened so far has matched and its name is
            // the next one in the path. A same-named submenu inside an unmatched one never counts.
            if (open == matched && matched < depth && tag.value == path[std::size_t(matched)])
                ++matched;
            ++open;
        } else if (tag.kind == Submenu) {
            if (--open < 0)
                return false;
            // Leaving a matched submenu takes back its match, so a later submenu of the same name
            // can match again.
            if (matched > open)
                matched = open;
        } else if (tag.kind == Sample && tag.opens) {
            // The sample must sit directly inside the full matched path, at the sample's own
            // depth.
            found = open == depth && matched == depth && tag.value == path[std::size_t(depth)];
        }
    }

    std::string collected;
    // Lines lose as many leading tabs as the least indented line with content so far.
    std::size_t cut = 80;
    while (found && reader.Next(line)) {
        TagLine tag;
        // Any tag ends the text except an opening remark, which is skipped; the end of the file
        // also ends it.
        if (Classify(line.c_str(), tag)) {
            if (tag.kind == Rem && tag.opens)
                continue;
            break;
        }
        const char* text = line.c_str();
        const std::size_t tabs = std::strspn(text, "\t");
        const std::size_t length = std::strlen(text);
        if (tabs < length) {
            // For example, lines indented by two tabs and then by one lose two and then one; lines
            // already collected are not cut again.
            cut = std::min(cut, tabs);
            collected.append(text + cut, length - cut);
        } else if (tabs >= cut) {
            collected.append(text + cut, length - cut);
        }
        // Every collected line ends with CR LF.
        collected += "\r\n";
    }
    // A sample with no lines below its tag yields empty text.
    text.AssignText(collected.c_str());
    return true;
}
