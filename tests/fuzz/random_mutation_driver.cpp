// Stands in for libFuzzer where the compiler has none: runs every file of a seed corpus, then a
// fixed number of random mutations of them (byte flips, insertions and removals, repeated ranges,
// splices and words of the script language), all from one seeded generator so that a failure
// repeats. Prints the seed and the input before each run when QV_FUZZ_VERBOSE is set.
//
//   script_fuzz_driver CORPUS_DIR [RUNS [SEED]]
#include "tests/fuzz/script_fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {
    "for", "while", "do",   "if", "else",  "echo", "randomize",  "randState", "rnd",   "sin", "arg",   "max",
    "PI",  "E",     "true", "(",  ")",     "{",    "}",          "[",         "]",     ";",   ",",     "=",
    "+=",  "^=",    "%=",   "++", "--",    "?",    ":",          "||",        "&&",    "==",  "<",     "^",
    "%",   "!",     "-",    "/",  "*",     "\"",   "'",          "#",         "//",    "/*",  "*/",    "\n",
    ":=",  "0x",    ".",    "1e", "1e400", "0.5",  "2147483648", "camera",    "build", "set", "scale",
};

std::string Mutate(std::string text, const std::vector<std::string>& corpus, std::mt19937& random) {
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = pick(text.size() + 1);
        switch (pick(6)) {
        case 0:
            if (!text.empty())
                text[pick(text.size())] ^= static_cast<char>(1 << pick(8));
            break;
        case 1:
            text.insert(at, 1, static_cast<char>(pick(256)));
            break;
        case 2:
            text.erase(at, pick(16));
            break;
        case 3: {
            const std::size_t length = pick(text.size() - at + 1);
            const std::string range = text.substr(at, length);
            for (std::size_t copies = pick(4); copies > 0; --copies)
                text.insert(at, range);
            break;
        }
        case 4: {
            const std::string& other = corpus[pick(corpus.size())];
            const std::size_t from = pick(other.size() + 1);
            text.insert(at, other.substr(from, pick(64)));
            break;
        }
        default:
            text.insert(at, std::string(" ") + kWords[pick(std::size(kWords))] + " ");
            break;
        }
        if (text.size() > 8192)
            text.resize(8192);
    }
    return text;
}

bool Run(const std::string& text, bool verbose, unsigned long run) {
    if (verbose)
        std::fprintf(stderr, "run %lu: %zu bytes\n%s\n", run, text.size(), text.c_str());
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [RUNS [SEED]]\n", argv[0]);
        return 2;
    }
    const unsigned long runs = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    const bool verbose = std::getenv("QV_FUZZ_VERBOSE") != nullptr;
    // Mutated scripts often loop forever; a short budget keeps the whole run bounded.
    g_scriptRunBudget = std::chrono::milliseconds(20);

    // In name order, so that a seed gives the same inputs on every file system.
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> corpus;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "no seed inputs in %s\n", argv[1]);
        return 2;
    }

    unsigned long run = 0;
    for (const std::string& text : corpus)
        Run(text, verbose, run++);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    for (unsigned long i = 0; i < runs; ++i)
        Run(Mutate(corpus[i % corpus.size()], corpus, random), verbose, run++);
    std::printf("%lu inputs run without a crash (seed %lu)\n", run, seed);
    return 0;
}
