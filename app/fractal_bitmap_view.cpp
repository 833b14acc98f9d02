#include "app/fractal_bitmap_view.h"

#include "app/fractal_doc.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/print_info.h"
#include "platform/framework/win_app.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The window's size until it has an image to show.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

int FlagsOf(const QMouseEvent* event) {
    int flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

CFractalBitmapView::CFractalBitmapView() {
    setMouseTracking(true);
    // The image is drawn over the whole area; nothing needs erasing first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MapCommand(FIT_TO_IMAGE, &CFractalBitmapView::OnFitToImage);
    MapCommandRange(ID_SIZE_FIRST, ID_SIZE_USE_WINDOW, &CFractalBitmapView::OnImageSize);
}

CFractalBitmapView::~CFractalBitmapView() {
    if (CFractalDoc* doc = GetFractalDoc(); doc && doc->bitmapView == this)
        doc->bitmapView = nullptr;
}

CFractalDoc* CFractalBitmapView::GetFractalDoc() const {
    return dynamic_cast<CFractalDoc*>(GetDocument());
}

void CFractalBitmapView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    doc->bitmapView = this;
    if (doc->imageShown) {
        FitFrameToImage(doc->displayWidth, doc->displayHeight);
    } else {
        SetScrollSizes(QSize(1, 1));
        FitFrameToImage(kDefaultWidth, kDefaultHeight);
    }
}

void CFractalBitmapView::OnActivateView(bool activate, CView* activateView, CView* deactivateView) {
    if (activate) {
        if (CFractalDoc* doc = GetFractalDoc()) {
            doc->bitmapView = this;
            g_pActiveDoc = doc;
            if (doc->IsBuilding())
                doc->StartProgressTimer();
        }
        if (CMDIFrameWnd* main = AfxGetMainWnd())
            main->UpdateCommandUI();
    }
    CScrollView::OnActivateView(activate, activateView, deactivateView);
}

void CFractalBitmapView::OnUpdate(CView*, LPARAM, void*) {
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    if (doc->context->imageReady) {
        doc->UpdateImageBuffer();
        doc->context->imageReady = false;
    }
    if (doc->imageShown)
        SetScrollSizes(QSize(doc->displayWidth, doc->displayHeight));
    repaint();
}

void CFractalBitmapView::OnDraw(QPainter& painter) {
    CFractalDoc* doc = GetFractalDoc();
    const QRect window(GetScrollPosition(), size());
    if (!doc || !doc->DrawImage(painter)) {
        painter.fillRect(window, Qt::white);
        return;
    }
    if (!IsPrinting(painter)) {
        // Only the area beside and below the image is painted white; the image is never erased.
        const int right = doc->displayWidth;
        const int bottom = doc->displayHeight;
        if (window.right() >= right)
            painter.fillRect(QRect(QPoint(right, window.top()), window.bottomRight()), Qt::white);
        if (window.bottom() >= bottom)
            painter.fillRect(QRect(QPoint(window.left(), bottom),
                                   QPoint(std::min(window.right(), right - 1), window.bottom())),
                             Qt::white);
    }
    if (doc->context->selectionVisible)
        doc->DrawSelection(&painter);
}

bool CFractalBitmapView::OnPreparePrinting(CPrintInfo* info) {
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

QPoint CFractalBitmapView::FramePoint(QPoint client) const {
    return mapToGlobal(client);
}

void CFractalBitmapView::OnLButtonDown(int flags, QPoint point) {
    CFractalDoc* doc = GetFractalDoc();
    if (doc && !(flags & MK_CONTROL))
        doc->OnSelectionStart(point + GetScrollPosition(), MK_LBUTTON);
    draggingWindow = (flags & MK_LBUTTON) != 0;
    lastMousePoint = FramePoint(point);
}

void CFractalBitmapView::OnLButtonUp(int, QPoint) {
    draggingWindow = false;
    if (CFractalDoc* doc = GetFractalDoc())
        doc->OnSelectionEnd();
}

void CFractalBitmapView::OnRButtonDown(int, QPoint point) {
    if (CFractalDoc* doc = GetFractalDoc())
        doc->OnSelectionStart(point + GetScrollPosition(), MK_RBUTTON);
}

void CFractalBitmapView::OnMouseMove(int flags, QPoint point) {
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    const QPoint image = point + GetScrollPosition();
    if (!(flags & MK_LBUTTON)) {
        const QString info = doc->GetPointInfo(image.x(), image.y());
        if (!info.isEmpty())
            if (CMDIFrameWnd* main = AfxGetMainWnd())
                main->SetMessageText(info);
    }
    if (doc->context->selectionAllowed && !(flags & MK_CONTROL)) {
        doc->OnSelectionDrag(image, flags);
        return;
    }
    const QPoint screen = FramePoint(point);
    if (draggingWindow && (flags & (MK_LBUTTON | MK_CONTROL)))
        if (CMDIChildWnd* frame = GetParentChildFrame())
            frame->move(frame->pos() + (screen - lastMousePoint));
    draggingWindow = (flags & MK_LBUTTON) != 0;
    lastMousePoint = screen;
}

void CFractalBitmapView::OnSize() {
    CMDIChildWnd* frame = GetParentChildFrame();
    if (!frame || frame->isMinimized() || frame->isMaximized() || !wasZoomed)
        return;
    wasZoomed = false;
    if (CFractalDoc* doc = GetFractalDoc(); doc && doc->imageShown)
        PostMessage(WM_COMMAND, FIT_TO_IMAGE);
}

void CFractalBitmapView::OnFitToImage() {
    if (CFractalDoc* doc = GetFractalDoc())
        FitFrameToImage(doc->displayWidth, doc->displayHeight);
}

void CFractalBitmapView::OnImageSize(UINT id) {
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    doc->OnImageSize(id);
    if (id != ID_SIZE_USE_WINDOW)
        FitFrameToImage(doc->context->requestedWidth, doc->context->requestedHeight);
}

void CFractalBitmapView::GetClientSize(int& width, int& height) {
    // The scroll bars lie inside the view: without them the client area is the whole view.
    width = this->width();
    height = this->height();
}

void CFractalBitmapView::FitFrameToImage(int width, int height) {
    CFractalDoc* doc = GetFractalDoc();
    CMDIChildWnd* frame = GetParentChildFrame();
    // The frame takes its place in the MDI area when first shown; measure after that, and after
    // the view's size followed the frame's last move.
    if (frame && !frame->isVisible())
        frame->show();
    if (frame && frame->layout())
        frame->layout()->activate();
    const int dw = width - this->width();
    const int dh = height - this->height();
    if (doc && doc->imageShown)
        SetScrollSizes(QSize(doc->displayWidth, doc->displayHeight));
    else
        SetScrollSizes(QSize(width, height));
    wasZoomed = frame && frame->isMaximized();
    if (!frame || wasZoomed)
        return;
    frame->resize(frame->width() + dw, frame->height() + dh);
}

QSize CFractalBitmapView::sizeHint() const {
    CFractalDoc* doc = GetFractalDoc();
    if (doc && doc->imageShown)
        return QSize(doc->displayWidth, doc->displayHeight);
    return QSize(kDefaultWidth, kDefaultHeight);
}

void CFractalBitmapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(FlagsOf(event), event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(FlagsOf(event), event->position().toPoint());
    CScrollView::mousePressEvent(event);
}

void CFractalBitmapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(FlagsOf(event), event->position().toPoint());
    CScrollView::mouseReleaseEvent(event);
}

void CFractalBitmapView::mouseMoveEvent(QMouseEvent* event) {
    CScrollView::mouseMoveEvent(event);
    OnMouseMove(FlagsOf(event), event->position().toPoint());
}

void CFractalBitmapView::resizeEvent(QResizeEvent* event) {
    CScrollView::resizeEvent(event);
    OnSize();
}
