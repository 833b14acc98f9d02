/*
 * Shows a document's fractal image in a scrollable widget, and turns mouse input into selection
 * and window-drag actions. The view manages its own two scroll bars. SetScrollSizes records the
 * scrollable size, UpdateBars picks which bars are needed and their ranges, and paintEvent clips
 * to the client area and shifts the painter by the scroll position before OnDraw has the document
 * draw. Qt mouse events become MK_ flag words for the On handlers, which work in image coordinates
 * (client point plus scroll position). FitFrameToImage resizes the child frame so the view matches
 * a given image size, unless the frame is maximized.
 */
#include "app/fractal_bitmap_view.h"

#include "app/child_frame.h"
#include "app/fractal_app.h"
#include "app/fractal_doc.h"
#include "app/main_frame.h"
#include "engine/build_context.h"
#include "platform/scintilla/scintilla_view.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The window's size until it has an image to show.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

// Reports the buttons held during the event, not the one that changed. A left release therefore
// carries no MK_LBUTTON, and a left press with Ctrl gives MK_LBUTTON | MK_CONTROL.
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

// Both bars are children of the view and stay hidden until UpdateBars needs them. Any change of
// their value repaints the view.
CFractalBitmapView::CFractalBitmapView(CFractalDoc* doc)
    : m_doc(doc), m_hBar(new QScrollBar(Qt::Horizontal, this)), m_vBar(new QScrollBar(Qt::Vertical, this)) {
    setMouseTracking(true);
    // The image is drawn over the whole area; nothing needs erasing first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hBar->hide();
    m_vBar->hide();
    connect(m_hBar, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

// Clears the document's pointer only if it still points to this view, so another view registered
// since then is left alone.
CFractalBitmapView::~CFractalBitmapView() {
    if (m_doc && m_doc->bitmapView == this)
        m_doc->bitmapView = nullptr;
}

CChildFrame* CFractalBitmapView::GetParentChildFrame() const {
    return qobject_cast<CChildFrame*>(parentWidget());
}

// The size is clamped to at least 1x1.
void CFractalBitmapView::SetScrollSizes(QSize total) {
    m_totalSize = total.expandedTo(QSize(1, 1));
    UpdateBars();
    update();
}

// A hidden bar counts as 0, so a value left on it does not shift the drawing.
QPoint CFractalBitmapView::GetScrollPosition() const {
    return QPoint(!m_hBar->isHidden() ? m_hBar->value() : 0, !m_vBar->isHidden() ? m_vBar->value() : 0);
}

void CFractalBitmapView::ScrollToPosition(QPoint position) {
    m_hBar->setValue(position.x());
    m_vBar->setValue(position.y());
}

QRect CFractalBitmapView::GetClientRect() const {
    return QRect(0, 0, width() - (!m_vBar->isHidden() ? m_vBar->sizeHint().width() : 0),
                 height() - (!m_hBar->isHidden() ? m_hBar->sizeHint().height() : 0));
}

// Example: a view of 400x300, bars 16 wide and an image of 390x310. The first horizontal test
// fails (390 ≤ 400), the vertical one passes (310 > 300), and then the horizontal one passes (390
// > 384). Both bars show: the horizontal range is 0..6 and the vertical range is 0..26 (310 -
// 284). A single step is a tenth of a page.
void CFractalBitmapView::UpdateBars() {
    const int barWidth = m_vBar->sizeHint().width();
    const int barHeight = m_hBar->sizeHint().height();
    // A bar that appears takes room from the other direction, which may then need its bar too.
    bool needH = m_totalSize.width() > width();
    const bool needV = m_totalSize.height() > height() - (needH ? barHeight : 0);
    needH = m_totalSize.width() > width() - (needV ? barWidth : 0);
    const int clientW = width() - (needV ? barWidth : 0);
    const int clientH = height() - (needH ? barHeight : 0);
    m_hBar->setVisible(needH);
    m_vBar->setVisible(needV);
    m_hBar->setGeometry(0, clientH, clientW, barHeight);
    m_vBar->setGeometry(clientW, 0, barWidth, clientH);
    m_hBar->setRange(0, std::max(0, m_totalSize.width() - clientW));
    m_vBar->setRange(0, std::max(0, m_totalSize.height() - clientH));
    m_hBar->setPageStep(std::max(1, clientW));
    m_vBar->setPageStep(std::max(1, clientH));
    m_hBar->setSingleStep(std::max(1, m_hBar->pageStep() / 10));
    m_vBar->setSingleStep(std::max(1, m_vBar->pageStep() / 10));
}

void CFractalBitmapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = GetClientRect();
    // The square between two scroll bars belongs to neither, and nothing is erased beneath them.
    if (!m_hBar->isHidden() && !m_vBar->isHidden())
        painter.fillRect(QRect(client.bottomRight() + QPoint(1, 1), rect().bottomRight()),
                         palette().window());
    // The clip keeps drawing out of the bars. The translation lets OnDraw work in image
    // coordinates.
    painter.setClipRect(client);
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

// Vertical motion is preferred. Each 120-unit notch moves three single steps, and any remainder
// below 120 is dropped by the integer division. For example, a delta of 240 with a single step of
// 28 scrolls up by 168.
void CFractalBitmapView::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = event->angleDelta().y() != 0 ? m_vBar : m_hBar;
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    bar->setValue(bar->value() - delta / 120 * bar->singleStep() * 3);
    event->accept();
}

// Draws what the screen shows, with no scroll offset.
void CFractalBitmapView::PrintPage(QPainter& painter) {
    OnDraw(painter);
}

// An installed dialog handler takes the place of the Qt dialog; it gets false here and true for
// preview. The Qt dialog is limited to page 1. A cancel, or a printer that cannot begin, prints
// nothing.
void CFractalBitmapView::OnFilePrint() {
    QPrinter* printer = TheApp() ? TheApp()->GetPrinter() : nullptr;
    if (!printer)
        return;
    if (const PrintDialogHandler handler = GetPrintDialogHandler()) {
        if (!handler(*printer, false))
            return;
    } else {
        QPrintDialog dialog(printer, this);
        dialog.setMinMax(1, 1);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    QPainter painter;
    if (!painter.begin(printer))
        return;
    PrintPage(painter);
    painter.end();
}

// With a handler, one accepted answer prints straight to the printer. Otherwise the preview dialog
// calls print each time it needs its pages drawn.
void CFractalBitmapView::OnFilePrintPreview() {
    QPrinter* printer = TheApp() ? TheApp()->GetPrinter() : nullptr;
    if (!printer)
        return;
    const auto print = [this](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target))
            return;
        PrintPage(painter);
        painter.end();
    };
    if (const PrintDialogHandler handler = GetPrintDialogHandler()) {
        if (handler(*printer, true))
            print(printer);
        return;
    }
    QPrintPreviewDialog preview(printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, print);
    preview.exec();
}

// Before any image exists, the scroll area is 1x1 and the frame is fitted to the 320x240 default.
void CFractalBitmapView::OnInitialUpdate() {
    OnUpdate();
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

// Activation makes this view the document's bitmap view and the document the active one. The
// progress timer restarts if a build is running.
void CFractalBitmapView::OnActivated() {
    if (CFractalDoc* doc = GetFractalDoc()) {
        doc->bitmapView = this;
        g_pActiveDoc = doc;
        if (doc->IsBuilding())
            doc->StartProgressTimer();
    }
}

// The ready flag is used up: the buffer is refreshed once, then the flag is cleared. repaint draws
// at once instead of queueing the paint.
void CFractalBitmapView::OnUpdate() {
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
    if (!(painter.device() && painter.device()->devType() == QInternal::Printer)) {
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

// Screen coordinates, so drag distances are not changed when the frame moves under the cursor.
QPoint CFractalBitmapView::FramePoint(QPoint client) const {
    return mapToGlobal(client);
}

// A Ctrl-click starts no selection and only begins a window drag.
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

// Point information is shown only while the left button is up. When selection is allowed and Ctrl
// is not held, the move feeds the selection and never drags the window. Otherwise, a move with the
// left button or Ctrl held shifts the frame by the screen distance moved since the last event.
void CFractalBitmapView::OnMouseMove(int flags, QPoint point) {
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    const QPoint image = point + GetScrollPosition();
    if (!(flags & MK_LBUTTON)) {
        const QString info = doc->GetPointInfo(image.x(), image.y());
        if (!info.isEmpty())
            if (CMainFrame* main = TheMainFrame())
                main->SetMessageText(info);
    }
    if (doc->context->selectionAllowed && !(flags & MK_CONTROL)) {
        doc->OnSelectionDrag(image, flags);
        return;
    }
    const QPoint screen = FramePoint(point);
    if (draggingWindow && (flags & (MK_LBUTTON | MK_CONTROL)))
        if (CChildFrame* frame = GetParentChildFrame())
            frame->move(frame->pos() + (screen - lastMousePoint));
    draggingWindow = (flags & MK_LBUTTON) != 0;
    lastMousePoint = screen;
}

// Acts only after leaving the maximized state that FitFrameToImage recorded in wasZoomed. It
// refits once, queued so that it runs after the current resize has finished.
void CFractalBitmapView::OnSize() {
    CChildFrame* frame = GetParentChildFrame();
    if (!frame || frame->isMinimized() || frame->isMaximized() || !wasZoomed)
        return;
    wasZoomed = false;
    if (CFractalDoc* doc = GetFractalDoc(); doc && doc->imageShown)
        QMetaObject::invokeMethod(this, &CFractalBitmapView::OnFitToImage, Qt::QueuedConnection);
}

void CFractalBitmapView::OnFitToImage() {
    if (CFractalDoc* doc = GetFractalDoc())
        FitFrameToImage(doc->displayWidth, doc->displayHeight);
}

// SizeUseWindow keeps the frame as it is. Every other size fits the frame to the newly requested
// width and height.
void CFractalBitmapView::OnImageSize(CommandId id) {
    CFractalDoc* doc = GetFractalDoc();
    if (!doc)
        return;
    doc->OnImageSize(id);
    if (id != CommandId::SizeUseWindow)
        FitFrameToImage(doc->context->requestedWidth, doc->context->requestedHeight);
}

void CFractalBitmapView::GetClientSize(int& width, int& height) {
    // The scroll bars lie inside the view: without them the client area is the whole view.
    width = this->width();
    height = this->height();
}

// The frame grows by the same amount the view is short, so the view ends up at width x height.
// Example: a view of 300x200 with a target of 640x480 makes the frame 340 wider and 280 taller. A
// maximized frame is only marked in wasZoomed and is left unresized.
void CFractalBitmapView::FitFrameToImage(int width, int height) {
    CFractalDoc* doc = GetFractalDoc();
    CChildFrame* frame = GetParentChildFrame();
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
    QWidget::mousePressEvent(event);
}

void CFractalBitmapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(FlagsOf(event), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CFractalBitmapView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    OnMouseMove(FlagsOf(event), event->position().toPoint());
}

// The bars are recomputed for the new size before OnSize may queue a refit.
void CFractalBitmapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateBars();
    OnSize();
}
