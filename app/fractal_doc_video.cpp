#include "app/build_job.h"
#include "app/fractal_doc.h"
#include "app/log_bar.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "engine/corvex.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"
#include "video/video_recorder.h"

#include <cstring>
#include <iostream>

namespace {

std::shared_ptr<const FrameCopy> CopyFrame(const BuildContext& context) {
    auto copy = std::make_shared<FrameCopy>();
    copy->width = context.width;
    copy->height = context.height;
    copy->bitsPerPixel = context.bitsPerPixel;
    copy->stride = context.stride;
    copy->pixels.assign(context.pixels, context.pixels + std::size_t(context.stride) * context.height);
    return copy;
}

// save_frame hands each finished frame here, on the worker; false ends the script.
bool VideoFrameCallback(void* data) {
    auto& job = *static_cast<BuildJob*>(data);
    BuildContext& context = *job.context;
    if (job.engine->stop || !job.engine->errorText.IsEmpty() || !context.pixels || !job.recorder)
        return false;
    // The image window shows this copy while the worker renders the next frame into the pixels.
    std::shared_ptr<const FrameCopy> copy = CopyFrame(context);
    job.WithDocument([&copy](CFractalDoc& doc) { doc.SetFrameCopy(std::move(copy)); });
    context.imageReady = true;
    if (!job.IsAbandoned())
        AfxPostMessage(job.scriptViewWnd, WM_COMMAND, IMAGE_READY);

    VideoRecorder& recorder = *job.recorder;
    // The recorder converts or refuses a frame whose size or depth differs from the file's.
    const bool added =
        recorder.AddFrame(context.pixels, std::int32_t(context.width), std::int32_t(context.height),
                          std::int32_t(context.bitsPerPixel), std::int32_t(context.stride));
    if (!added)
        std::cerr << "error: can't record frame: " << (recorder.lastError ? recorder.lastError : "")
                  << std::endl;
    const std::int32_t frames = recorder.GetFrameCount();
    job.WithDocument([frames](CFractalDoc& doc) { doc.recordedFrames = frames; });
    return added;
}

} // namespace

bool CFractalDoc::StartVideo() {
    delete recorder;
    recorder = new VideoRecorder;
    CFileDialog dialog(false, QStringLiteral("avi"), DefaultImageName(GetTitle()) + QStringLiteral(".avi"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       QStringLiteral("Avi Files (*.avi)|*.avi|All Files (*.*)|*.*||"), AfxGetMainWidget());
    if (dialog.DoModal() != IDOK) {
        delete recorder;
        recorder = nullptr;
        return false;
    }
    if (context->fps > 0)
        recorder->fps = context->fps;
    const std::wstring path = dialog.GetPathName().toStdWString();
    if (!recorder->Open(path.c_str(), context->requestedWidth, context->requestedHeight, g_videoCodec)) {
        const QString text = QStringLiteral("Can't open AVI file: ") +
                             QString::fromLocal8Bit(recorder->lastError ? recorder->lastError : "");
        if (g_pLogBar)
            g_pLogBar->AppendText(QStringLiteral("error: ") + text + QStringLiteral("\n"));
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        delete recorder;
        recorder = nullptr;
        return false;
    }
    recorder->SetSoftwareName();
    recordedFrames = 0;
    return true;
}

bool CFractalDoc::StartVideo(BuildJob& job) {
    if (!job.recorder)
        return false;
    job.context->frameCallback = &VideoFrameCallback;
    job.context->frameCallbackData = &job;
    return true;
}

void CFractalDoc::StopVideo(BuildJob& job) {
    job.context->frameCallback = nullptr;
    job.context->frameCallbackData = nullptr;
    if (!job.recorder)
        return;
    // The file is complete after every frame; closing reports what the last completion met.
    if (!job.recorder->Close())
        std::cerr << "error: can't complete AVI file: "
                  << (job.recorder->lastError ? job.recorder->lastError : "") << std::endl;
    job.recorder.reset();
    job.WithDocument([](CFractalDoc& doc) {
        doc.recordedFrames = -1;
        // The run is over: the pixels stay as they are and the window may show them again.
        doc.SetFrameCopy(nullptr);
    });
}

void CFractalDoc::SetFrameCopy(std::shared_ptr<const FrameCopy> copy) {
    std::lock_guard<std::mutex> guard(m_frameCopyLock);
    m_frameCopy = std::move(copy);
}

std::shared_ptr<const FrameCopy> CFractalDoc::GetFrameCopy() const {
    std::lock_guard<std::mutex> guard(m_frameCopyLock);
    return m_frameCopy;
}
