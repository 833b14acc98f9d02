#ifndef QV_PLATFORM_FRAMEWORK_DOC_TEMPLATE_H
#define QV_PLATFORM_FRAMEWORK_DOC_TEMPLATE_H

#include "platform/framework/cmd_target.h"
#include "platform/framework/menu.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CView;

// Ties one document class to its child frame and view classes. The resource
// id names the document windows' menu, icon and the template string
// "\nDocName\nFileNewName\nFilter Name\n.ext\nType.Id\nType Name".
class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    template <class Doc, class Frame, class View> static CDocTemplate* Create(UINT resourceId) {
        return new CDocTemplate(
            resourceId, [] { return new Doc; }, [] { return new Frame; }, [] { return new View; });
    }

    UINT GetResourceId() const { return m_nIDResource; }
    QString GetDocString(DocStringIndex index) const;
    // The menu shown while one of this template's windows is active.
    CMenu GetSharedMenu();
    QIcon GetIcon() const;

    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    CDocument* FindOpenDocument(const QString& path) const;

    // A new document ("Fractal1", ...) when the path is empty, else the file;
    // null when it cannot be made or opened (its window is then discarded).
    virtual CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);
    CDocument* CreateNewDocument();
    // A child frame holding the view (a new one of the template's class when
    // none is given), attached to the document. The caller runs InitialUpdateFrame.
    CMDIChildWnd* CreateNewFrame(CDocument* document, CView* view = nullptr);
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible = true);
    void SetDefaultTitle(CDocument* document);

    bool SaveAllModified();
    void CloseAllDocuments();

    void AddDocument(CDocument* document);
    void RemoveDocument(CDocument* document);

private:
    UINT m_nIDResource;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    QStringList m_docStrings;
    CMenu m_sharedMenu;
    std::vector<CDocument*> m_docs;
    int m_nUntitledCount = 0;
};

#endif
