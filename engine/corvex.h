#ifndef QV_ENGINE_CORVEX_H
#define QV_ENGINE_CORVEX_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <vector>

#include "engine/light_record.h"
#include "engine/material_record.h"
#include "engine/ray_record.h"
#include "engine/ray_walk.h"
#include "engine/ref_string.h"
#include "engine/vec3.h"

class BuildContext;
struct CameraStatementSpans;

// The renderer half of an engine: the scene, the camera, the ray array of the current tile, the
// pool of sphere-tree nodes, the stop flag and the error text. Every field below has a defined
// value from construction on, so a script that never executes a statement for it still renders
// from known values.
class Corvex {
public:
    // One node of the sphere tree. Nodes live in the engine's pool and are reused; a node taken
    // from the pool keeps whatever its last use left in it, and the taker fills it.
    struct State {
        Vec3 centre;
        double radius2 = 0;
        double weight = 1.0;    // share of the whole walk's measure; negative: none
        double dimension = 2.0; // running estimate of the similarity dimension
        // Start in the walk's runs of the rays that wait for the walk to come back past
        // this node; they end where the running list begins when the node comes up.
        std::int32_t rays = RayWalk::kNoRays;
        MaterialRecord* material = nullptr; // null: the default material
        State* next = nullptr;              // link in the stack or in the free list
        // A node refined this many times in a row without getting strictly smaller than
        // progressRadius2 (the size at which the run began) cannot shrink: walks drop it.
        std::int32_t stalledRounds = 0;
        double progressRadius2 = 0;
        // Squared distance from the sort reference, computed once per node for SortFrontToBack.
        double sortKey = 0;

        virtual ~State() = default;
        // Identity transform, weight 1, dimension 2, no rays, no material.
        virtual void Reset();
    };

    // Refinements without any shrinking after which a node counts as finished.
    static constexpr std::int32_t kMaxStalledRounds = 1000;
    // Nodes smaller than this share of the scene's radius are never refined for a ray or a shadow
    // ray: the cones start with width zero at the eye and at a light, so at an eye or a light on
    // the set itself nothing would ever be small enough.
    static constexpr double kSmallestRelativeRadius = 1e-12;
    // At most this many states ever exist, plus one (the test is "more than").
    static constexpr std::int32_t kStateLimit = 50000;

    Corvex();
    Corvex(const Corvex&) = delete;
    Corvex& operator=(const Corvex&) = delete;
    virtual ~Corvex();

    // Empty the stack and push one root state; false when no state can be had.
    virtual bool Reset();
    virtual State* NewState() = 0;
    // Make the model ready for rendering.
    virtual void Prepare();
    // Push the children of a state; false when a state cannot be had.
    virtual bool Subdivide(State* parent) = 0;

    bool PushState();
    bool PopState();
    void ReleaseStates();
    void FreeStateLists();

    bool Expand(double factor);
    bool ShareWeights();
    void SortFrontToBack(State* end, State* head);
    bool IntersectRays();
    // The intersection walk over records of type Ray (IntersectRay, or EyeRay in the first pass).
    template <class Ray> bool IntersectWalk();

    // Background, ambient light, tracing depth, antialiasing, the solid and shadow ratios, the
    // shadow cone, reflect_background and the angle unit go back to the values a run starts from.
    // Lights, sets, stereo and the stop flag are left to the caller.
    void ResetSceneSettings();

    // Record an engine error: the message goes to errorText and the stop flag is set.
    void Fail(const char* message);

    // Camera, render driver and tile tracer (camera.cpp, render.cpp, tile_tracer.cpp).
    void SetupCamera();
    bool Render();
    void AllocateRays();
    bool AllocRayArray(std::uint64_t bytes);
    void FreeRayArray();
    RefString PointTextAt(std::int32_t x, std::int32_t y) const;
    bool TraceTile();
    bool SmoothNormals();
    bool TraceShadows(std::size_t light);

    // Writing an engine-chosen camera back into the script text (camera_write_back.cpp).
    static void FindCameraStatement(const char* text, CameraStatementSpans& spans);
    bool RewriteCameraStatement(const char* newPosition, const char* newDirection, RefString* oldPosition,
                                RefString* oldDirection);
    bool ReportCameraChanged(const Vec3& newPosition, const Vec3& newDirection);
    bool ReportCameraPositionChanged(const Vec3& newPosition);

    RayRecord* rays = nullptr; // ray array of the current tile, a zero-filled calloc block
    RayRecord* rayList = nullptr;
    std::uint64_t rayBytes = 0;
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    std::uint32_t sampleWidth = 0;
    std::uint32_t sampleHeight = 0;
    std::int32_t tileX0 = 0;
    std::int32_t tileX1 = 0;
    std::int32_t tileY0 = 0;
    std::int32_t tileY1 = 0;
    std::list<MaterialRecord> materials; // the first is the default material; never reallocated
    std::vector<LightRecord> lights;
    double background[4] = {0, 0, 0, 1};
    double ambient[3] = {0, 0, 0};
    std::int32_t reflectBackground = 0;
    std::int32_t tracingDepth = 1;
    std::int32_t pass = 0;
    std::int32_t antialiasing = 1;
    double subdivisionRatio = 2.0;
    double smoothingRadius = 2.5;
    double shadowRatio = 2.0;
    double shadowCone = 1.0;
    double coneFactor = 0.8;
    unsigned char section = 0;
    double sectionOffset = 0;
    Vec3 sectionNormal{0, 0, 1};
    unsigned char stereo = 0;
    double eyeSeparation = 0;
    double focalDistance = 0;
    Vec3 leftEye;
    Vec3 rightEye;
    Vec3 eye;
    // Camera: looks from behind the scene along +z at it until a camera statement says otherwise.
    Vec3 position{0, 0, -5};
    Vec3 direction{0, 0, 1};
    Vec3 vertical{0, 1, 0};
    double fov = 0.8726646259944445; // 50 degrees
    double pixelSize = 0;
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, 1};
    double tileShare = 0;
    unsigned char radians = 0;
    State* freeStates = nullptr;
    State* stack = nullptr;
    std::int32_t stateCount = 0;
    Vec3 sortReference;
    BuildContext* context = nullptr; // the document's, not owned
    unsigned char autoCamera = 1;
    // Written by the user-interface thread to ask for a stop and read by the worker in every loop.
    std::atomic<unsigned char> stop{0};
    RefString errorText;

protected:
    // Adds the share of a node that a walk has finished with to the build's progress.
    void AddProgress(double weight);
    // Memory for one new state of `size` bytes from the pool's blocks, or null. States are
    // constructed in it by NewState and destroyed in place by FreeStateLists.
    void* StateMemory(std::size_t size);
    // Constructs a T in pool memory; null when no memory can be had.
    template <class T> State* NewPooledState() {
        void* memory = StateMemory(sizeof(T));
        return memory ? new (memory) T() : nullptr;
    }

private:
    // The pool grows in blocks of doubling size, so a render allocates a handful of times however
    // many states its picture needs.
    struct StateBlock;
    StateBlock* stateBlocks = nullptr;
    char* blockCursor = nullptr;
    char* blockEnd = nullptr;
    RayWalk walk;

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
    // log(ratio) / 2 and exp(s * log(ratio) / 2).
    void RatioPower(double ratio, double s, double& l, double& e);
    // exp(log(radius2) * estimate / 2).
    double SizePower(double radius2, double estimate);
    // The slot of a pair of arguments, now holding them; `found` when it held them already.
    static PowerMemo* MemoSlot(PowerMemo* memo, double a, double b, bool& found);
};

#endif
