#ifndef QV_ENGINE_WALKER_H
#define QV_ENGINE_WALKER_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/corvex.h"
#include "engine/ray_record.h"
#include "engine/ray_walk.h"
#include "engine/vec3.h"

// Everything that the walks over the sphere tree change as they run, kept apart from the engine so
// that several threads can trace at once while the scene, the graph and the map table stay read
// only: the pool of nodes with its stack, the rays being traced and their lists, the walk buffers,
// the remembered powers of the weight sharing and the progress not yet reported. Each thread owns
// one; the engine's own serves the preparation, the camera and a render on one thread. Walkers of
// different threads share no cache line (nor a pair of lines, which processors fetch together):
// each writes its stack and its remembered powers all the time.
class alignas(128) Walker {
public:
    using State = Corvex::State;

    explicit Walker(const Corvex& engine);
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    ~Walker();

    // Take a state from the free list, or create one; false when none can be had (the pool's limit).
    bool PushState();
    // Move the top state to the free list; false when the stack is empty.
    bool PopState();
    // Put a state that is on no list back on the free list.
    void ReturnState(State* s) {
        s->next = freeStates;
        freeStates = s;
    }
    void ReleaseStates();
    // Delete every state of the stack and of the free list.
    void FreeStateLists();

    // Constructs a T in pool memory; null when no memory can be had.
    template <class T> State* NewPooledState() {
        void* memory = StateMemory(sizeof(T));
        return memory ? new (memory) T() : nullptr;
    }

    // Adds the share of a node that a walk has finished with; it reaches the build's progress in
    // batches, so that threads do not contend for it node by node.
    void AddProgress(double weight) {
        if (weight >= 0) {
            pendingProgress += weight * tileShare;
            if (++pendingNodes >= kProgressBatch) {
                FlushProgress();
            }
        }
    }
    void FlushProgress();

    // log(ratio) / 2 and exp(s * log(ratio) / 2).
    void RatioPower(double ratio, double s, double& l, double& e);
    // exp(log(radius2) * estimate / 2).
    double SizePower(double radius2, double estimate);

    const Corvex& engine;
    State* freeStates = nullptr;
    State* stack = nullptr;
    std::int32_t stateCount = 0;

    // The tile being traced: its rays (not owned) and a half-open sample range.
    RayRecord* rays = nullptr;
    std::int32_t tileX0 = 0;
    std::int32_t tileX1 = 0;
    std::int32_t tileY0 = 0;
    std::int32_t tileY1 = 0;
    RayRecord* rayList = nullptr;
    std::int32_t pass = 0;

    // The ray of sample (x, y) of the tile.
    RayRecord& RayAt(std::int32_t x, std::int32_t y) const {
        return rays[(x - tileX0) + static_cast<std::int64_t>(y - tileY0) * (tileX1 - tileX0)];
    }
    Vec3 eye;
    double tileShare = 0; // percent of the render that a walk's root stands for
    Vec3 sortReference;
    RayWalk walk;
    // The random choice's marks on a set's edges, by the edges' places in their list.
    std::vector<unsigned char> chosen;

private:
    static constexpr int kProgressBatch = 1024;

    struct StateBlock;
    void* StateMemory(std::size_t size);

    // The pool grows in blocks of doubling size, so a render allocates a handful of times however
    // many states its picture needs.
    StateBlock* stateBlocks = nullptr;
    char* blockCursor = nullptr;
    char* blockEnd = nullptr;
    double pendingProgress = 0;
    int pendingNodes = 0;

    // The logarithms and powers of ShareWeights repeat from node to node: every node of one level
    // of a self-similar tree has the same size and the same dimension estimate. They are remembered
    // by their arguments' bits, so a repeat returns the very same values.
    struct PowerMemo {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        double first = 0;
        double second = 0;
        bool used = false;
    };
    static constexpr std::size_t kPowerMemoSize = 64;
    PowerMemo ratioPowers[kPowerMemoSize];
    PowerMemo sizePowers[kPowerMemoSize];
    // The slot of a pair of arguments, now holding them; `found` when it held them already.
    static PowerMemo* MemoSlot(PowerMemo* memo, double a, double b, bool& found);
};

#endif
