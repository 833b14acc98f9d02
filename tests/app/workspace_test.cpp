/*
 * Tests the MDI workspace: scrolling an oversized window into view, Cascade sizing windows to
 * their views' size hints cut to the workspace, Arrange lining minimised windows up along the
 * bottom, and the image view's scroll bars and the corner between them. SizedView supplies a fixed
 * size hint; WindowAsking wraps one in a new child frame, activates it and lets events run.
 */
#include "tests/app/app_fixture.h"

#include "app/fractal_bitmap_view.h"

#include <QMdiArea>
#include <QScrollBar>

namespace {

// A view that asks for a size of its own, as an image view asks for its image's.
class SizedView : public QWidget {
public:
    explicit SizedView(QSize hint) : m_hint(hint) {}
    // The hint given at construction is the only size this view asks for.
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

class WorkspaceTest : public AppTest {
protected:
    // Another window in the workspace, holding a view of this size hint.
    CChildFrame* WindowAsking(QSize hint) {
        auto* child = new CChildFrame(frame, nullptr, new SizedView(hint));
        child->ActivateFrame();
        // Events run so the new frame is shown and laid out before its geometry is read.
        ProcessEvents();
        return child;
    }
    QMdiArea* Area() const { return frame->GetMDIClient(); }
    // The viewport size, which every window must fit after cascading.
    QSize Room() const { return Area()->viewport()->size(); }
};

} // namespace

TEST_F(WorkspaceTest, AWindowLargerThanTheWorkspaceCanBeScrolledIntoView) {
    CChildFrame* big = WindowAsking(QSize(320, 240));
    // At 2400 by 1800 the window is larger than the workspace, so both scroll bars show.
    big->setGeometry(0, 0, 2400, 1800);
    ProcessEvents();
    QScrollBar* across = Area()->horizontalScrollBar();
    QScrollBar* down = Area()->verticalScrollBar();
    ASSERT_TRUE(across->isVisible());
    ASSERT_TRUE(down->isVisible());
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    ProcessEvents();
    // Scrolled to both maxima, the window's right and bottom edges lie within the viewport.
    EXPECT_LE(big->geometry().right(), Room().width()) << "the right edge with the close box comes into view";
    EXPECT_LE(big->geometry().bottom(), Room().height());
}

TEST_F(WorkspaceTest, CascadeGivesEachWindowTheSizeItAsksForCutToTheWorkspace) {
    CChildFrame* small = WindowAsking(QSize(320, 240));
    // A hint of 3000 by 3000 exceeds the workspace, so Cascade cuts it to fit, yet it stays taller
    // than the small window's 240.
    CChildFrame* huge = WindowAsking(QSize(3000, 3000));
    frame->Run(CommandId::WindowCascade);
    ProcessEvents();
    // The small window's view gets exactly its hint, not a size shrunk to a title bar.
    EXPECT_EQ(small->widget()->size(), QSize(320, 240)) << "not shrunk to its title bar";
    EXPECT_NE(small->pos(), huge->pos());
    for (CChildFrame* w : {small, huge}) {
        EXPECT_GE(w->x(), 0);
        EXPECT_GE(w->y(), 0);
        EXPECT_LE(w->x() + w->width(), Room().width());
        EXPECT_LE(w->y() + w->height(), Room().height());
    }
    EXPECT_GT(huge->widget()->height(), 240);
}

TEST_F(WorkspaceTest, ArrangeIconsLinesTheMinimisedWindowsUpAlongTheBottom) {
    // Only the new windows: the start-up document's goes first.
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    CChildFrame* first = WindowAsking(QSize(200, 100));
    CChildFrame* open = WindowAsking(QSize(200, 100));
    CChildFrame* second = WindowAsking(QSize(200, 100));
    // This window stays open at a set rectangle, which Arrange must leave untouched.
    open->setGeometry(30, 40, 250, 150);
    for (CChildFrame* w : {first, second})
        w->showMinimized();
    ProcessEvents();
    // The minimised windows are moved out of line so Arrange has to place them.
    first->move(300, 10);
    second->move(5, 200);
    frame->Run(CommandId::WindowArrange);
    ProcessEvents();
    // First goes to the bottom left corner; second sits right beside it, at x equal to first's
    // width.
    EXPECT_EQ(first->pos(), QPoint(0, Room().height() - first->height()));
    EXPECT_EQ(second->pos(), QPoint(first->width(), Room().height() - second->height()));
    EXPECT_EQ(open->geometry(), QRect(30, 40, 250, 150)) << "windows that are not minimised stay";
}

TEST_F(WorkspaceTest, ImageViewShowsScrollBarsOnlyWhileTheImageDoesNotFit) {
    CFractalBitmapView view(nullptr);
    view.resize(300, 200);
    // A 1 by 1 size fits, so the client rectangle is the whole 300 by 200.
    view.SetScrollSizes(QSize(1, 1));
    EXPECT_EQ(view.GetClientRect(), QRect(0, 0, 300, 200)) << "the measure without bars";

    // 600 wide exceeds 300, so a horizontal bar appears; 100 high still fits, so there is no
    // vertical bar and the width stays 300.
    view.SetScrollSizes(QSize(600, 100));
    const QRect client = view.GetClientRect();
    EXPECT_EQ(client.width(), 300);
    EXPECT_LT(client.height(), 200) << "a horizontal bar takes room at the bottom";

    view.ScrollToPosition(QPoint(1000, 50));
    // x is clamped to 600 - 300 = 300; y stays 0 because the height fits.
    EXPECT_EQ(view.GetScrollPosition(), QPoint(300, 0)) << "clamped to the total size; no vertical scrolling";

    // Shrinking the total size back resets the position to the origin and hides the bars.
    view.SetScrollSizes(QSize(1, 1));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(view.GetClientRect(), QRect(0, 0, 300, 200));

    // Fits in height until the horizontal bar takes its room.
    view.SetScrollSizes(QSize(400, 195));
    // 400 wide needs a horizontal bar, which leaves less than 195 in height, so a vertical bar
    // appears too and both measures shrink.
    EXPECT_LT(view.GetClientRect().width(), 300);
    EXPECT_LT(view.GetClientRect().height(), 200);
}

TEST_F(WorkspaceTest, ImageViewPaintsTheCornerBetweenItsScrollBars) {
    CFractalBitmapView view(nullptr);
    view.resize(300, 200);
    // Both bars show, so the square right of and below the client rectangle is the corner between
    // them.
    view.SetScrollSizes(QSize(600, 400));
    const QRect client = view.GetClientRect();
    ASSERT_LT(client.width(), 300);
    ASSERT_LT(client.height(), 200);
    const QImage shot = view.grab().toImage();
    // Every pixel of that corner must match the palette's Window colour.
    const QRgb window = view.palette().color(QPalette::Window).rgb();
    for (int y = client.height(); y < 200; ++y)
        for (int x = client.width(); x < 300; ++x)
            ASSERT_EQ(shot.pixel(x, y), window) << "at " << x << ", " << y;
}
