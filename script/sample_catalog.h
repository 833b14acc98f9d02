#ifndef QV_SCRIPT_SAMPLE_CATALOG_H
#define QV_SCRIPT_SAMPLE_CATALOG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class RefStringBuffer;

// Kinds of the samples file's tag lines.
enum SampleKind : std::int32_t {
    Sample = 0,
    Submenu = 1,
    Include = 2,
    Separator = 3,
    Rem = 4,
};

// One entry of the Samples menu, in file order.
struct SampleEntry {
    std::int32_t kind = Sample;
    // Submenus open at the entry's line; a submenu's own entry has the depth outside it.
    std::int32_t depth = 0;
    std::string name;
};

// The tags of the samples file beside the program: the entries that the main
// frame turns into the Samples menu, and the text of one sample fetched from the
// file when it is chosen. Every query reads the file first when it has not been
// read yet. Used on the interface thread only.
class SampleCatalog {
public:
    // Reads the file's tags anew; false when the file cannot be opened.
    static bool Load();
    static bool IsLoaded();
    static int Count();
    // Index of the entry of the n-th sample (from 0), or -1.
    static int EntryOfSample(int n);
    // Number of samples before the entry; for an index at or past the end, the count of entries - 1.
    static int SampleOrdinal(int entry);
    static const char* EntryName(int entry);
    static const SampleEntry* Entry(int entry);

    // The file named by g_strSamplesPath, or null; the caller closes it.
    static std::FILE* OpenFile();
    // A tag line: its kind, whether it opens (an opening tag or the older
    // "sample[NAME]" form) or closes, and where its value lies in the line.
    static bool ClassifyLine(const char* line, SampleKind& kind, bool& opens, const char*& value,
                             int& length);
    // Replaces the buffer's content with the sample's text, lines ended by CR LF.
    static bool LoadSampleText(RefStringBuffer& text, int entry);

private:
    static void EnsureLoaded();
    static std::vector<SampleEntry> s_entries;
    static bool s_loaded;
};

// The samples file: the program's folder followed by "/Quorvane.samples".
extern std::string g_strSamplesPath;
// Samples in the catalog, and the one that Previous and Next move from.
extern int g_nSampleCount;
extern int g_nSampleIndex;

#endif
