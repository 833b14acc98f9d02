#ifndef QV_APP_BUILD_JOB_H
#define QV_APP_BUILD_JOB_H

#include "engine/random.h"
#include "platform/framework/wnd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class BuildContext;
class CFractalDoc;
class Corvex;
class VideoRecorder;

// What one build's worker shares with its document. The worker holds the job until it ends, so
// the context and the engine it reads stay alive however the document goes on: when the user gives
// a worker up at the watchdog's question, or the document closes, the document lets go of the job
// (Abandon), hands it the engine and takes fresh state, and from then on the worker's results are
// dropped. The worker reaches the document only through WithDocument.
class BuildJob {
public:
    BuildJob(CFractalDoc* doc, std::shared_ptr<BuildContext> context, Corvex* engine, std::uint32_t serial,
             HWND mainFrameWnd, HWND scriptViewWnd);
    ~BuildJob();
    BuildJob(const BuildJob&) = delete;
    BuildJob& operator=(const BuildJob&) = delete;

    // Runs fn(document) under the job's lock, which keeps the document from letting go meanwhile;
    // false, without running fn, once it has. fn must not wait for the interface thread.
    template <class Fn> bool WithDocument(Fn&& fn) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_doc)
            return false;
        fn(*m_doc);
        return true;
    }

    // The document lets go: the job keeps the engine (and a recorder, when one is given) until
    // the worker ends. Interface thread.
    void Abandon(std::unique_ptr<Corvex> engine, std::unique_ptr<VideoRecorder> recorder);
    bool IsAbandoned() const { return m_abandoned.load(); }

    const std::shared_ptr<BuildContext> context;
    Corvex* const engine;
    // The document's build number when this build started; messages that carry another number
    // belong to a build the document no longer waits for.
    const std::uint32_t serial;
    const HWND mainFrameWnd;
    const HWND scriptViewWnd;
    // The size asked for when the build started; a document that lets go keeps asking for it.
    std::int32_t requestedWidth = 0;
    std::int32_t requestedHeight = 0;
    // The recorder of an animation build, opened before the worker starts; the worker closes it.
    std::unique_ptr<VideoRecorder> recorder;
    // rndSeed at the start of the run, kept as the last seed when the run succeeds.
    MulCongruential40 startSeed = MulCongruential40::DefaultSeed();

private:
    std::mutex m_lock;
    CFractalDoc* m_doc;
    std::atomic<bool> m_abandoned{false};
    std::unique_ptr<Corvex> m_ownedEngine;
    std::unique_ptr<VideoRecorder> m_ownedRecorder;
};

#endif
