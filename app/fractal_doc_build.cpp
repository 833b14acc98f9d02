#include "app/child_frame.h"
#include "app/fractal_app.h"
#include "app/fractal_bitmap_view.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "app/main_frame.h"
#include "engine/build_context.h"
#include "engine/digraph.h"
#include "platform/modal/prompts.h"
#include "platform/system/thread_priority.h"
#include "script/build_session.h"
#include "script/run_script.h"
#include "video/video_recorder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <iostream>

BuildSession::RunFunction CFractalDoc::s_runScript = &RunScript;

namespace {

void UpdateCommandStates() {
    if (CMainFrame* main = TheMainFrame())
        main->UpdateActions();
}

} // namespace

Digraph* CFractalDoc::GetEngine() const {
    return session->Engine();
}

void CFractalDoc::NewSession() {
    session = std::make_shared<BuildSession>();
    // The context lives as long as the session that owns it, whoever holds on to it.
    context = std::shared_ptr<BuildContext>(session, &session->Context());
}

void CFractalDoc::OnBuild() {
    CFractalScriptView* view = GetScriptView();
    if (IsBuilding())
        return;

    if (g_pLogBar)
        g_pLogBar->ScrollToEnd();
    StoreScriptText(view);
    if (g_pLogBar)
        g_pLogBar->AppendText(QStringLiteral("building: ") + GetTitle() + QStringLiteral("\n"));

    session->SetRunFunction(s_runScript);
    if (!session->Prepare())
        return;

    if (bitmapView && !fixedSize) {
        int width = 0;
        int height = 0;
        bitmapView->GetClientSize(width, height);
        context->SetRequestedSize(width, height);
    }
    // The render traces on every core, each thread as far below normal priority as the worker.
    context->threadStartCallback = [] { LowerToBuildWorkerPriority(); };

    // The window shows the pixels again until an animation hands it a frame.
    SetFrameCopy(nullptr);
    // An animation records into a file that is asked for here, before the worker starts.
    if (context->animation && !StartVideo())
        return;
    StartWorker();
    UpdateCommandStates();
}

void CFractalDoc::StartWorker() {
    m_build = std::make_shared<BuildSignals>(session, std::unique_ptr<VideoRecorder>(recorder));
    recorder = nullptr;
    m_build->requestedWidth = context->requestedWidth;
    m_build->requestedHeight = context->requestedHeight;

    // Events of a build that the document gave up are dropped, also those already on their way.
    const std::uint32_t serial = ++buildSerial;
    const auto current = [this, serial] { return serial == buildSerial; };
    BuildSignals* const build = m_build.get();
    QObject* const receiver = &m_buildReceiver;
    QObject::connect(build, &BuildSignals::runStarted, receiver, [this, current] {
        if (current())
            StartProgressTimer();
    });
    QObject::connect(build, &BuildSignals::scriptRewritten, receiver, [this, current] {
        if (!current())
            return;
        if (CFractalScriptView* view = GetScriptView())
            view->ReloadText();
    });
    QObject::connect(build, &BuildSignals::frameRecorded, receiver,
                     [this, current](std::shared_ptr<const FrameCopy> frame, std::int32_t frames) {
                         if (!current())
                             return;
                         recordedFrames = frames;
                         SetFrameCopy(std::move(frame));
                         ShowImageWindow();
                     });
    QObject::connect(build, &BuildSignals::imageReady, receiver, [this, current] {
        if (current())
            ShowImageWindow();
    });
    QObject::connect(build, &BuildSignals::finished, receiver,
                     [this, serial](const BuildReport& report) { OnBuildFinished(serial, report); });

    QThread* thread = QThread::create([build = m_build] {
        // The interface stays responsive while a long build runs.
        LowerCurrentThreadPriority();
        build->session->Run(*build);
    });
    QObject::connect(thread, &QThread::finished, receiver, [this, thread] { OnWorkerEnded(thread); });
    // The thread object goes on the interface thread, after it ended: never while the watchdog
    // (also on the interface thread) still waits on it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    worker = thread;
    thread->start();
}

void CFractalDoc::OnBuildFinished(std::uint32_t serial, const BuildReport& report) {
    if (serial != buildSerial)
        return;
    SetStatus(report.success ? "Ready" : report.interrupted ? "Interrupted" : "Error", false);
    // An engine error raises the stop flag too, so this also replaces "Error".
    if (report.stopped)
        SetStatus("Canceled!", false);
    if (context->animation) {
        recordedFrames = -1;
        // The run is over: the pixels stay as they are and the window may show them again.
        SetFrameCopy(nullptr);
    }
}

void CFractalDoc::OnWorkerEnded(QThread* thread) {
    if (worker != thread)
        return;
    worker = nullptr;
    UpdateCommandStates();
}

void CFractalDoc::SetStatus(const char* text, bool sendNow) {
    statusText = QString::fromLocal8Bit(text);
    context->stage = BuildStage::Idle;
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    if (sendNow)
        main->RefreshStatus();
    else
        QMetaObject::invokeMethod(main, &CMainFrame::RefreshStatus, Qt::QueuedConnection);
}

QString CFractalDoc::GetStatusText() const {
    return statusText;
}

void CFractalDoc::StartProgressTimer() {
    if (CMainFrame* main = TheMainFrame())
        main->StartProgressTimer();
}

QString CFractalDoc::GetProgressText() {
    if (!GetEngine())
        return GetTitle();
    QString prefix;
    if (IsBuilding()) {
        const char* stageText = nullptr;
        switch (context->stage.load()) {
        case BuildStage::Parsing:
            stageText = "Parsing...";
            break;
        case BuildStage::Analysing:
            stageText = "Analysing...";
            break;
        case BuildStage::Building:
            stageText = "Building...";
            break;
        default:
            break;
        }
        if (stageText)
            statusText = QString::fromLatin1(stageText);
        const double progress = context->progress;
        if (progress >= 0) {
            const std::int32_t frames = recordedFrames;
            if (context->animation && frames >= 0)
                prefix = QString::asprintf("[%4.2f%%, Frame %u] ", progress, unsigned(frames));
            else
                prefix = QString::asprintf("[%4.2f%%] ", progress);
        }
    }
    const CMainFrame* main = TheMainFrame();
    return prefix + (main && main->IsIconic() ? GetTitle() : GetStatusText());
}

void CFractalDoc::ShowImageWindow() {
    if (!bitmapView) {
        CMainFrame* main = TheMainFrame();
        if (context->imageReady && main) {
            auto* view = new CFractalBitmapView(this);
            AddView(view);
            auto* frame = new CChildFrame(main, this, view);
            UpdateFrameTitles();
            view->OnInitialUpdate();
            frame->ActivateFrame();
        }
    } else if (!context->animation) {
        if (CChildFrame* frame = bitmapView->GetParentChildFrame())
            frame->ActivateFrame();
    }
    UpdateAllViews();
    UpdateCommandStates();
}

void CFractalDoc::OnStopBuild() {
    if (!GetEngine())
        return;
    session->Stop();
    RepeatStopRequest();
}

void CFractalDoc::RepeatStopRequest() {
    if (!IsBuilding())
        return;
    if (!m_stopRepeat) {
        m_stopRepeat = std::make_unique<QTimer>();
        m_stopRepeat->setInterval(50);
        QObject::connect(m_stopRepeat.get(), &QTimer::timeout, [this] {
            if (!IsBuilding() || !GetEngine())
                m_stopRepeat->stop();
            else if (session->IsInterrupted())
                session->Stop();
        });
    }
    m_stopRepeat->start();
}

bool CFractalDoc::StopBuild(bool askCancel) {
    while (QThread* thread = worker) {
        g_bStopWait = true;
        for (int wait = 0; wait < 30; ++wait) {
            // Raised again on every wait: a run that was only about to begin clears it once.
            session->Close();
            // The thread object is deleted later on this thread, so it outlives this wait.
            if (thread->wait(QDeadlineTimer(100))) {
                worker = nullptr;
                UpdateCommandStates();
                break;
            }
        }
        if (!worker)
            break;
        const QMessageBox::StandardButton answer =
            AskUser(QStringLiteral("Calculation process does not respond!\nTerminate it?"),
                    askCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                              : QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Cancel) {
            g_bStopWait = false;
            std::cout.flush();
            return false;
        }
        if (answer == QMessageBox::Yes) {
            AbandonBuild();
            UpdateCommandStates();
        }
        std::cout.flush();
    }
    g_bStopWait = false;
    return true;
}

void CFractalDoc::AbandonBuild() {
    if (m_build) {
        QObject::disconnect(m_build.get(), nullptr, &m_buildReceiver, nullptr);
        session->Close();
        const std::int32_t width = m_build->requestedWidth;
        const std::int32_t height = m_build->requestedHeight;
        m_build.reset();
        // The worker keeps the old session, its context and engine; the document goes on with its own.
        NewSession();
        context->SetRequestedSize(width, height);
        StoreScriptText(GetScriptView());
    }
    worker = nullptr;
    ++buildSerial;
}
