/*
 * Holds one build's shared state. Abandon runs under the same lock that WithDocument takes: it
 * clears the document pointer, sets the abandoned flag and takes ownership of the engine and
 * recorder, so they last until the worker drops the job.
 */
#include "app/build_job.h"

#include "engine/build_context.h"
#include "engine/corvex.h"
#include "video/video_recorder.h"

BuildJob::BuildJob(CFractalDoc* doc, std::shared_ptr<BuildContext> context, Corvex* engine,
                   std::uint32_t serial, HWND mainFrameWnd, HWND scriptViewWnd)
    : context(std::move(context)), engine(engine), serial(serial), mainFrameWnd(mainFrameWnd),
      scriptViewWnd(scriptViewWnd), m_doc(doc) {}

BuildJob::~BuildJob() = default;

void BuildJob::Abandon(std::unique_ptr<Corvex> engine, std::unique_ptr<VideoRecorder> recorder) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_doc = nullptr;
    m_abandoned = true;
    m_ownedEngine = std::move(engine);
    m_ownedRecorder = std::move(recorder);
}
