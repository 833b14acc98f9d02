#include "app/build_job.h"
#include "app/fractal_bitmap_view.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "engine/corvex.h"
#include "engine/digraph.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"
#include "platform/system/memory_status.h"
#include "platform/system/thread_priority.h"
#include "platform/system/thread_time.h"
#include "script/elapsed_time.h"
#include "script/engine_factory.h"
#include "script/run_script.h"
#include "video/video_recorder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iostream>

CFractalDoc::RunFunction CFractalDoc::s_runScript = &RunScript;

namespace {

void UpdateCommandStates() {
    if (CMDIFrameWnd* main = AfxGetMainWnd())
        main->UpdateCommandUI();
}

// Wall-clock time in 100-nanosecond units.
std::uint64_t Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

// The status timer and a refresh, without waiting for the interface thread.
void StartStatusTimer(HWND mainFrame) {
    AfxSetTimer(mainFrame, STATUS_TIMER, STATUS_TIMER_PERIOD_MS);
    AfxPostMessage(mainFrame, WM_STATUS_REFRESH);
}

// The worker's status: into the document while it still waits for this build.
void SetJobStatus(BuildJob& job, const char* text) {
    job.WithDocument([text](CFractalDoc& doc) { doc.SetStatus(text, false); });
}

// Holds the job for the thread's lifetime, and lets it go on the thread as the thread ends.
unsigned BuildThreadEntry(std::shared_ptr<BuildJob> job) {
    // The interface stays responsive while a long build runs.
    LowerCurrentThreadPriority();
    return CFractalDoc::BuildThreadProc(*job);
}

} // namespace

std::int64_t BuildMemoryBudget(std::uint64_t totalPhys, std::uint64_t availPhys) {
    const std::uint64_t budget = std::max<std::uint64_t>(availPhys, totalPhys / 4);
    return std::int64_t(std::clamp<std::uint64_t>(budget, 102400, std::uint64_t(INT64_MAX)));
}

void OnScriptTextChanged(void* data) {
    auto* job = static_cast<BuildJob*>(data);
    if (!job || !job->scriptViewWnd || job->IsAbandoned())
        return;
    AfxPostMessage(job->scriptViewWnd, WM_SCRIPT_RELOAD, job->serial);
}

void CFractalDoc::OnBuild() {
    if (CMDIFrameWnd* main = AfxGetMainWnd())
        mainFrameWnd = main->GetSafeHandle();
    CFractalScriptView* view = GetScriptView();
    scriptViewWnd = view ? view->GetSafeHandle() : 0;
    if (IsBuilding())
        return;
    interrupted = false;
    closing = false;

    if (g_pLogBar)
        g_pLogBar->ScrollToEnd();
    StoreScriptText(view);
    if (g_pLogBar)
        g_pLogBar->AppendText(QStringLiteral("building: ") + GetTitle() + QStringLiteral("\n"));

    delete engine;
    engine = CreateEngine(*context).release();
    if (!engine)
        return;
    engine->context = context.get();

    if (bitmapView && !fixedSize) {
        int width = 0;
        int height = 0;
        bitmapView->GetClientSize(width, height);
        context->SetRequestedSize(width, height);
    }
    if (const std::optional<MemoryStatus> memory = GlobalMemoryStatus())
        context->memoryBudget = BuildMemoryBudget(memory->totalPhys, memory->availPhys);
    else
        context->memoryBudget = BuildMemoryBudget(0, 0);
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
    m_job = std::make_shared<BuildJob>(this, context, engine, ++buildSerial, mainFrameWnd, scriptViewWnd);
    m_job->requestedWidth = context->requestedWidth;
    m_job->requestedHeight = context->requestedHeight;
    m_job->recorder.reset(recorder);
    recorder = nullptr;
    QThread* thread = QThread::create([job = m_job]() mutable { BuildThreadEntry(std::move(job)); });
    // The thread object goes on the interface thread, after it ended: never while the watchdog
    // (also on the interface thread) still waits on it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Marked before it starts, so that a worker that ends at once finds its own mark to clear.
    worker = thread;
    thread->start();
}

unsigned CFractalDoc::BuildThreadProc(BuildJob& job) {
    BuildContext& context = *job.context;
    Corvex& engine = *job.engine;
    const auto leave = [&job] {
        job.WithDocument([](CFractalDoc& doc) {
            QThread* self = QThread::currentThread();
            doc.worker.compare_exchange_strong(self, nullptr);
        });
    };

    // Animation builds record their frames into the recorder opened before the worker started:
    // StartVideo sets the context's frame callback; StopVideo closes the recorder after the run.
    if (context.animation && !StartVideo(job)) {
        StopVideo(job);
        leave();
        return 1;
    }

    context.textChangedCallback = &OnScriptTextChanged;
    context.textChangedCallbackData = &job;
    context.selectionAllowed = false;
    engine.errorText.Release();
    context.progress = -1.0;
    context.stage = BuildStage::Parsing;

    StartStatusTimer(job.mainFrameWnd);

    // A zoom, or a new size in both directions, draws the same picture again.
    const bool zoom = context.selectionVisible && context.depth && context.depthValid;
    const bool resized = context.imageComplete && std::uint32_t(context.requestedWidth) != context.width &&
                         std::uint32_t(context.requestedHeight) != context.height;
    if (zoom || resized)
        context.rndSeed = context.lastSeed;
    job.startSeed = context.rndSeed;

    const auto flags = [&job] {
        struct {
            bool interrupted = true;
            bool closing = true;
        } state;
        job.WithDocument([&state](CFractalDoc& doc) {
            state.interrupted = doc.interrupted;
            state.closing = doc.closing;
        });
        return state;
    };

    const std::uint64_t start = Now();
    bool ok = false;
    // A Stop given before the run (for instance while the video file was asked for) ends the
    // build here: the run would clear the stop flag.
    if (const auto before = flags(); !before.interrupted && !before.closing) {
        auto* digraph = dynamic_cast<Digraph*>(&engine);
        ok = digraph && s_runScript(*digraph);
    } else {
        engine.stop = 1;
    }

    const bool success = ok && !engine.stop && engine.errorText.IsEmpty() && context.pixels;
    const auto state = flags();
    if (success) {
        if (context.progress >= 0)
            context.progress = 100.0;
        context.selectionVisible = false;
        context.imageComplete = true;
        context.imageReady = true;
        context.lastSeed = job.startSeed;
        SetJobStatus(job, "Ready");
    } else {
        SetJobStatus(job, state.interrupted ? "Interrupted" : "Error");
    }
    context.selectionAllowed = context.depth && context.depthValid;

    if (!state.closing && !engine.errorText.IsEmpty())
        std::cout << engine.errorText.Text() << std::endl;

    const std::uint64_t end = Now();
    std::cout << (state.interrupted ? "interrupted: " : "finished: ") << FormatElapsedTime(end - start);
    if (const std::optional<std::uint64_t> user = CurrentThreadUserTime())
        std::cout << " (clear proc time: " << FormatElapsedTime(*user) << ")";
    std::cout << std::endl;

    if (success && !job.IsAbandoned())
        AfxPostMessage(job.scriptViewWnd, WM_COMMAND, IMAGE_READY);
    if (engine.stop)
        SetJobStatus(job, "Canceled!");
    if (context.animation)
        StopVideo(job);
    context.textChangedCallback = nullptr;
    context.textChangedCallbackData = nullptr;
    leave();
    return 0;
}

void CFractalDoc::SetStatus(const char* text, bool sendNow) {
    {
        std::lock_guard<std::mutex> guard(statusLock);
        statusText = QString::fromLocal8Bit(text);
    }
    context->stage = BuildStage::Idle;
    if (sendNow)
        AfxSendMessage(mainFrameWnd, WM_STATUS_REFRESH);
    else
        AfxPostMessage(mainFrameWnd, WM_STATUS_REFRESH);
}

QString CFractalDoc::GetStatusText() const {
    std::lock_guard<std::mutex> guard(statusLock);
    return statusText;
}

void CFractalDoc::StartProgressTimer() {
    AfxSetTimer(mainFrameWnd, STATUS_TIMER, STATUS_TIMER_PERIOD_MS);
    AfxSendMessage(mainFrameWnd, WM_STATUS_REFRESH);
}

QString CFractalDoc::GetProgressText() {
    if (!engine)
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
        if (stageText) {
            std::lock_guard<std::mutex> guard(statusLock);
            statusText = QString::fromLatin1(stageText);
        }
        const double progress = context->progress;
        if (progress >= 0) {
            const std::int32_t frames = recordedFrames;
            if (context->animation && frames >= 0)
                prefix = QString::asprintf("[%4.2f%%, Frame %u] ", progress, unsigned(frames));
            else
                prefix = QString::asprintf("[%4.2f%%] ", progress);
        }
    }
    const CMDIFrameWnd* main = AfxGetMainWnd();
    return prefix + (main && main->IsIconic() ? GetTitle() : GetStatusText());
}

void CFractalDoc::ShowImageWindow() {
    if (!bitmapView) {
        CDocTemplate* docTemplate = GetDocTemplate();
        if (context->imageReady && docTemplate) {
            if (CMDIChildWnd* frame = docTemplate->CreateNewFrame(this, new CFractalBitmapView))
                docTemplate->InitialUpdateFrame(frame, this, true);
        }
    } else if (!context->animation) {
        if (CMDIChildWnd* frame = bitmapView->GetParentChildFrame())
            frame->ActivateFrame();
    }
    UpdateAllViews(nullptr);
    UpdateCommandStates();
}

void CFractalDoc::OnStopBuild() {
    if (!engine)
        return;
    interrupted = true;
    engine->stop = 1;
    RepeatStopRequest();
}

void CFractalDoc::RepeatStopRequest() {
    if (!IsBuilding())
        return;
    if (!m_stopRepeat) {
        m_stopRepeat = std::make_unique<QTimer>();
        m_stopRepeat->setInterval(50);
        QObject::connect(m_stopRepeat.get(), &QTimer::timeout, [this] {
            if (!IsBuilding() || !engine)
                m_stopRepeat->stop();
            else if (interrupted)
                engine->stop = 1;
        });
    }
    m_stopRepeat->start();
}

bool CFractalDoc::StopBuild(bool askCancel) {
    while (QThread* thread = worker.load()) {
        closing = true;
        g_bStopWait = true;
        for (int wait = 0; wait < 30; ++wait) {
            // Raised again on every wait: a run that was only about to begin clears it once.
            if (engine)
                engine->stop = 1;
            // The thread object is deleted later on this thread, so it outlives this wait.
            const bool ended = thread->wait(QDeadlineTimer(100));
            QThread* expected = thread;
            if (ended || worker.load() != thread) {
                worker.compare_exchange_strong(expected, nullptr);
                UpdateCommandStates();
                break;
            }
        }
        if (!worker.load())
            break;
        const int answer =
            AfxMessageBox(QStringLiteral("Calculation process does not respond!\nTerminate it?"),
                          askCancel ? MB_YESNOCANCEL : MB_YESNO);
        if (answer == IDCANCEL) {
            g_bStopWait = false;
            std::cout.flush();
            return false;
        }
        if (answer == IDYES) {
            AbandonBuild();
            UpdateCommandStates();
        }
        std::cout.flush();
    }
    g_bStopWait = false;
    return true;
}

void CFractalDoc::AbandonBuild() {
    if (m_job) {
        m_job->Abandon(std::unique_ptr<Corvex>(engine), std::unique_ptr<VideoRecorder>(recorder));
        engine = nullptr;
        recorder = nullptr;
        const std::int32_t width = m_job->requestedWidth;
        const std::int32_t height = m_job->requestedHeight;
        m_job.reset();
        // The worker keeps the old context; the document goes on with its own.
        context = std::make_shared<BuildContext>();
        context->SetRequestedSize(width, height);
        StoreScriptText(GetScriptView());
    }
    worker = nullptr;
    ++buildSerial;
}
