#ifndef QV_TESTS_TOOLS_HEADLESS_BUILD_H
#define QV_TESTS_TOOLS_HEADLESS_BUILD_H

#include "engine/build_context.h"

// Builds the context's script as a document's Build does, without a window, and expects it to end
// without an error in a picture, or for an animation in two frames at least, of which `shown`
// finds more than 2 % drawn.
void ExpectBuildsIntoAPicture(BuildContext& context, double (*shown)(const BuildContext&));

#endif
