#include "app/fractal_doc.h"

#include "app/child_frame.h"
#include "app/fractal_script_view.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "engine/corvex.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

CFractalDoc* g_pActiveDoc = nullptr;
std::atomic<bool> g_bStopWait{false};

namespace {

// Names the file and the system's reason: "Could not save the document to "path":" and the reason.
void ReportFileError(const char* what, const QString& path, int error) {
    AfxMessageBox(QString::fromLatin1(what) + QStringLiteral(" \"") + path + QStringLiteral("\":\n") +
                      QString::fromLocal8Bit(std::strerror(error)).left(200),
                  MB_OK | MB_ICONERROR);
}

void UpdateCommandStates() {
    if (CMDIFrameWnd* main = AfxGetMainWnd())
        main->UpdateCommandUI();
}

} // namespace

CFractalDoc::CFractalDoc() : context(std::make_unique<BuildContext>()) {
    MapCommand(ID_BUILD_FRACTAL, &CFractalDoc::OnBuild);
    MapCommand(ID_BUILD_STOP, &CFractalDoc::OnStopBuild);
    MapUpdate(ID_BUILD_FRACTAL, &CFractalDoc::OnUpdateBuild);
    MapUpdate(ID_BUILD_STOP, &CFractalDoc::OnUpdateStopBuild);
    MapUpdate(ID_FILE_SAVE, &CFractalDoc::OnUpdateFileSave);
    MapCommand(ID_BUILD_PREV_SAMPLE, [this] { OnSample(ID_BUILD_PREV_SAMPLE); });
    MapCommand(ID_BUILD_NEXT_SAMPLE, [this] { OnSample(ID_BUILD_NEXT_SAMPLE); });
    MapUpdateRange(ID_BUILD_PREV_SAMPLE, ID_BUILD_NEXT_SAMPLE, &CFractalDoc::OnUpdateSampleNav);
    MapCommandRange(ID_SAMPLES_FIRSTSAMPLE, ID_SAMPLES_LAST, &CFractalDoc::OnSample);
}

CFractalDoc::~CFractalDoc() {
    if (g_pActiveDoc == this)
        g_pActiveDoc = nullptr;
    delete engine;
    engine = nullptr;
    context.reset();
}

void CFractalDoc::DeleteContents() {
    StopBuild(false);
    CScintillaDoc::DeleteContents();
}

void CFractalDoc::OnCloseDocument() {
    if (g_pActiveDoc == this)
        g_pActiveDoc = nullptr;
    CScintillaDoc::OnCloseDocument();
}

CFractalScriptView* CFractalDoc::GetScriptView() const {
    for (CView* view : GetViews())
        if (auto* script = dynamic_cast<CFractalScriptView*>(view))
            return script;
    return nullptr;
}

RefStringBuffer& CFractalDoc::GetScriptText() {
    return context->text;
}

bool CFractalDoc::OnOpenDocument(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    int error = errno;
    bool ok = false;
    if (file) {
        errno = 0;
        ok = context->LoadText(file);
        error = errno ? errno : EIO;
        std::fclose(file);
    }
    if (!ok) {
        // The user asked for this file: say which one failed and why.
        ReportFileError("Could not open the document", path, error);
        return false;
    }
    SetModifiedFlag(false);
    LoadScriptText(GetScriptView());
    return true;
}

bool CFractalDoc::OnSaveDocument(const QString& path) {
    StoreScriptText(GetScriptView());
    bool saved = false;
    int error = 0;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        error = errno ? errno : EIO;
    } else {
        errno = 0;
        saved = context->SaveText(file);
        if (!saved)
            error = errno ? errno : EIO;
        // A file that cannot be closed may not hold the text.
        if (std::fclose(file) != 0 && saved) {
            saved = false;
            error = errno ? errno : EIO;
        }
    }
    if (!saved) {
        ReportFileError("Could not save the document to", path, error);
        return false;
    }
    SetModifiedFlag(false);
    fromSample = false;
    return true;
}

bool CFractalDoc::CanCloseFrame(CFrameWnd* frame) {
    CView* active = frame->GetActiveView();
    // An image window closes alone.
    if (!dynamic_cast<CFractalScriptView*>(active))
        return true;
    for (CView* view : GetViews())
        if (view != active && dynamic_cast<CFractalScriptView*>(view))
            return true;
    if (SaveModified() && StopBuild(true)) {
        if (auto* child = dynamic_cast<CChildFrame*>(frame))
            child->m_bCloseDocument = true;
        return true;
    }
    return false;
}

void CFractalDoc::OnUpdateFileSave(CCmdUI* ui) {
    ui->Enable(IsModified() || fromSample);
}

void CFractalDoc::OnUpdateBuild(CCmdUI* ui) {
    ui->Enable(!IsBuilding());
}

void CFractalDoc::OnUpdateStopBuild(CCmdUI* ui) {
    ui->Enable(IsBuilding());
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
    StoreScriptText(view);
}

void CFractalDoc::OnStopBuild() {
    if (!engine)
        return;
    interrupted = true;
    engine->stop = 1;
}

bool CFractalDoc::StopBuild(bool askCancel) {
    while (worker.load()) {
        closing = true;
        g_bStopWait = true;
        if (engine)
            engine->stop = 1;
        // The worker clears its marker as its last step; only the marker is
        // watched, so the thread object may already be gone.
        for (int wait = 0; wait < 30 && worker.load(); ++wait) {
            QThread::msleep(100);
            if (!worker.load())
                UpdateCommandStates();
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
            // The worker is left to end by itself; the document no longer waits for it.
            worker = nullptr;
            UpdateCommandStates();
        }
        std::cout.flush();
    }
    g_bStopWait = false;
    return true;
}
