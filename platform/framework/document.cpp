/*
 * Holds a document's title, path, modified flag and list of views, and drives its new, open, save
 * and close steps. Views join through AddView and leave through RemoveView. When the last view
 * leaves an auto-deleting document, OnCloseDocument runs, which destroys the remaining frames,
 * empties the document and deletes it. m_bClosing keeps that teardown from re-entering itself.
 * SaveModified, DoFileSave and DoSave form the save path, with a Save As dialog when there is no
 * writable path. The template is notified from the destructor.
 */
#include "platform/framework/document.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_table.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace {

// Each frame appears once in the set, and views that have no parent frame are left out.
// CanCloseFrame uses the set's size to count the document's windows.
std::set<CFrameWnd*> framesOf(const std::vector<CView*>& views) {
    std::set<CFrameWnd*> frames;
    for (CView* v : views)
        if (CFrameWnd* f = v->GetParentFrame())
            frames.insert(f);
    return frames;
}

} // namespace

// These handlers are reached only when command routing passes the document, which happens after
// its active view.
CDocument::CDocument() {
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

CDocument::~CDocument() {
    // Views are detached here but not deleted. Only the template back-pointer is also cleaned up.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    // Every caption that shows the title is recomputed at once.
    UpdateFrameCounts();
}

void CDocument::SetPathName(const QString& path, bool addToRecent) {
    const QFileInfo info(path);
    // A relative path is made absolute against the current directory and then cleaned. For
    // example, "a/../b.x" with current directory "/w" becomes "/w/b.x". The title is taken from
    // the file name, here "b.x".
    m_strPathName = info.isRelative() ? QDir::cleanPath(info.absoluteFilePath()) : QDir::cleanPath(path);
    SetTitle(info.fileName());
    if (addToRecent)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view) {
    // Adding a view it already holds does nothing. A view taken from another document may close
    // that document if it was that document's last view.
    if (view->m_pDocument == this)
        return;
    if (view->m_pDocument)
        view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // A document that has lost its last window is closed with it.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
    else if (!m_bClosing)
        UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject) {
    // A copy is iterated because an OnUpdate handler may add or remove views.
    const std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument() {
    // The path is cleared but the title is not, so a title set beforehand (as the template does)
    // survives.
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString&) {
    // The base version reads nothing. The template sets the path only after this returns true.
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString&) {
    // The base version writes nothing and only marks the document as saved.
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    // A nested call made while closing returns at once.
    if (m_bClosing)
        return;
    m_bClosing = true;
    // Destroying a frame destroys its views, which leave m_views.
    while (!m_views.empty()) {
        CView* view = m_views.front();
        if (CFrameWnd* frame = view->GetParentFrame()) {
            frame->DestroyWindow();
        } else {
            // A view without a frame is detached and deleted here. RemoveView does not re-close
            // because m_bClosing is set.
            RemoveView(view);
            delete view;
        }
    }
    DeleteContents();
    // The flag is cleared before self-deletion, since no member may be touched after delete this.
    // A document that does not auto-delete stays alive but empty.
    m_bClosing = false;
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() {}

bool CDocument::CanCloseFrame(CFrameWnd* frame) {
    const std::set<CFrameWnd*> frames = framesOf(m_views);
    // For example, a document shown in frames A and B lets A close without a prompt. When only one
    // frame is left, closing it goes through SaveModified.
    if (frames.size() > 1 && frames.count(frame))
        return true;
    return SaveModified();
}

bool CDocument::SaveModified() {
    if (!IsModified())
        return true;
    // The prompt names the full path when there is one, and the title otherwise.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    switch (AfxMessageBox(AfxFormatString(AfxLoadString(AFX_IDP_ASK_TO_SAVE), name),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        // Yes returns the save result, so a cancelled Save As or a failed save also stops the
        // close.
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoFileSave() {
    // Save As is used when there is no path or when an existing file is read-only. A path whose
    // file does not exist yet is saved directly.
    if (m_strPathName.isEmpty() ||
        (QFileInfo::exists(m_strPathName) && !QFileInfo(m_strPathName).isWritable()))
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CDocument::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        QString filter, ext;
        if (m_pDocTemplate) {
            ext = m_pDocTemplate->GetDocString(CDocTemplate::filterExt);
            filter = m_pDocTemplate->GetDocString(CDocTemplate::filterName);
            if (!filter.isEmpty() && !ext.isEmpty())
                filter += QStringLiteral("|*") + ext + QLatin1Char('|');
            // The template extension, such as ".abc", is added to an untitled name like "Doc1"
            // without a dot, giving "Doc1.abc". This happens only while there is no path yet.
            if (m_strPathName.isEmpty() && !ext.isEmpty() && !name.contains(QLatin1Char('.')))
                name += ext;
        }
        // The all-files choice is always offered last, and the filter is closed with "||".
        filter += AfxLoadString(AFX_IDS_ALLFILTER) + QStringLiteral("|*.*||");
        // mid(1) drops the leading dot of the template extension, because the dialog expects it
        // without one.
        CFileDialog dialog(false, ext.mid(1), name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                           AfxGetMainWidget());
        dialog.m_title = AfxLoadString(AFX_IDS_SAVEFILE);
        // Cancel returns false before anything is written.
        if (dialog.DoModal() != IDOK)
            return false;
        target = dialog.GetPathName();
    }
    // If the save fails, the path and title stay as they were.
    if (!OnSaveDocument(target))
        return false;
    // With replace false the file is written as a copy, and the document keeps its current path
    // and title.
    if (replace)
        SetPathName(target);
    return true;
}

void CDocument::OnFileSave() {
    DoFileSave();
}
void CDocument::OnFileSaveAs() {
    DoSave(QString());
}

void CDocument::OnFileClose() {
    // Cancel, or a failed save, keeps the document open.
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::UpdateFrameCounts() {
    // Each frame recomputes its caption, including the ":1", ":2" numbering. The main frame's
    // caption is updated as well.
    for (CFrameWnd* f : framesOf(m_views))
        f->OnUpdateFrameTitle();
    if (CFrameWnd* main = AfxGetMainWnd())
        main->OnUpdateFrameTitle();
}
