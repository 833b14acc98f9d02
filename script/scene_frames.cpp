#include "engine/build_context.h"
#include "script/FractalParser.hpp"

#include <iterator>

void FractalParser::saveFrame(const ANTLR_USE_NAMESPACE(antlr) RefToken& keyword) {
    Digraph& g = graph();
    if (!g.rootSet || !g.rootSet->edges)
        semanticError("no set defined!", keyword);
    if (!checkSetsDefined())
        semanticError("undefined sets found", keyword);
    if (!cameraSeen)
        semanticError("camera statement not found", keyword);
    // The parser still reads the script text where it lies, so an automatically aimed camera
    // must not be written back into it in the middle of the run; frames of an animation never are.
    BuildContext* context = g.context;
    bool wasAnimation = false;
    if (context) {
        wasAnimation = context->animation;
        context->animation = true;
    }
    const bool rendered = g.Render();
    if (context)
        context->animation = wasAnimation;
    if (g.stop)
        semanticError("canceled by user", keyword);
    if (!rendered)
        semanticError("build frame error", keyword);
    if (!context || !context->frameCallback || !context->frameCallback(context->frameCallbackData))
        semanticError("can't save frame", keyword);

    // The next frame starts from an empty scene; variables, camera and settings carry over.
    g.ClearSets();
    g.maps.clear();
    if (!g.materials.empty())
        g.materials.erase(std::next(g.materials.begin()), g.materials.end());
    g.lights.clear();
    namedSets.clear();
    frameSaved = true;
}
