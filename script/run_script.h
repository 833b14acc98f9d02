#ifndef QV_SCRIPT_RUN_SCRIPT_H
#define QV_SCRIPT_RUN_SCRIPT_H

class Digraph;

// One build: resets the scene, parses and executes the script text of engine.context, checks that
// it described something to draw and renders it into the context. Every failure becomes one
// "error: " line on the standard error stream (parser errors after a stop request stay silent).
// True when the run produced a picture: the final render finished without a stop or an engine
// error, or the script saved frames with save_frame.
bool RunScript(Digraph& engine);

#endif
