// The pre-scan that runs before every build and the engine factory built on it. The script does
// not say which engine renders it; a few maps can only be rendered by one of them, and the first
// such map decides.
#include "script/engine_factory.h"

#include "engine/affine.h"
#include "engine/build_context.h"
#include "engine/mebius.h"
#include "script/FractalLexer.hpp"
#include "script/FractalParser.hpp"
#include "script/str_buffer.h"

#include <antlr/ANTLRException.hpp>

#include <exception>
#include <iostream>

// Every token counts where it stands: a save_frame or fps in an untaken branch or in a loop that
// never runs makes the build an animation all the same. Numbers anywhere are read as number maps,
// which fit either engine.
std::int32_t FractalParser::detectFractalType() {
    detectMode = true;
    SkipDepth = 1;
    std::int32_t hint = -1;
    std::string first;
    for (;;) {
        const int token = LA(1);
        if (token == ANTLR_USE_NAMESPACE(antlr) Token::EOF_TYPE)
            return hint;
        const bool mapStart = token == INTEGER || token == DOUBLE || token == LITERAL_id ||
                              mapTypeOf(token) != MapType::Identity;
        if (mapStart) {
            const std::int32_t h = mapPrimitive();
            if (h < 0 || h == hint)
                continue;
            if (hint < 0) {
                hint = h;
                first = mapToken->getText();
            } else {
                semanticError("Can't detect fractal type: map '" + first + "' conficts with map '" +
                                  mapToken->getText() + "'",
                              mapToken);
            }
        } else if (token == LITERAL_save_frame) {
            consume();
            frameSaved = true;
        } else if (token == LITERAL_fps && LA(2) == LPAREN) {
            fpsStatement();
        } else {
            consume();
        }
    }
}

std::int32_t DetectFractalType(BuildContext& context) {
    try {
        StrBuffer input(context.text.Text());
        FractalLexer lexer(input);
        // A tab is one column here as in the run and the editor, so that both passes give an
        // error the same position.
        lexer.setTabsize(1);
        FractalParser parser(lexer);
        parser.engine = nullptr;
        parser.frameSaved = false;
        parser.fps = 0;
        parser.variables.clear();
        const std::int32_t hint = parser.detectFractalType();
        context.fps = static_cast<float>(parser.fps);
        context.animation = parser.frameSaved;
        return hint > 0 ? 1 : 0;
    } catch (const ANTLR_USE_NAMESPACE(antlr) ANTLRException& e) {
        std::cerr << "error: " << e.toString() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "exception: " << e.what() << std::endl;
    }
    return -2;
}

std::unique_ptr<Digraph> CreateEngine(BuildContext& context) {
    const std::int32_t type = DetectFractalType(context);
    if (type < -1)
        return nullptr;
    if (type == 1)
        return std::make_unique<Mebius>();
    return std::make_unique<Affine>();
}
