/*
 * Builds and tracks the documents of one document type. The constructor splits the resource string
 * into the doc strings, and GetSharedMenu makes the shared menu from the resource once and keeps
 * it. OpenDocumentFile creates a document, gives it a child frame and view, and then runs either
 * new or open on it. On failure it tears that window down again. AddDocument and RemoveDocument
 * keep m_docs and each document's m_pDocTemplate back-pointer in step, and the destructors of both
 * sides rely on that pairing.
 */
#include "platform/framework/doc_template.h"

#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/resources.h"
#include "platform/framework/string_table.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

#include <QFileInfo>
#include <algorithm>

// The resource string is split on newlines, so a string such as "\nDoc\nDoc\n..." gives an empty
// windowTitle at index 0 and "Doc" at docName.
CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_newDocument(std::move(document)), m_newFrame(std::move(frame)),
      m_newView(std::move(view)), m_docStrings(AfxLoadString(resourceId).split(QLatin1Char('\n'))) {}

CDocTemplate::~CDocTemplate() {
    // The list is copied and each back-pointer cleared, so a document deleted later does not call
    // RemoveDocument on this destroyed template.
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs)
        d->m_pDocTemplate = nullptr;
    m_sharedMenu.DestroyMenu();
}

QString CDocTemplate::GetDocString(DocStringIndex index) const {
    // An index past the split parts gives an empty string, for example when the resource string
    // has fewer fields.
    return index < m_docStrings.size() ? m_docStrings[index] : QString();
}

CMenu CDocTemplate::GetSharedMenu() {
    // The menu is built on the first call and reused after that. When the resource has no menu the
    // result stays null, and the main frame then shows its default menu.
    if (m_sharedMenu.IsNull() && !AfxFindMenu(m_nIDResource).empty())
        m_sharedMenu = CMenu::CreateFromTable(AfxFindMenu(m_nIDResource));
    return m_sharedMenu;
}

QIcon CDocTemplate::GetIcon() const {
    return AfxFindIcon(m_nIDResource);
}

CDocument* CDocTemplate::FindOpenDocument(const QString& path) const {
    // Paths are compared in absolute form, so a relative path is resolved against the current
    // directory. Untitled documents have no path and are skipped.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (CDocument* d : m_docs)
        if (!d->GetPathName().isEmpty() && QFileInfo(d->GetPathName()).absoluteFilePath() == wanted)
            return d;
    return nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    // The factory may return null, and the template then records nothing.
    CDocument* doc = m_newDocument();
    if (doc)
        AddDocument(doc);
    return doc;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* document, CView* view) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // Without a main MDI frame nothing is created, so no view or frame is left behind.
    if (!main)
        return nullptr;
    if (!view)
        view = m_newView();
    CMDIChildWnd* frame = m_newFrame();
    // The view joins the document before the frame exists. InitialUpdateFrame later numbers the
    // titles from the document's view list.
    if (document)
        document->AddView(view);
    frame->Create(main, view, this);
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible) {
    frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* document) {
    QString name = GetDocString(docName);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    // For example, with docName "Doc" and a count of 0 the title is "Doc1". The count grows only
    // after a successful OnNewDocument, so a failed attempt reuses the number.
    document->SetTitle(name + QString::number(m_nUntitledCount + 1));
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // Keep the document alive while its first window is made and maybe discarded.
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    // The flag is restored so that closing the document's last window later deletes it as usual.
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // No frame means no view was attached, so the document is deleted here. Its destructor
        // takes it off m_docs.
        delete doc;
        return nullptr;
    }
    bool ok;
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
        if (ok)
            ++m_nUntitledCount;
    } else {
        // A successful open sets the path, the title taken from the file name, and by default the
        // recent-file entry.
        ok = doc->OnOpenDocument(path);
        if (ok)
            doc->SetPathName(path);
    }
    if (!ok) {
        // Destroying the only window of the document deletes the document too.
        frame->DestroyWindow();
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

bool CDocTemplate::SaveAllModified() {
    const std::vector<CDocument*> docs = m_docs;
    // The iteration runs over a copy because answering a prompt can change the list. The first
    // refusal (Cancel, or a save that fails) stops it, and later documents are not asked.
    for (CDocument* d : docs)
        if (!d->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments() {
    // Each pass must remove the front document. An auto-deleting document does this through its
    // destructor, and the check below handles the rest.
    while (!m_docs.empty()) {
        CDocument* doc = m_docs.front();
        doc->OnCloseDocument();
        // A document that does not delete itself still leaves the list.
        if (!m_docs.empty() && m_docs.front() == doc)
            RemoveDocument(doc);
    }
}

void CDocTemplate::AddDocument(CDocument* document) {
    // A document that already belongs to another template is moved over, so it is listed by only
    // one template.
    if (document->m_pDocTemplate && document->m_pDocTemplate != this)
        document->m_pDocTemplate->RemoveDocument(document);
    document->m_pDocTemplate = this;
    // Adding a document twice does not list it twice.
    if (std::find(m_docs.begin(), m_docs.end(), document) == m_docs.end())
        m_docs.push_back(document);
}

void CDocTemplate::RemoveDocument(CDocument* document) {
    // Every occurrence is erased and the back-pointer is cleared, so the document's destructor
    // does not remove it again.
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), document), m_docs.end());
    document->m_pDocTemplate = nullptr;
}
