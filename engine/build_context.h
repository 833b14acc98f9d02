#ifndef QV_ENGINE_BUILD_CONTEXT_H
#define QV_ENGINE_BUILD_CONTEXT_H

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/bitmap_info_header.h"
#include "engine/random.h"
#include "engine/ref_string.h"

// What the status line shows of a build. There is no code 3.
enum class BuildStage : std::int32_t {
    Parsing = 0,
    Analysing = 1,
    Building = 2,
    Idle = 4,
};

// Called by save_frame after each frame rendered without a stop; false ends the script.
using FrameCallback = bool (*)(void* userData);
// Called after the engine has rewritten the script text (the camera statement).
using TextChangedCallback = void (*)(void* userData);
// Called first on every thread that a render starts beside the calling one.
using ThreadStartCallback = void (*)();

// The per-document record that document, interpreter, engine and views share for a build: the
// script text, the image asked for and the one rendered, progress, selection and seeds.
//
// It is shared without a lock between the user-interface thread and the build worker: the UI
// writes the text, sizes, budget and selection only while no worker runs. The fields the UI polls
// during a run (progress, stage, imageReady) are atomic.
class BuildContext {
public:
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    struct Rect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;  // exclusive
        std::int32_t bottom = 0; // exclusive
    };

    static constexpr std::uint64_t kTextStep = 4096;
    static constexpr const char* kBitmapOutOfMemory = "out of memory: can't allocate bitmap.";

    BuildContext();
    ~BuildContext();
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    // Appends the stream's lines to `text`, each ended by CR LF whatever the file used; a CR
    // inside a line stays. False when the stream reports an error.
    bool LoadText(std::FILE* stream);
    // Writes `text` byte for byte and flushes; false when the stream reports an error.
    bool SaveText(std::FILE* stream);

    // Makes `pixels` (and, memory permitting, `depth`) fit width x height at 24 or 32 bits per
    // pixel; any other depth is stored as 24. Throws OutOfMemory with kBitmapOutOfMemory when
    // the pixel buffer cannot be had, including a size of 2^32 bytes or more.
    void AllocateBitmap(std::uint32_t w, std::int32_t h, std::int32_t bpp);
    void ClearBitmap();

    void SetRequestedSize(std::int32_t w, std::int32_t h);
    // Recomputes `selection` around `selectionAnchor` from the mouse's distances, keeping the
    // requested image's aspect.
    void SetSelection(std::int32_t dx, std::int32_t dy);

    void FillInfoHeader(BitmapInfoHeader& header) const;
    bool CanSaveIcon() const;
    bool WriteBmp(std::FILE* stream) const;
    // Writes nothing unless CanSaveIcon(); the caller checks the stream's error indicator.
    void WriteIcon(std::FILE* stream) const;

    // Rows bottom-up, `stride` bytes each, blue, green, red (, alpha at 32 bits per pixel).
    unsigned char* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t stride = 4;
    bool hasAlpha = false;
    std::int32_t requestedHeight = 240; // set through SetRequestedSize
    std::int32_t requestedWidth = 320;
    // width x height floats in the row order of `pixels`; +infinity where a ray hit nothing.
    float* depth = nullptr;
    bool depthValid = false;
    RefStringBuffer text{kTextStep};
    std::atomic<double> progress{-1.0}; // percent; -1: nothing to show
    std::atomic<bool> imageReady{false};
    bool imageComplete = false;
    FrameCallback frameCallback = nullptr;
    void* frameCallbackData = nullptr;
    bool animation = false;
    float fps = 0.0f; // 0: the recorder's default
    TextChangedCallback textChangedCallback = nullptr;
    void* textChangedCallbackData = nullptr;
    std::int64_t memoryBudget = 512000;
    std::int32_t renderThreads = 0; // threads a render traces on; 0: one per core
    // Lets the program run the render threads at the build worker's lowered priority.
    ThreadStartCallback threadStartCallback = nullptr;
    // Processor time the render threads beside the build's own thread have used, in 100-ns units;
    // the build's processor time is its own thread's plus this.
    std::atomic<std::uint64_t> helperProcessorTime{0};
    std::atomic<BuildStage> stage{BuildStage::Idle};
    Point selectionAnchor;
    Rect selection;
    bool selectionAllowed = false;
    bool selectionVisible = false;
    bool dragging = false;
    std::int32_t selectionHalfWidth = 0;
    MulCongruential40 rndSeed;
    MulCongruential40 lastSeed; // rndSeed at the start of the last successful run

private:
    void FreeBitmap();
};

#endif
