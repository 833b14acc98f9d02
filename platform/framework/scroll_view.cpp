/*
 * Places the two scroll bars by hand along the right and bottom edges. SetScrollSizes sets the
 * total, page and line sizes, and UpdateBars recomputes visibility, geometry, ranges and steps on
 * every size change. Any bar movement repaints the view. Painting clips to the area inside the
 * shown bars and moves the painter by the scroll position before OnDraw.
 */
#include "platform/framework/scroll_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CScrollView::CScrollView(QWidget* parent)
    : CView(parent), m_hBar(new QScrollBar(Qt::Horizontal, this)),
      m_vBar(new QScrollBar(Qt::Vertical, this)) {
    m_hBar->hide();
    m_vBar->hide();
    connect(m_hBar, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

void CScrollView::SetScrollSizes(QSize total, QSize page, QSize line) {
    // The total is kept at least 1x1.
    m_totalSize = total.expandedTo(QSize(1, 1));
    m_pageSize = page;
    m_lineSize = line;
    UpdateBars();
    update();
}

QPoint CScrollView::GetScrollPosition() const {
    // A hidden bar counts as 0, whatever value it still holds.
    return QPoint(!m_hBar->isHidden() ? m_hBar->value() : 0, !m_vBar->isHidden() ? m_vBar->value() : 0);
}

void CScrollView::ScrollToPosition(QPoint position) {
    // QScrollBar clamps each value into its current range.
    m_hBar->setValue(position.x());
    m_vBar->setValue(position.y());
}

QRect CScrollView::GetClientRect() const {
    return QRect(0, 0, width() - (!m_vBar->isHidden() ? m_vBar->sizeHint().width() : 0),
                 height() - (!m_hBar->isHidden() ? m_hBar->sizeHint().height() : 0));
}

void CScrollView::UpdateBars() {
    const int barWidth = m_vBar->sizeHint().width();
    const int barHeight = m_hBar->sizeHint().height();
    // A bar that appears takes room from the other direction, which may then need its bar too.
    bool needH = m_totalSize.width() > width();
    // Example with a 300x200 widget, 15-pixel bars and a 290x250 total. needH is first false;
    // needV becomes true because 250 > 200; then needH becomes true because 290 > 300-15.
    bool needV = m_totalSize.height() > height() - (needH ? barHeight : 0);
    needH = m_totalSize.width() > width() - (needV ? barWidth : 0);
    const int clientW = width() - (needV ? barWidth : 0);
    const int clientH = height() - (needH ? barHeight : 0);

    m_hBar->setVisible(needH);
    m_vBar->setVisible(needV);
    // Geometry is set even for hidden bars, so a bar is already in place when it later appears.
    m_hBar->setGeometry(0, clientH, clientW, barHeight);
    m_vBar->setGeometry(clientW, 0, barWidth, clientH);
    // The range is the excess of the total over the client area. Example: a 290 total with a 285
    // client gives 0..5.
    m_hBar->setRange(0, std::max(0, m_totalSize.width() - clientW));
    m_vBar->setRange(0, std::max(0, m_totalSize.height() - clientH));
    // Without a page size, a page is the client extent, and a line defaults to a tenth of the
    // page. Example: a 285 client gives a page of 285 and a line of 28.
    m_hBar->setPageStep(m_pageSize.width() > 0 ? m_pageSize.width() : std::max(1, clientW));
    m_vBar->setPageStep(m_pageSize.height() > 0 ? m_pageSize.height() : std::max(1, clientH));
    m_hBar->setSingleStep(m_lineSize.width() > 0 ? m_lineSize.width() : std::max(1, m_hBar->pageStep() / 10));
    m_vBar->setSingleStep(m_lineSize.height() > 0 ? m_lineSize.height()
                                                  : std::max(1, m_vBar->pageStep() / 10));
}

void CScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(GetClientRect());
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

void CScrollView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    UpdateBars();
}

void CScrollView::wheelEvent(QWheelEvent* event) {
    // Vertical wheel movement wins; the horizontal delta is used only when the vertical one is
    // zero.
    QScrollBar* bar = event->angleDelta().y() != 0 ? m_vBar : m_hBar;
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Each 120 units of delta scrolls three lines against the wheel direction. Example: +240 with
    // a line of 28 moves up 168. Integer division makes a delta under 120 move nothing.
    bar->setValue(bar->value() - delta / 120 * bar->singleStep() * 3);
    event->accept();
}
