#include "script/run_script.h"

#include "engine/build_context.h"
#include "engine/digraph.h"
#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"
#include "script/var.h"

#include <antlr/ANTLRException.hpp>

#include <exception>
#include <iostream>

namespace {

// Scene values that every run starts from; what a new engine brings (materials, camera,
// cross-section, the render seed) is left as it is.
void ResetScene(Digraph& engine) {
    engine.lights.clear();
    engine.ResetSceneSettings();
    engine.stereo = 0;
    engine.ClearSets();
    engine.maps.clear();
}

bool ParseAndRender(Digraph& engine, FractalParser& parser) {
    parser.program();

    if (!parser.cameraSeen) {
        if (parser.lightSeen || parser.setStmtSeen)
            throw Var::varException("camera statement not found");
        return false; // nothing to draw, and nothing wrong with that
    }
    if (!engine.errorText.IsEmpty() || engine.stop)
        return false;
    if (parser.frameSaved)
        return true;
    if (!engine.rootSet || !engine.rootSet->edges)
        throw Var::varException("no set defined!");
    if (!parser.checkSetsDefined())
        return false;
    engine.Render();
    return engine.errorText.IsEmpty() && !engine.stop;
}

} // namespace

bool RunScript(Digraph& engine) {
    BuildContext* context = engine.context;
    engine.tracingDepth = 1;
    engine.stop = 0;
    engine.stereo = 0;
    if (context)
        context->stage = BuildStage::Parsing;

    try {
        // The text is read where it lies; nothing may replace its block until the parse is over.
        StrBuffer input(context ? context->text.Text() : nullptr);
        FractalLexer lexer(input);
        // Columns in messages count characters, a tab as one.
        lexer.setTabsize(1);
        FractalParser parser(lexer);
        if (context)
            context->rndSeed.Next();
        parser.engine = &engine;
        parser.frameSaved = false;
        parser.fps = 0;
        parser.variables.clear();
        ResetScene(engine);
        return ParseAndRender(engine, parser);
    } catch (const ANTLR_USE_NAMESPACE(antlr) ANTLRException& e) {
        // After a stop request the rest of the script was only read; what it trips over is no
        // news to the user.
        if (!engine.stop)
            std::cerr << "error: " << e.toString() << std::endl;
    } catch (const std::exception& e) {
        // Value errors of the script (Var::varException) and exhausted memory: always reported.
        std::cerr << "error: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "error: unexpected failure" << std::endl;
    }
    return false;
}
