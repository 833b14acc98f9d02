#ifndef QV_APP_FRACTAL_BITMAP_VIEW_H
#define QV_APP_FRACTAL_BITMAP_VIEW_H

#include "platform/framework/scroll_view.h"

#include <QPoint>
#include <cstdint>

class CFractalDoc;

// Key and button flags of the mouse handlers.
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_CONTROL = 0x0008;

// The image of a document's last build in a window of its own: it scrolls, fits its frame to the
// image, prints, lets the user mark the rectangle that the next build zooms into, shows the scene
// point under the mouse on the status bar, and drags its whole window with the mouse where no
// selection can be made (or with Ctrl held).
class CFractalBitmapView : public CScrollView {
    Q_OBJECT
public:
    CFractalBitmapView();
    ~CFractalBitmapView() override;

    CFractalDoc* GetFractalDoc() const;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, CView* activateView, CView* deactivateView) override;
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    void OnDraw(QPainter& painter) override;
    bool OnPreparePrinting(CPrintInfo* info) override;

    // Mouse handlers with key and button flags (MK_*) and client points.
    void OnLButtonDown(int flags, QPoint point);
    void OnLButtonUp(int flags, QPoint point);
    void OnRButtonDown(int flags, QPoint point);
    void OnMouseMove(int flags, QPoint point);
    void OnSize();

    void OnFitToImage();
    void OnImageSize(UINT id);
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The point in the coordinates that the frame's moves use.
    QPoint FramePoint(QPoint client) const;
};

#endif
