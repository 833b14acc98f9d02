#ifndef QV_TESTS_APP_BUILD_SUPPORT_H
#define QV_TESTS_APP_BUILD_SUPPORT_H

#include "tests/app/app_fixture.h"

#include "engine/random.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class Digraph;

// A run that the test steers in place of the script's: it waits until released (and then gives an
// 8 x 8 picture) or until the stop flag rises, unless it is told to ignore the flag.
struct FakeRun {
    static inline std::atomic<bool> entered{false};
    static inline std::atomic<bool> released{false};
    static inline std::atomic<bool> ignoreStop{false};
    // Clears the first stop it sees, as a run that only begins clears a stop given before it.
    static inline std::atomic<bool> clearFirstStop{false};
    static inline std::atomic<bool> stopCleared{false};
    // Keeps reading the script text where it lay when the run began, as the lexer does.
    static inline std::atomic<bool> readText{false};
    static inline std::atomic<std::size_t> textLength{0};
    static inline MulCongruential40 seedAtStart;
    static inline std::atomic<int> niceness{0};

    static void Reset();
    static bool Run(Digraph& engine);
};

// Processes events until done() holds; false after the timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000);

// The program with its first document, an empty log, and the real run restored afterwards.
class BuildTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The editor's text as typed: the document becomes modified.
    void SetScript(const char* text);
    std::string EditorText() const;
    // Starts a build with the steered run and waits until the run has begun.
    void StartFakeBuild();
    void Build();
    QString Log() const;

    CFractalDoc* doc = nullptr;
};

#endif
