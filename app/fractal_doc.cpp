/*
 * Runs a document's life on the interface side. It registers with the application when made and
 * tracks its views and their frames. When the last view leaves, it closes itself by deleting its
 * frames and then itself. Saving starts at SaveModified, which asks the user; DoFileSave then
 * chooses between the stored path and Save As, DoSave asks for a file when none is given, and
 * OnSaveDocument writes it atomically. Open and save failures name the file and the system's
 * reason.
 */
#include "app/fractal_doc.h"

#include "app/child_frame.h"
#include "app/fractal_app.h"
#include "app/fractal_bitmap_view.h"
#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "platform/modal/prompts.h"
#include "engine/atomic_file.h"
#include "engine/build_context.h"
#include "engine/corvex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// Both the destructor and OnCloseDocument reset it when it names this document.
CFractalDoc* g_pActiveDoc = nullptr;
std::atomic<bool> g_bStopWait{false};

namespace {

// Names the file and the system's reason: "Could not save the document to "path":" and the reason.
void ReportFileError(const char* what, const QString& path, int error) {
    // The system's reason is cut to 200 characters.
    AskUser(QString::fromLatin1(what) + QStringLiteral(" \"") + path + QStringLiteral("\":\n") +
                QString::fromLocal8Bit(std::strerror(error)).left(200),
            QMessageBox::Ok, QMessageBox::Critical);
}

} // namespace

// The session and its context exist before anything asks for the engine or the script text.
CFractalDoc::CFractalDoc() {
    NewSession();
    if (CFractalApp* app = TheApp())
        app->AddDocument(this);
}

CFractalDoc::~CFractalDoc() {
    if (g_pActiveDoc == this)
        g_pActiveDoc = nullptr;
    // Closing has stopped the build; a worker still running here is left to end alone.
    if (IsBuilding())
        AbandonBuild();
    if (CFractalApp* app = TheApp())
        app->RemoveDocument(this);
}

void CFractalDoc::SetTitle(const QString& title) {
    m_strTitle = title;
    UpdateFrameTitles();
}

void CFractalDoc::SetPathName(const QString& path, bool addToRecent) {
    const QFileInfo info(path);
    // A relative path is made absolute against the current directory, and either kind is cleaned:
    // "a/../b.qvrb" becomes "<cwd>/b.qvrb", with the title "b.qvrb".
    m_strPathName = info.isRelative() ? QDir::cleanPath(info.absoluteFilePath()) : QDir::cleanPath(path);
    SetTitle(info.fileName());
    if (addToRecent)
        if (CFractalApp* app = TheApp())
            app->AddToRecentFileList(m_strPathName);
}

void CFractalDoc::SetModifiedFlag(bool modified) {
    // Only a real change emits stateChanged, so repeated calls cause no extra command refreshes.
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit stateChanged();
}

void CFractalDoc::AddView(QWidget* view) {
    // A view added twice keeps one entry. The first script view becomes scriptView, and later ones
    // do not replace it.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
    if (auto* script = qobject_cast<CFractalScriptView*>(view); script && !scriptView)
        scriptView = script;
}

void CFractalDoc::RemoveView(QWidget* view) {
    // A view that is not listed is ignored, so a second removal cannot close the document.
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    if (view == scriptView)
        scriptView = nullptr;
    if (bitmapView && view == static_cast<QWidget*>(bitmapView))
        bitmapView = nullptr;
    // A document that has lost its last window is closed with it.
    if (m_views.empty() && !m_bClosing)
        OnCloseDocument();
    else if (!m_bClosing)
        UpdateFrameTitles();
}

// Views whose parent is not a CChildFrame add no frame.
std::vector<CChildFrame*> CFractalDoc::Frames() const {
    std::vector<CChildFrame*> frames;
    for (QWidget* view : m_views)
        if (auto* frame = qobject_cast<CChildFrame*>(view->parentWidget()))
            frames.push_back(frame);
    return frames;
}

void CFractalDoc::UpdateAllViews() {
    // Only the image view is told; the script view is not refreshed here.
    if (bitmapView)
        bitmapView->OnUpdate();
}

void CFractalDoc::UpdateFrameTitles() {
    for (CChildFrame* frame : Frames())
        frame->OnUpdateFrameTitle();
    if (CMainFrame* main = TheMainFrame())
        main->OnUpdateFrameTitle();
    emit stateChanged();
}

bool CFractalDoc::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

void CFractalDoc::DeleteContents() {
    StopBuild(false);
}

void CFractalDoc::OnCloseDocument() {
    if (m_bClosing)
        return;
    // Set first: each deleted frame removes its view through RemoveView, which then neither
    // re-enters this method nor updates titles.
    m_bClosing = true;
    if (g_pActiveDoc == this)
        g_pActiveDoc = nullptr;
    // Deleting a window deletes its view, which leaves m_views.
    while (!m_views.empty()) {
        QWidget* view = m_views.front();
        auto* frame = qobject_cast<CChildFrame*>(view->parentWidget());
        // Taken out before deletion, so the view's own RemoveView finds nothing and returns.
        m_views.erase(m_views.begin());
        if (view == scriptView)
            scriptView = nullptr;
        if (bitmapView && view == static_cast<QWidget*>(bitmapView))
            bitmapView = nullptr;
        if (frame)
            delete frame;
        else
            delete view;
    }
    DeleteContents();
    // The document is gone after this call; callers must not touch it again.
    delete this;
}

bool CFractalDoc::SaveModified() {
    if (!IsModified())
        return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    switch (AskUser(QStringLiteral("Save changes to %1?").arg(name), QMessageBox::Yes | QMessageBox::No |
                    QMessageBox::Cancel, QMessageBox::Warning)) {
    case QMessageBox::Yes:
        return DoFileSave();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool CFractalDoc::DoFileSave() {
    // Save As is used when there is no path, or when the file exists but is read-only. A path
    // whose file does not exist yet is written directly.
    if (m_strPathName.isEmpty() ||
        (QFileInfo::exists(m_strPathName) && !QFileInfo(m_strPathName).isWritable()))
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CFractalDoc::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        // An untitled document named "Script1" is offered as "Script1.qvrb", while a stored path
        // is offered as it is.
        if (m_strPathName.isEmpty() && !name.contains(QLatin1Char('.')))
            name += QStringLiteral(".qvrb");
        const std::optional<QString> chosen =
            ChooseFile(FileChoice{false, QStringLiteral("Save As"), QStringLiteral("qvrb"), name,
                                  QStringLiteral("Fractal Document (*.qvrb)|*.qvrb|All Files (*.*)|*.*||"),
                                  true});
        if (!chosen)
            return false;
        target = *chosen;
    }
    if (!OnSaveDocument(target))
        return false;
    // With replace false, a copy is saved and the path, title and recent files stay as they were.
    if (replace)
        SetPathName(target);
    return true;
}

void CFractalDoc::OnFileSave() {
    DoFileSave();
}

void CFractalDoc::OnFileSaveAs() {
    DoSave(QString());
}

void CFractalDoc::OnFileClose() {
    if (!SaveModified())
        return;
    OnCloseDocument();
}

RefStringBuffer& CFractalDoc::GetScriptText() {
    return context->text;
}

bool CFractalDoc::OnOpenDocument(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    // Taken at once, before later calls can change errno.
    int error = errno;
    bool ok = false;
    if (file) {
        // Cleared so that a load failure which sets no errno is reported as EIO.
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
    // The loaded text is handed to the editor, if there is one.
    LoadScriptText(GetScriptView());
    return true;
}

bool CFractalDoc::OnSaveDocument(const QString& path) {
    // A running build reads the context's text in place: then the file takes the editor's text
    // and the context's block stays as it is. Without an editor there is nothing else to save,
    // and the file is not touched.
    CFractalScriptView* view = GetScriptView();
    const bool building = IsBuilding();
    // Stays EBUSY only while a build runs without an editor, so that save is reported as failed.
    int error = EBUSY;
    if (!building) {
        // The editor's text goes into the context first, and the context then writes it.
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
    // Once saved, the text no longer counts as an unsaved sample.
    fromSample = false;
    return true;
}

bool CFractalDoc::IsLastScriptFrame(const CChildFrame* frame) const {
    // A frame without a view never matches, even when scriptView is null.
    return frame->GetView() && frame->GetView() == static_cast<QWidget*>(scriptView);
}

bool CFractalDoc::CanCloseFrame(CChildFrame* frame) {
    // An image window closes alone.
    if (!IsLastScriptFrame(frame))
        return true;
    // The save prompt comes first, so Cancel there leaves the build running. StopBuild(true) can
    // still refuse the close when its own Cancel is chosen.
    return SaveModified() && StopBuild(true);
}
