/*
 * Checks how commands travel. Through the frame, a command goes to the active view, its document,
 * the child frame, the main frame and the application in that order, and stops at the first
 * handler, leaving one log entry. With no document open the chain starts at the main frame. Update
 * handlers may disable a command, and activation decides which view leads the chain.
 */
#include "tests/platform/framework_fixture.h"

using RoutingTest = FrameworkTest;

TEST_F(RoutingTest, CommandReachesFirstHandlerAlongViewDocumentChildMainApp) {
    NewDocument();
    const struct {
        UINT id;
        const char* handler;
    } cases[] = {
        {kRouteView, "view"}, {kRouteDoc, "doc"}, {kRouteChild, "child"},
        {kRouteMain, "main"}, {kRouteApp, "app"},
    };
    for (const auto& c : cases) {
        CommandLog().clear();
        EXPECT_TRUE(frame->OnCommand(c.id));
        EXPECT_EQ(CommandLog(), std::vector<std::string>{c.handler}) << c.id;
    }
    EXPECT_FALSE(frame->OnCommand(kUnhandled));
}

TEST_F(RoutingTest, WithoutDocumentCommandsStartAtMainFrame) {
    frame->OnCommand(kRouteView);
    frame->OnCommand(kRouteApp);
    EXPECT_EQ(CommandLog(), (std::vector<std::string>{"main", "app"}));
}

TEST_F(RoutingTest, PostedCommandToViewReachesDocumentLater) {
    NewDocument();
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    view->PostMessage(WM_COMMAND, kRouteDoc);
    EXPECT_TRUE(CommandLog().empty());
    ProcessEvents();
    EXPECT_EQ(CommandLog(), std::vector<std::string>{"doc"});
}

TEST_F(RoutingTest, CommandDisabledByUpdateHandlerDoesNotRun) {
    auto* doc = static_cast<TestDoc*>(NewDocument());
    // After the first build starts, the update handler disables the command, so the second call
    // runs nothing.
    frame->OnCommand(kBuild);
    frame->OnCommand(kBuild);
    EXPECT_TRUE(doc->building);
    EXPECT_EQ(CommandLog(), std::vector<std::string>{"build"});
}

TEST_F(RoutingTest, ActiveViewFollowsActivation) {
    NewDocument();
    auto* first = static_cast<TestView*>(frame->GetActiveView());
    NewDocument();
    auto* second = static_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(first, second);
    // Opening the second document deactivated the first view.
    EXPECT_EQ(first->deactivations, 1);
    frame->MDINext();
    EXPECT_EQ(frame->GetActiveView(), first);
    // MDINext brings back the first child: its view is activated a second time and the second view
    // is deactivated.
    EXPECT_EQ(first->activations, 2);
    EXPECT_EQ(second->deactivations, 1);
}
