/*
 * Starts recording an animation to an AVI file and keeps the last frame copy shown while the
 * worker renders the next one. A null recorder means no recording.
 */
#include "app/fractal_doc.h"
#include "app/log_bar.h"
#include "platform/modal/prompts.h"
#include "engine/build_context.h"
#include "video/video_recorder.h"

#include <QFile>
#include <cstring>
#include <iostream>

bool CFractalDoc::StartVideo() {
    // Any previous recorder goes first.
    delete recorder;
    recorder = new VideoRecorder;
    const std::optional<QString> chosen =
        ChooseFile(FileChoice{false, QString(), QStringLiteral("avi"), DefaultImageName(GetTitle()) + QStringLiteral(".avi"),
                              QStringLiteral("Avi Files (*.avi)|*.avi|All Files (*.*)|*.*||"), true});
    // A cancelled file choice and a failed open both leave the recorder null and return false.
    if (!chosen) {
        delete recorder;
        recorder = nullptr;
        return false;
    }
    // Without a positive fps in the context, the recorder keeps its own.
    if (context->fps > 0)
        recorder->fps = context->fps;
    const QByteArray path = QFile::encodeName(*chosen);
    if (!recorder->Open(path.constData(), context->requestedWidth, context->requestedHeight, g_videoCodec)) {
        const QString text = QStringLiteral("Can't open AVI file: ") +
                             QString::fromLocal8Bit(recorder->lastError ? recorder->lastError : "");
        if (g_pLogBar)
            g_pLogBar->AppendText(QStringLiteral("error: ") + text + QStringLiteral("\n"));
        AskUser(text, QMessageBox::Ok, QMessageBox::Critical);
        delete recorder;
        recorder = nullptr;
        return false;
    }
    recorder->SetSoftwareName();
    recordedFrames = 0;
    return true;
}

void CFractalDoc::SetFrameCopy(std::shared_ptr<const FrameCopy> copy) {
    // Shared ownership keeps a copy alive for UpdateImageBuffer while a newer one replaces it
    // here.
    m_frameCopy = std::move(copy);
}

std::shared_ptr<const FrameCopy> CFractalDoc::GetFrameCopy() const {
    return m_frameCopy;
}
