// Times the script lexer over a generated script of about 10 MB: every token, white space,
// comments and substitution uses included. Prints the best of several runs.
#include "script/FractalLexer.hpp"
#include "script/str_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The fixed first line is followed by whole blocks until the text reaches bytes, so the result can
// overrun it by up to one block.
std::string MakeScript(std::size_t bytes) {
    std::string text = "R := 0.5 * (1 + sqrt(5)); // golden ratio\n";
    const char* block = "# one frame of a spiral\n"
                        "for (i = 0; i < 100; i++) {\n"
                        "\tangle[i] = atan2(i, 3.25e-1) * PI / 180;\n"
                        "\tif (angle[i] >= R && i != 0x1F) echo \"step \", i, ' of 100';\n"
                        "\tset spiral = scale(R) rotate(0, 0, 137.5) spiral | translate(1, 0, 0);\n"
                        "}\n"
                        "/* the camera looks\n   along z */ camera position(0, 0, -4) fov(40);\n";
    while (text.size() < bytes)
        text += block;
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    // Shifting by 20 turns megabytes into bytes: 10 becomes 10485760.
    const std::string script = MakeScript(megabytes << 20);

    double best = 1e9;
    long tokens = 0;
    for (int run = 0; run < 5; ++run) {
        // Each run gets a new input and a new lexer, so every run scans from the start.
        StrBuffer input(script.c_str());
        FractalLexer lexer(input);
        lexer.setTabsize(1);
        tokens = 0;
        const auto start = std::chrono::steady_clock::now();
        // The EOF_ token ends the loop and is not counted.
        while (lexer.nextToken()->getType() != FractalParserTokenTypes::EOF_)
            ++tokens;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Only the shortest of the five times is kept.
        best = std::min(best, took.count());
    }
    // MB here means 2^20 bytes, and the throughput uses the best time.
    std::printf("lexer: %.1f MB, %ld tokens, best of 5: %.3f s (%.1f MB/s)\n", script.size() / 1048576.0,
                tokens, best, script.size() / 1048576.0 / best);
    return 0;
}
