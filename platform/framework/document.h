#ifndef QV_PLATFORM_FRAMEWORK_DOCUMENT_H
#define QV_PLATFORM_FRAMEWORK_DOCUMENT_H

#include "platform/framework/cmd_target.h"

#include <QString>
#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

// A document: title, path, modified flag and the views that show it. Commands
// reach it after its active view. It is deleted by OnCloseDocument, and when
// its last view goes away.
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path and, from its file name, the title; adds it to the recent files when asked.
    virtual void SetPathName(const QString& path, bool addToRecent = true);
    // Forgets the path (the title stays).
    void ClearPathName() { m_strPathName.clear(); }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    const std::vector<CView*>& GetViews() const { return m_views; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Closes every frame of the document, empties it and deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asked before a frame closes: the last frame of a document asks to save.
    virtual bool CanCloseFrame(CFrameWnd* frame);
    // Asks "Save changes to ...?" when modified: Yes saves, No goes on, Cancel stops.
    virtual bool SaveModified();

    // Saves to the path, or asks for one (Save As) when there is none; true when saved.
    bool DoFileSave();
    bool DoSave(const QString& path, bool replace = true);

    virtual void OnFileSave();
    virtual void OnFileSaveAs();
    virtual void OnFileClose();

    bool m_bAutoDelete = true;

    // Frame titles follow the document's title and number its windows when it has several.
    void UpdateFrameCounts();

protected:

    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;

private:
    friend class CDocTemplate;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    bool m_bClosing = false;
};

#endif
