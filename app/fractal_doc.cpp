#include "app/fractal_doc.h"

#include "app/child_frame.h"
#include "app/fractal_script_view.h"
#include "app/resource.h"
#include "engine/atomic_file.h"
#include "engine/build_context.h"
#include "engine/corvex.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"

#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

CFractalDoc* g_pActiveDoc = nullptr;
std::atomic<bool> g_bStopWait{false};

namespace {

// Names the file and the system's reason: "Could not save the document to "path":" and the reason.
void ReportFileError(const char* what, const QString& path, int error) {
    AfxMessageBox(QString::fromLatin1(what) + QStringLiteral(" \"") + path + QStringLiteral("\":\n") +
                      QString::fromLocal8Bit(std::strerror(error)).left(200),
                  MB_OK | MB_ICONERROR);
}

} // namespace

CFractalDoc::CFractalDoc() {
    NewSession();
    MapCommand(ID_BUILD_FRACTAL, &CFractalDoc::OnBuild);
    MapCommandRange(ID_SIZE_FIRST, ID_SIZE_USE_WINDOW, &CFractalDoc::OnImageSize);
    MapUpdateRange(ID_SIZE_FIRST, ID_SIZE_USE_WINDOW, &CFractalDoc::OnUpdateImageSize);
    MapCommand(ID_BUILD_STOP, &CFractalDoc::OnStopBuild);
    MapUpdate(ID_BUILD_FRACTAL, &CFractalDoc::OnUpdateBuild);
    MapUpdate(ID_BUILD_STOP, &CFractalDoc::OnUpdateStopBuild);
    MapUpdate(ID_FILE_SAVE, &CFractalDoc::OnUpdateFileSave);
    MapCommand(ID_FILE_SAVE_BITMAP_AS, &CFractalDoc::OnSaveBitmapAs);
    MapUpdate(ID_FILE_SAVE_BITMAP_AS, &CFractalDoc::OnUpdateSaveBitmapAs);
    MapCommand(ID_BUILD_PREV_SAMPLE, [this] { OnSample(ID_BUILD_PREV_SAMPLE); });
    MapCommand(ID_BUILD_NEXT_SAMPLE, [this] { OnSample(ID_BUILD_NEXT_SAMPLE); });
    MapUpdateRange(ID_BUILD_PREV_SAMPLE, ID_BUILD_NEXT_SAMPLE, &CFractalDoc::OnUpdateSampleNav);
    MapCommandRange(ID_SAMPLES_FIRSTSAMPLE, ID_SAMPLES_LAST, &CFractalDoc::OnSample);
}

CFractalDoc::~CFractalDoc() {
    if (g_pActiveDoc == this)
        g_pActiveDoc = nullptr;
    // Closing has stopped the build; a worker still running here is left to end alone.
    if (IsBuilding())
        AbandonBuild();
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
    // A running build reads the context's text in place: then the file takes the editor's text
    // and the context's block stays as it is. Without an editor there is nothing else to save,
    // and the file is not touched.
    CFractalScriptView* view = GetScriptView();
    const bool building = IsBuilding();
    int error = EBUSY;
    if (!building) {
        StoreScriptText(view);
        error = WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                    [this](std::FILE* file) { return context->SaveText(file); });
    } else if (view) {
        const std::string text = ScriptEditorText(*view);
        error = WriteFileAtomically(QFile::encodeName(path).toStdString(), [&text](std::FILE* file) {
            return std::fwrite(text.data(), 1, text.size(), file) == text.size();
        });
    }
    if (error) {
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
