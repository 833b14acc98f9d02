#ifndef QV_APP_CHILD_FRAME_H
#define QV_APP_CHILD_FRAME_H

#include <QMdiSubWindow>

class CFractalDoc;
class CMainFrame;

// The window of every document view inside the main window's workspace, script and image windows
// alike. Closing the last script window closes the whole document (its image window too, after
// the questions); an image window closes alone.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CMainFrame* main, CFractalDoc* doc, QWidget* view);
    ~CChildFrame() override;

    CFractalDoc* GetDocument() const { return m_doc; }
    QWidget* GetView() const { return m_bDestroying ? nullptr : widget(); }
    // Shows the window and makes it the active one.
    void ActivateFrame();
    // The document's title, numbered when the document has several windows.
    void OnUpdateFrameTitle();
    // The close box's work: asks the document, then closes this window or the whole document.
    void OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMainFrame* m_main;
    CFractalDoc* m_doc;
    bool m_bDestroying = false;
};

#endif
