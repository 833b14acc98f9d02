/*
 * Checks how the MDI workspace treats child windows that do not fit it: scrolling an oversized
 * window into view, cascading windows to the size their views ask for but no larger than the
 * viewport, and lining minimised windows up along the bottom. Each window comes from WindowAsking,
 * which puts a SizedView with a fixed size hint into a new frame on a new document. Every geometry
 * check comes after a ProcessEvents, so queued layout has already been applied.
 */
#include "tests/platform/framework_fixture.h"

#include <QMdiArea>
#include <QScrollBar>

namespace {

// A view that asks for a size of its own, as an image view asks for its image's.
class SizedView : public TestView {
public:
    explicit SizedView(QSize hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

class WorkspaceTest : public FrameworkTest {
protected:
    // A second window on a new document, holding a view of this size hint.
    CMDIChildWnd* WindowAsking(QSize hint) {
        CDocument* doc = NewDocument();
        CMDIChildWnd* child = docTemplate->CreateNewFrame(doc, new SizedView(hint));
        docTemplate->InitialUpdateFrame(child, doc);
        // Lets the frame's queued layout run, so the caller sees the child's settled geometry.
        ProcessEvents();
        return child;
    }
    QMdiArea* Area() const { return frame->GetMDIClient(); }
    // The viewport's size is the room that child windows are measured against, not the area's
    // outer size with its scroll bars.
    QSize Room() const { return Area()->viewport()->size(); }
};

} // namespace

TEST_F(WorkspaceTest, AWindowLargerThanTheWorkspaceCanBeScrolledIntoView) {
    CMDIChildWnd* big = WindowAsking(QSize(320, 240));
    big->setGeometry(0, 0, 2400, 1800);
    ProcessEvents();
    QScrollBar* across = Area()->horizontalScrollBar();
    QScrollBar* down = Area()->verticalScrollBar();
    ASSERT_TRUE(across->isVisible());
    ASSERT_TRUE(down->isVisible());
    // Scrolling both bars to their maximum has to shift the 2400 x 1800 window up and left until
    // its far corner reaches the viewport's edge.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    ProcessEvents();
    EXPECT_LE(big->geometry().right(), Room().width()) << "the right edge with the close box comes into view";
    EXPECT_LE(big->geometry().bottom(), Room().height());
}

TEST_F(WorkspaceTest, CascadeGivesEachWindowTheSizeItAsksForCutToTheWorkspace) {
    CMDIChildWnd* small = WindowAsking(QSize(320, 240));
    CMDIChildWnd* huge = WindowAsking(QSize(3000, 3000));
    frame->OnCommand(ID_WINDOW_CASCADE);
    ProcessEvents();
    // The inner widget, not the frame with its title bar, must keep the 320 x 240 its view asked
    // for.
    EXPECT_EQ(small->widget()->size(), QSize(320, 240)) << "not shrunk to its title bar";
    EXPECT_NE(small->pos(), huge->pos());
    for (CMDIChildWnd* w : {small, huge}) {
        EXPECT_GE(w->x(), 0);
        EXPECT_GE(w->y(), 0);
        EXPECT_LE(w->x() + w->width(), Room().width());
        EXPECT_LE(w->y() + w->height(), Room().height());
    }
    // The 3000 x 3000 window is cut to the viewport but still keeps more height than the small
    // one's 240.
    EXPECT_GT(huge->widget()->height(), 240);
}

TEST_F(WorkspaceTest, ArrangeIconsLinesTheMinimisedWindowsUpAlongTheBottom) {
    CMDIChildWnd* first = WindowAsking(QSize(200, 100));
    CMDIChildWnd* open = WindowAsking(QSize(200, 100));
    CMDIChildWnd* second = WindowAsking(QSize(200, 100));
    open->setGeometry(30, 40, 250, 150);
    for (CMDIChildWnd* w : {first, second})
        w->showMinimized();
    ProcessEvents();
    // The icons are scattered so that second sits to the left of first. The expected row still
    // puts first at x 0 and second right after it, so the order does not come from where the icons
    // were left.
    first->move(300, 10);
    second->move(5, 200);
    frame->OnCommand(ID_WINDOW_ARRANGE);
    ProcessEvents();
    EXPECT_EQ(first->pos(), QPoint(0, Room().height() - first->height()));
    EXPECT_EQ(second->pos(), QPoint(first->width(), Room().height() - second->height()));
    EXPECT_EQ(open->geometry(), QRect(30, 40, 250, 150)) << "windows that are not minimised stay";
}
