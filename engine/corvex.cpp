#include "engine/corvex.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/build_context.h"

void Corvex::State::Reset() {
    weight = 1.0;
    dimension = 2.0;
    rays = RayWalk::kNoRays;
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
    if (!PushState()) {
        return false;
    }
    stack->rays = RayWalk::kNoRays;
    return true;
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

struct Corvex::StateBlock {
    StateBlock* next;
    std::size_t bytes;
};

namespace {

// States start on cache lines, so a node's hot fields never straddle two.
constexpr std::size_t kStateAlign = 64;
constexpr std::size_t kFirstBlockBytes = std::size_t(256) << 10;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

void* Corvex::StateMemory(std::size_t size) {
    size = RoundUp(size, kStateAlign);
    if (blockCursor && std::size_t(blockEnd - blockCursor) >= size) {
        void* memory = blockCursor;
        blockCursor += size;
        return memory;
    }
    const std::size_t header = RoundUp(sizeof(StateBlock), kStateAlign);
    const std::size_t bytes =
        std::max(stateBlocks ? 2 * stateBlocks->bytes : kFirstBlockBytes, header + size);
    void* raw = nullptr;
    if (posix_memalign(&raw, kStateAlign, bytes) != 0) {
        return nullptr;
    }
    auto* block = static_cast<StateBlock*>(raw);
    block->next = stateBlocks;
    block->bytes = bytes;
    stateBlocks = block;
    blockCursor = static_cast<char*>(raw) + header + size;
    blockEnd = static_cast<char*>(raw) + bytes;
    return static_cast<char*>(raw) + header;
}

void Corvex::FreeStateLists() {
    for (State* list : {stack, freeStates}) {
        while (list) {
            State* next = list->next;
            list->~State();
            list = next;
        }
    }
    while (stateBlocks) {
        StateBlock* next = stateBlocks->next;
        std::free(stateBlocks);
        stateBlocks = next;
    }
    blockCursor = nullptr;
    blockEnd = nullptr;
    stack = nullptr;
    freeStates = nullptr;
    stateCount = 0;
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

void Corvex::AddProgress(double weight) {
    if (context && weight >= 0) {
        // Only this thread writes the progress, so a plain read and store are enough.
        context->progress.store(context->progress.load(std::memory_order_relaxed) + weight * tileShare,
                                std::memory_order_relaxed);
    }
}
