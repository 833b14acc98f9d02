#include "app/build_signals.h"

#include "engine/build_context.h"
#include "video/video_recorder.h"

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

} // namespace

BuildSignals::BuildSignals(std::shared_ptr<BuildSession> session, std::unique_ptr<VideoRecorder> recorder)
    : session(std::move(session)), m_recorder(std::move(recorder)) {}

BuildSignals::~BuildSignals() = default;

void BuildSignals::OnRunStarted() {
    emit runStarted();
}

void BuildSignals::OnScriptRewritten() {
    emit scriptRewritten();
}

bool BuildSignals::OnFrame() {
    if (!m_recorder)
        return false;
    BuildContext& context = session->Context();
    // The image window shows this copy while the worker renders the next frame into the pixels.
    std::shared_ptr<const FrameCopy> copy = CopyFrame(context);
    // The recorder converts or refuses a frame whose size or depth differs from the file's.
    const bool added =
        m_recorder->AddFrame(context.pixels, std::int32_t(context.width), std::int32_t(context.height),
                             std::int32_t(context.bitsPerPixel), std::int32_t(context.stride));
    if (!added)
        std::cerr << "error: can't record frame: " << (m_recorder->lastError ? m_recorder->lastError : "")
                  << std::endl;
    context.imageReady = true;
    // The picture and the count of frames the file holds with it travel as one event, so that the
    // status line never shows the frame before beside the new picture.
    emit frameRecorded(std::move(copy), m_recorder->GetFrameCount());
    return added;
}

void BuildSignals::OnImageReady() {
    emit imageReady();
}

void BuildSignals::OnFinished(const BuildReport& report) {
    // The file is complete after every frame; closing reports what the last completion met.
    if (m_recorder && !m_recorder->Close())
        std::cerr << "error: can't complete AVI file: "
                  << (m_recorder->lastError ? m_recorder->lastError : "") << std::endl;
    m_recorder.reset();
    emit finished(report);
}
