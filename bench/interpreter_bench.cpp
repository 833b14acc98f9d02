// Times the interpreter on loops: ten million simple assignments in two nested for loops,
// re-parsed from the token replay buffer at every iteration. Prints the best of several runs as
// inner-loop iterations per second of processor time (the parser runs on one thread), and the
// wall time beside it.
#include "engine/affine.h"
#include "engine/build_context.h"
#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
    const long outer = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const long inner = 10000;
    const std::string script = "n = 0;\n"
                               "for (i = 0; i < " +
                               std::to_string(outer) +
                               "; i++)\n"
                               "    for (j = 0; j < " +
                               std::to_string(inner) +
                               "; j++)\n"
                               "        n = n + 1;\n";

    double best = 1e9;
    double bestWall = 1e9;
    double n = 0;
    for (int run = 0; run < 3; ++run) {
        BuildContext context;
        Affine engine;
        engine.context = &context;
        StrBuffer input(script.c_str());
        FractalLexer lexer(input);
        FractalParser parser(lexer);
        parser.engine = &engine;
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        parser.program();
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, cpu);
        bestWall = std::min(bestWall, took.count());
        n = parser.variables["n"].value;
    }
    const double iterations = static_cast<double>(outer) * inner;
    std::printf("interpreter: %.0f assignments (n = %.0f), best of 3: %.3f s processor time, %.3f s wall "
                "(%.2f million iterations/s)\n",
                iterations, n, best, bestWall, iterations / best / 1e6);
    return n == iterations ? 0 : 1;
}
