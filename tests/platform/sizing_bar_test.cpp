/*
 * Checks CSizingControlBar. A bar created with id 123 is found by the frame and docks at the
 * bottom as horizontal. It saves its sizes under a profile section named from the state name and
 * the id, and reloads them raised to its minimum size. The second test checks that the client area
 * holds the bar's own widgets.
 */
#include "tests/platform/framework_fixture.h"

#include "platform/sizingbar/sizing_control_bar.h"

#include <QVBoxLayout>

using SizingBarTest = FrameworkTest;

TEST_F(SizingBarTest, SizesSurviveARestartAndAreRaisedToTheMinimum) {
    auto* bar = new CSizingControlBar;
    ASSERT_TRUE(bar->Create("Log", frame, QSize(160, 80), true, 123));
    bar->EnableDocking(Qt::AllDockWidgetAreas);
    frame->DockControlBar(bar, Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame->GetControlBar(123), bar);
    EXPECT_TRUE(bar->IsHorzDocked());
    EXPECT_EQ(bar->GetHorzSize(), QSize(160, 80));
    bar->SaveState("BarState");
    // Overwrites two saved values: a vertical width of 5, below the minimum, and a floating height
    // of 300.
    app->WriteProfileInt("BarState-SCBar-123", "sizeVertCX", 5);
    app->WriteProfileInt("BarState-SCBar-123", "sizeFloatCY", 300);

    auto* again = new CSizingControlBar;
    ASSERT_TRUE(again->Create("Log", frame, QSize(100, 100), true, 123));
    again->LoadState("BarState");
    EXPECT_EQ(again->GetHorzSize(), QSize(160, 80));
    // The saved width of 5 is raised to the minimum width, while the height keeps the saved 80.
    EXPECT_EQ(again->GetVertSize(), QSize(again->GetMinSize().width(), 80));
    EXPECT_EQ(again->GetFloatSize(), QSize(160, 300));
}

TEST_F(SizingBarTest, ClientAreaHoldsTheBarsControls) {
    struct LogBar : CSizingControlBar {
        // Called from Create; its widgets go into the client area's layout.
        int OnCreate() override {
            auto* layout = new QVBoxLayout(GetClientArea());
            edit = new QWidget;
            layout->addWidget(edit);
            return 0;
        }
        QWidget* edit = nullptr;
    };
    auto* bar = new LogBar;
    ASSERT_TRUE(bar->Create("Log", frame, QSize(160, 80), true, 123));
    EXPECT_TRUE(bar->GetClientArea()->isAncestorOf(bar->edit));
    frame->OnCommand(ID_VIEW_TOOLBAR); // other bars are unaffected
    EXPECT_FALSE(bar->isHidden());
}
