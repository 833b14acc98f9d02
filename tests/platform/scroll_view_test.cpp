/*
 * Checks when CScrollView shows scroll bars on a 300 by 200 view, how the bars shrink the client
 * area and how the scroll position is clamped.
 */
#include "tests/platform/framework_fixture.h"

#include "platform/framework/scroll_view.h"

using ScrollViewTest = FrameworkTest;

TEST_F(ScrollViewTest, BarsAppearOnlyWhileTheImageDoesNotFit) {
    CScrollView view;
    view.resize(300, 200);
    view.SetScrollSizes(QSize(1, 1));
    EXPECT_EQ(view.GetClientRect(), QRect(0, 0, 300, 200)) << "the measure without bars";

    view.SetScrollSizes(QSize(600, 100));
    const QRect client = view.GetClientRect();
    EXPECT_EQ(client.width(), 300);
    EXPECT_LT(client.height(), 200) << "a horizontal bar takes room at the bottom";

    view.ScrollToPosition(QPoint(1000, 50));
    // The largest x is 600 - 300 = 300. The content is 100 high and fits, so y stays 0.
    EXPECT_EQ(view.GetScrollPosition(), QPoint(300, 0)) << "clamped to the total size; no vertical scrolling";

    view.SetScrollSizes(QSize(1, 1));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(view.GetClientRect(), QRect(0, 0, 300, 200));
}

TEST_F(ScrollViewTest, BarThatAppearsCanBringTheOtherOne) {
    CScrollView view;
    view.resize(300, 200);
    // Fits in height until the horizontal bar takes its room.
    view.SetScrollSizes(QSize(400, 195));
    // Both sides shrink: the vertical bar is needed only because the horizontal one took the
    // height below 195.
    EXPECT_LT(view.GetClientRect().width(), 300);
    EXPECT_LT(view.GetClientRect().height(), 200);
}
