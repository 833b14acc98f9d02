#ifndef QV_ENGINE_CORVEX_H
#define QV_ENGINE_CORVEX_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "engine/light_record.h"
#include "engine/material_record.h"
#include "engine/ray_record.h"
#include "engine/ray_walk.h"
#include "engine/ref_string.h"
#include "engine/vec3.h"

class BuildContext;
class Walker;
struct CameraStatementSpans;

// The renderer half of an engine: the scene, the camera, the tile layout and ray arrays, the stop
// flag and the error text. Every field below has a defined value from construction on, so a script
// that never executes a statement for it still renders from known values. What the walks over the
// sphere tree change lives in a Walker that each takes, so that a render leaves the scene untouched
// and threads can share it.
class Corvex {
public:
    // One node of the sphere tree. Nodes live in a walker's pool and are reused; a node taken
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

    // Empty the walker's stack and push one root state; false when no state can be had.
    virtual bool Reset(Walker& w) const;
    // Create one state in the walker's pool.
    virtual State* NewState(Walker& w) const = 0;
    // Make the model ready for rendering.
    virtual void Prepare();
    // Push the children of a state on the walker's stack; false when a state cannot be had.
    virtual bool Subdivide(Walker& w, State* parent) const = 0;

    // The walker of the thread that prepares and renders; the one that render threads add to.
    Walker& MainWalker() { return *mainWalker; }

    bool Expand(Walker& w, double factor) const;
    bool ShareWeights(Walker& w) const;
    void SortFrontToBack(Walker& w, State* end, State* head) const;
    bool IntersectRays(Walker& w) const;
    // The intersection walk over records of type Ray (IntersectRay, or EyeRay in the first pass).
    template <class Ray> bool IntersectWalk(Walker& w) const;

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
    // The number of threads a render traces on: the build context's, or one per core.
    std::uint32_t RenderThreads() const;
    // Walks of one pass per sample: the intersection, the normals unless cut, one per shadowing light.
    int Traversals() const;
    // The steps of tracing the walker's tile; false when the stop flag ended them. ResetTile gives
    // the tile fresh rays and clears its pixels of the depth buffer.
    void ResetTile(Walker& w) const;
    void SwitchToRightEye(Walker& w, std::uint32_t middle) const;
    void CastPrimaryRays(Walker& w) const;
    bool IntersectPass(Walker& w) const;
    bool NormalsPass(Walker& w) const;
    // Only samples left of column shadeX1 are lit.
    bool ShadePass(Walker& w, std::int32_t shadeX1) const;
    // Background and box filter of the walker's tile, into the picture.
    void FinishTile(Walker& w) const;
    bool SmoothNormals(Walker& w) const;
    bool TraceShadows(Walker& w, std::size_t light) const;

    // Writing an engine-chosen camera back into the script text (camera_write_back.cpp).
    static void FindCameraStatement(const char* text, CameraStatementSpans& spans);
    bool RewriteCameraStatement(const char* newPosition, const char* newDirection, RefString* oldPosition,
                                RefString* oldDirection);
    bool ReportCameraChanged(const Vec3& newPosition, const Vec3& newDirection);
    bool ReportCameraPositionChanged(const Vec3& newPosition);

    RayRecord* rays = nullptr; // ray arrays of the tiles in flight, one block, cleared tile by tile
    std::uint64_t rayBytes = 0;
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    std::uint32_t sampleWidth = 0;
    std::uint32_t sampleHeight = 0;
    std::list<MaterialRecord> materials; // the first is the default material; never reallocated
    std::vector<LightRecord> lights;
    double background[4] = {0, 0, 0, 1};
    double ambient[3] = {0, 0, 0};
    std::int32_t reflectBackground = 0;
    std::int32_t tracingDepth = 1;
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
    // Camera: looks from behind the scene along +z at it until a camera statement says otherwise.
    Vec3 position{0, 0, -5};
    Vec3 direction{0, 0, 1};
    Vec3 vertical{0, 1, 0};
    double fov = 0.8726646259944445; // 50 degrees
    double pixelSize = 0;
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, 1};
    unsigned char radians = 0;
    BuildContext* context = nullptr; // the document's, not owned
    unsigned char autoCamera = 1;
    // Written by the user-interface thread to ask for a stop and read by the worker in every loop.
    // Any bit stops the walks; a render whose thread failed raises kStopRenderFailed to end the
    // others and lowers it again, leaving a stop asked for meanwhile in place.
    static constexpr unsigned char kStopRenderFailed = 2;
    std::atomic<unsigned char> stop{0};
    RefString errorText;

private:
    std::unique_ptr<Walker> mainWalker;
    // The walkers of the threads that render beside the calling one, kept from render to render.
    std::vector<std::unique_ptr<Walker>> helpers;
};

#endif
