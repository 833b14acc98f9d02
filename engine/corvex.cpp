#include "engine/corvex.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/build_context.h"
#include "engine/walker.h"

void Corvex::State::Reset() {
    weight = 1.0;
    dimension = 2.0;
    rays = RayWalk::kNoRays;
    material = nullptr;
}

Corvex::Corvex() : mainWalker(std::make_unique<Walker>(*this)) {
    materials.emplace_back();
}

Corvex::~Corvex() {
    // The states live in the walker and are destroyed through their subclasses' destructors while
    // the engine is still whole.
    mainWalker.reset();
    std::free(rays);
}

bool Corvex::Reset(Walker& w) const {
    w.ReleaseStates();
    if (!w.PushState()) {
        return false;
    }
    w.stack->rays = RayWalk::kNoRays;
    return true;
}

void Corvex::Prepare() {
    SetupCamera();
}

void Corvex::ResetSceneSettings() {
    background[0] = background[1] = background[2] = 0;
    background[3] = 1;
    ambient[0] = ambient[1] = ambient[2] = 0;
    tracingDepth = 1;
    antialiasing = 1;
    subdivisionRatio = 2.0;
    shadowRatio = 2.0;
    shadowCone = 1.0;
    // Rays that leave the scene after a reflection stay dark unless the script asks for the
    // background with reflect_background.
    reflectBackground = 0;
    radians = 0;
}

void Corvex::Fail(const char* message) {
    errorText.Assign(message);
    stop = 1;
}
