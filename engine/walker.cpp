/*
 * Runs a walker's state pool, progress batching and power memos. Pushing reuses a free-list state
 * or has the engine make one. Popping only relinks it. FreeStateLists destroys every state before
 * freeing the blocks that StateMemory carves aligned slices from. Progress reaches the build
 * context in one relaxed atomic add per flush, and power results are cached in 64-slot tables.
 */
#include "engine/walker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "engine/build_context.h"

// Header at the start of each block: next links the blocks newest first, and bytes, the block's
// full size, sets the size of the block after it.
struct Walker::StateBlock {
    StateBlock* next;
    std::size_t bytes;
};

namespace {

// States start on cache lines, so a node's hot fields never straddle two.
constexpr std::size_t kStateAlign = 64;
constexpr std::size_t kFirstBlockBytes = std::size_t(256) << 10;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    // Example: RoundUp(100, 64) is 128.
    return (n + to - 1) / to * to;
}

} // namespace

Walker::Walker(const Corvex& e) : engine(e) {}

Walker::~Walker() {
    FreeStateLists();
}

bool Walker::PushState() {
    State* s = freeStates;
    if (s) {
        freeStates = s->next;
    } else {
        if (stateCount > Corvex::kStateLimit) {
            return false;
        }
        s = engine.NewState(*this);
        if (!s) {
            return false;
        }
        ++stateCount;
    }
    // The same next field links both lists, so a state is on one list at a time.
    s->next = stack;
    stack = s;
    return true;
}

bool Walker::PopState() {
    State* s = stack;
    if (!s) {
        return false;
    }
    stack = s->next;
    s->next = freeStates;
    freeStates = s;
    return true;
}

void Walker::ReleaseStates() {
    while (PopState()) {
    }
}

void* Walker::StateMemory(std::size_t size) {
    size = RoundUp(size, kStateAlign);
    if (blockCursor && std::size_t(blockEnd - blockCursor) >= size) {
        void* memory = blockCursor;
        blockCursor += size;
        return memory;
    }
    const std::size_t header = RoundUp(sizeof(StateBlock), kStateAlign);
    // Blocks run 256 KiB, 512 KiB, 1 MiB and so on, and are larger only when one request plus the
    // header needs more.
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
    // Whatever was left in the previous block is abandoned.
    blockCursor = static_cast<char*>(raw) + header + size;
    blockEnd = static_cast<char*>(raw) + bytes;
    return static_cast<char*>(raw) + header;
}

void Walker::FreeStateLists() {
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

void Walker::FlushProgress() {
    if (engine.context && pendingNodes > 0) {
        engine.context->progress.fetch_add(pendingProgress, std::memory_order_relaxed);
    }
    pendingProgress = 0;
    pendingNodes = 0;
}

Walker::PowerMemo* Walker::MemoSlot(PowerMemo* memo, double a, double b, bool& found) {
    const std::uint64_t x = std::bit_cast<std::uint64_t>(a);
    const std::uint64_t y = std::bit_cast<std::uint64_t>(b);
    // Bits 40 to 45 of the hash pick the slot.
    const std::uint64_t hash = (x * 0x9E3779B97F4A7C15u) ^ (y * 0xC2B2AE3D27D4EB4Fu);
    PowerMemo* const slot = memo + (hash >> 40) % kPowerMemoSize;
    // A different pair simply takes the slot over, so callers must fill first and second whenever
    // found is false.
    found = slot->used && slot->x == x && slot->y == y;
    slot->x = x;
    slot->y = y;
    slot->used = true;
    return slot;
}

void Walker::RatioPower(double ratio, double s, double& l, double& e) {
    bool found = false;
    PowerMemo* const slot = MemoSlot(ratioPowers, ratio, s, found);
    if (!found) {
        // Example: ratio 4 and s 1.5 give first ln 4 / 2 ≈ 0.693 and second exp(1.040) ≈ 2.83,
        // which is 4 to the power 0.75.
        slot->first = std::log(ratio) / 2;
        slot->second = std::exp(slot->first * s);
    }
    l = slot->first;
    e = slot->second;
}

double Walker::SizePower(double radius2, double estimate) {
    bool found = false;
    PowerMemo* const slot = MemoSlot(sizePowers, radius2, estimate, found);
    if (!found) {
        // Example: radius2 9 and estimate 2 give 9; second is not used here.
        slot->first = std::exp(std::log(radius2) * estimate / 2);
    }
    return slot->first;
}
