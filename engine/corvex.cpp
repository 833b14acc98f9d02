#include "engine/corvex.h"

#include <cstdlib>
#include <new>

#include "engine/build_context.h"

void Corvex::State::Reset() {
    weight = 1.0;
    dimension = 2.0;
    rays = nullptr;
    material = nullptr;
}

Corvex::Corvex() {
    materials.emplace_back();
}

Corvex::~Corvex() {
    FreeStateLists();
    std::free(rays);
}

bool Corvex::Reset() {
    ReleaseStates();
    return PushState();
}

void Corvex::Prepare() {
    SetupCamera();
}

bool Corvex::PushState() {
    State* s = freeStates;
    if (s) {
        freeStates = s->next;
    } else {
        if (stateCount > kStateLimit) {
            return false;
        }
        s = NewState();
        if (!s) {
            return false;
        }
        ++stateCount;
    }
    s->next = stack;
    stack = s;
    return true;
}

bool Corvex::PopState() {
    State* s = stack;
    if (!s) {
        return false;
    }
    stack = s->next;
    s->next = freeStates;
    freeStates = s;
    return true;
}

void Corvex::ReleaseStates() {
    while (PopState()) {
    }
}

void Corvex::FreeStateLists() {
    for (State* list : {stack, freeStates}) {
        while (list) {
            State* next = list->next;
            delete list;
            list = next;
        }
    }
    stack = nullptr;
    freeStates = nullptr;
    stateCount = 0;
}

void Corvex::Fail(const char* message) {
    errorText.Assign(message);
    stop = 1;
}

void Corvex::AddProgress(double weight) {
    if (context && weight >= 0) {
        context->progress = context->progress + weight * tileShare;
    }
}
