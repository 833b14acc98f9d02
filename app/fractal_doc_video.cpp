#include "app/build_job.h"
#include "app/fractal_doc.h"
#include "app/resource.h"
#include "engine/build_context.h"

namespace {

// Every frame that save_frame finishes is shown in the image window as it arrives.
bool ShowSavedFrame(void* data) {
    auto& job = *static_cast<BuildJob*>(data);
    job.context->imageComplete = true;
    job.context->imageReady = true;
    if (!job.IsAbandoned())
        AfxPostMessage(job.scriptViewWnd, WM_COMMAND, IMAGE_READY);
    return true;
}

} // namespace

// The frame callback of an animation build is set here, on the worker, before the run.
bool CFractalDoc::StartVideo(BuildJob& job) {
    job.context->frameCallback = &ShowSavedFrame;
    job.context->frameCallbackData = &job;
    return true;
}

void CFractalDoc::StopVideo(BuildJob& job) {
    job.context->frameCallback = nullptr;
    job.context->frameCallbackData = nullptr;
}
