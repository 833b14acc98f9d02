#ifndef QV_APP_FRACTAL_BITMAP_VIEW_H
#define QV_APP_FRACTAL_BITMAP_VIEW_H

#include "app/commands.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

class CChildFrame;
class QPainter;
class QScrollBar;
class CFractalDoc;

// Key and button flags of the mouse handlers.
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_CONTROL = 0x0008;

// The image of a document's last build in a window of its own: it scrolls, fits its frame to the
// image, prints, lets the user mark the rectangle that the next build zooms into, shows the scene
// point under the mouse on the status bar, and drags its whole window with the mouse where no
// selection can be made (or with Ctrl held).
class CFractalBitmapView : public QWidget {
    Q_OBJECT
public:
    explicit CFractalBitmapView(CFractalDoc* doc);
    ~CFractalBitmapView() override;

    CFractalDoc* GetFractalDoc() const { return m_doc; }
    CChildFrame* GetParentChildFrame() const;

    void OnInitialUpdate();
    // The view's window became the active one: its document is the active one.
    void OnActivated();
    // The document has a new image.
    void OnUpdate();
    // Paints in image coordinates: the painter is moved by the scroll position.
    void OnDraw(QPainter& painter);
    // The image on one page, 1024 image pixels across the page's width.
    void OnFilePrint();
    void OnFilePrintPreview();

    // Scrolling: bars appear only while the image does not fit.
    void SetScrollSizes(QSize total);
    QSize GetTotalSize() const { return m_totalSize; }
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint position);
    // The area inside the scroll bars that are shown.
    QRect GetClientRect() const;

    // Mouse handlers with key and button flags (MK_*) and client points.
    void OnLButtonDown(int flags, QPoint point);
    void OnLButtonUp(int flags, QPoint point);
    void OnRButtonDown(int flags, QPoint point);
    void OnMouseMove(int flags, QPoint point);
    void OnSize();

    void OnFitToImage();
    void OnImageSize(CommandId id);
    // The client size without scroll bars (they lie inside the view).
    void GetClientSize(int& width, int& height);
    // Scroll sizes and the frame's size so that the client area is width x height (a maximised
    // frame keeps its size).
    void FitFrameToImage(int width, int height);
    // The size the frame fits to: the image shown, else 320 x 240. Window > Cascade sizes by it.
    QSize sizeHint() const override;

    bool draggingWindow = false;
    QPoint lastMousePoint;
    bool wasZoomed = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The point in the coordinates that the frame's moves use.
    QPoint FramePoint(QPoint client) const;
    void UpdateBars();
    void PrintPage(QPainter& painter);

    CFractalDoc* m_doc;
    QScrollBar* m_hBar;
    QScrollBar* m_vBar;
    QSize m_totalSize{1, 1};
};

#endif
