// Times the interpreter on loops: ten million simple assignments in two nested for loops,
// re-parsed from the token replay buffer at every iteration, built as the program builds a script
// (pre-scan and run through a build session; the script draws nothing, so nothing is rendered).
// Prints the best of several runs as inner-loop iterations per second of the build's processor
// time (the parser runs on one thread), and the wall time beside it.
#include "engine/build_context.h"
#include "script/build_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const long outer = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const long inner = 10000;
    const double iterations = static_cast<double>(outer) * inner;
    const std::string script = "n = 0;\n"
                               "for (i = 0; i < " +
                               std::to_string(outer) +
                               "; i++)\n"
                               "    for (j = 0; j < " +
                               std::to_string(inner) +
                               "; j++)\n"
                               "        n = n + 1;\n"
                               "if (n != " +
                               std::to_string(outer * inner) + ") echo \"wrong count\";\n";

    double best = 1e9;
    double bestWall = 1e9;
    bool counted = true;
    for (int run = 0; run < 3; ++run) {
        BuildSession session;
        session.Context().text.AssignText(script.c_str());
        if (!session.Prepare())
            return 1;
        // The build's log is not what is measured, but it tells whether the loops counted right.
        std::ostringstream log;
        std::streambuf* const out = std::cout.rdbuf(log.rdbuf());
        BuildListener listener;
        const BuildReport report = session.Run(listener);
        std::cout.rdbuf(out);
        counted = counted && log.str().find("wrong count") == std::string::npos;
        best = std::min(best, report.processorTime.value_or(report.wallTime) * 1e-7);
        bestWall = std::min(bestWall, report.wallTime * 1e-7);
    }
    std::printf("interpreter: %.0f assignments%s, best of 3: %.3f s processor time, %.3f s wall "
                "(%.2f million iterations/s)\n",
                iterations, counted ? "" : " (WRONG COUNT)", best, bestWall, iterations / best / 1e6);
    return counted ? 0 : 1;
}
