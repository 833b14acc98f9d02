#ifndef QV_SCRIPT_ENGINE_FACTORY_H
#define QV_SCRIPT_ENGINE_FACTORY_H

#include <cstdint>
#include <memory>

class BuildContext;
class Digraph;

// The pre-scan of a build: reads the script text of `context` with a lexer and parser of its own,
// executing nothing, and decides the engine family from the maps the script uses. On success it
// stores in `context` whether the script saves frames (`animation`) and the frame rate of its last
// fps statement (`fps`), and returns 1 for Moebius or 0 for affine (also when no map decides). On
// a lexical error, a malformed map, an fps without a plain number or maps of both families it
// writes "error: " and the message to the standard error stream, changes nothing and returns -2.
std::int32_t DetectFractalType(BuildContext& context);

// A new engine of the family that the script of `context` needs, or null when the pre-scan failed
// (its message is already written). The caller owns the engine and sets its `context`.
std::unique_ptr<Digraph> CreateEngine(BuildContext& context);

#endif
