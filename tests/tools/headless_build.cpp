/*
 * Builds a context's script through the engine that CreateEngine picks, with the console streams
 * caught, and then checks the result with gtest. The build must end with no error text and with a
 * picture that the caller's `shown` function finds drawn. While the build runs, FrameCheck is set
 * as the frame callback, so each saved frame is counted and measured. The callback and both
 * streams are restored before any assertion, because ASSERT_TRUE returns early.
 */
#include "tests/tools/headless_build.h"

#include "engine/digraph.h"
#include "script/engine_factory.h"
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// save_frame's sink: counts the frames and keeps the least drawn share among them.
struct FrameCheck {
    BuildContext* context;
    double (*shown)(const BuildContext&);
    int frames = 0;
    double leastShown = 1;

    static bool Take(void* data) {
        auto& self = *static_cast<FrameCheck*>(data);
        ++self.frames;
        self.leastShown = std::min(self.leastShown, self.shown(*self.context));
        return true;
    }
};

} // namespace

void ExpectBuildsIntoAPicture(BuildContext& context, double (*shown)(const BuildContext&)) {
    FrameCheck frames{&context, shown};
    context.frameCallback = &FrameCheck::Take;
    context.frameCallbackData = &frames;

    // The log the build writes is no concern here; its errors are.
    std::ostringstream out;
    std::ostringstream errors;
    // Both streams are swapped before CreateEngine runs, so any error it prints while choosing an
    // engine also ends up in `errors` and fails the empty-text check.
    std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* savedErr = std::cerr.rdbuf(errors.rdbuf());
    std::unique_ptr<Digraph> engine = CreateEngine(context);
    bool ok = false;
    if (engine) {
        engine->context = &context;
        ok = RunScript(*engine);
    }
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    context.frameCallback = nullptr;
    context.frameCallbackData = nullptr;

    ASSERT_TRUE(engine) << errors.str();
    EXPECT_TRUE(ok) << errors.str();
    EXPECT_EQ(errors.str(), "");
    EXPECT_STREQ(engine->errorText.Text(), "");
    if (context.animation) {
        EXPECT_GE(frames.frames, 2);
        EXPECT_GT(frames.leastShown, 0.02);
    } else {
        EXPECT_EQ(frames.frames, 0);
        EXPECT_GT(shown(context), 0.02);
    }
}
