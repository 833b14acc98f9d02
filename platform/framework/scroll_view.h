#ifndef QV_PLATFORM_FRAMEWORK_SCROLL_VIEW_H
#define QV_PLATFORM_FRAMEWORK_SCROLL_VIEW_H

#include "platform/framework/view.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollBar;

// A view larger than its window: scroll bars appear only while the total size
// does not fit, and OnDraw paints in document coordinates (the painter is
// moved by the scroll position). Mouse positions are client points; add
// GetScrollPosition() to get document points.
class CScrollView : public CView {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* parent = nullptr);

    // Pixel mapping; page and line steps of 0 take a tenth of the total and
    // of the page (the framework's defaults).
    void SetScrollSizes(QSize total, QSize page = QSize(), QSize line = QSize());
    QSize GetTotalSize() const { return m_totalSize; }
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint position);
    // The area inside the scroll bars that are shown.
    QRect GetClientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateBars();

    QScrollBar* m_hBar;
    QScrollBar* m_vBar;
    QSize m_totalSize{1, 1};
    QSize m_pageSize;
    QSize m_lineSize;
};

#endif
