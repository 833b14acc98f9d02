#include "app/fractal_doc.h"
#include "app/log_bar.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"
#include "video/video_recorder.h"

#include <QFile>
#include <cstring>
#include <iostream>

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
    const QByteArray path = QFile::encodeName(dialog.GetPathName());
    if (!recorder->Open(path.constData(), context->requestedWidth, context->requestedHeight, g_videoCodec)) {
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

void CFractalDoc::SetFrameCopy(std::shared_ptr<const FrameCopy> copy) {
    m_frameCopy = std::move(copy);
}

std::shared_ptr<const FrameCopy> CFractalDoc::GetFrameCopy() const {
    return m_frameCopy;
}
