/*
 * Checks the main frame's menus, accelerators, toolbar, status bar, window list and title. The
 * menu bar switches between the main and document menus. Opening a popup runs the update handlers,
 * and items carry status prompts and send commands along the route. Accelerators are looked up in
 * the frame's table, idle time updates the bars, and menus can be built from tables and renamed by
 * position. The helpers open a popup as a user would, find an item by command id, and send a key
 * press straight to a widget.
 */
#include "tests/platform/framework_fixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusTipEvent>

namespace {

const QStringList kMainTitles = {"&File", "&View", "&Help"};
const QStringList kDocumentTitles = {"&File", "&Build", "&Window"};

// Opens the popup of the menu bar whose title is given, as the user would.
CMenu OpenPopup(CMDIFrameWnd* frame, const QString& title) {
    CMenu bar = frame->GetMenu();
    for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
        if (bar.GetMenuString(i) == title) {
            CMenu popup = bar.GetSubMenu(i);
            emit popup.GetSafeHmenu()->aboutToShow();
            return popup;
        }
    }
    return CMenu();
}

QAction* Item(const CMenu& popup, UINT id) {
    return popup.FindCommand(id);
}

// The event is sent straight to the target, so the key needs no focus or shown window; the
// combination is split into its key and modifiers.
void PressKey(QWidget* target, QKeyCombination key) {
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

using MenusTest = FrameworkTest;

// The document menu appears with the first document and stays while any document is open. Closing
// the last one brings back the main menu and leaves no active child.
TEST_F(MenusTest, MenuBarSwitchesWithFirstAndLastDocument) {
    EXPECT_EQ(MenuBarTitles(), kMainTitles);
    CDocument* first = NewDocument();
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
    CDocument* second = NewDocument();
    first->OnCloseDocument();
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
    second->OnCloseDocument();
    EXPECT_EQ(MenuBarTitles(), kMainTitles);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
}

// Build is enabled because the document's handler allows it while building is false, and
// kUnhandled is disabled because nothing maps it. Auto Build starts checked because autoBuild
// starts true. After building is set and Auto Build is toggled, reopening the popup shows all
// three changes.
TEST_F(MenusTest, OpeningPopupRunsUpdateHandlers) {
    auto* doc = static_cast<TestDoc*>(NewDocument());
    CMenu build = OpenPopup(frame, "&Build");
    ASSERT_FALSE(build.IsNull());
    EXPECT_TRUE(Item(build, kBuild)->isEnabled());
    EXPECT_FALSE(Item(build, kUnhandled)->isEnabled()) << "no handler anywhere: disabled";
    EXPECT_TRUE(Item(build, kAutoBuild)->isChecked());
    EXPECT_EQ(Item(build, kAutoBuild)->text(), "&Auto Build (on)");

    doc->building = true;
    frame->OnCommand(kAutoBuild);
    build = OpenPopup(frame, "&Build");
    EXPECT_FALSE(Item(build, kBuild)->isEnabled());
    EXPECT_FALSE(Item(build, kAutoBuild)->isChecked());
    EXPECT_EQ(Item(build, kAutoBuild)->text(), "&Auto Build (off)");
}

// The status prompt comes from the kBuild string. The text after the tab only shows the key; the
// accelerator table does the binding, so the action has no shortcut.
TEST_F(MenusTest, MenuItemsCarryPromptsAndSendCommands) {
    NewDocument();
    CMenu build = OpenPopup(frame, "&Build");
    QAction* item = Item(build, kBuild);
    EXPECT_EQ(item->statusTip(), "Build fractal");
    EXPECT_EQ(item->text(), "&Build Fractal\tF7") << "the key is shown, not bound";
    EXPECT_TRUE(item->shortcut().isEmpty());
    item->trigger();
    EXPECT_EQ(CommandLog(), std::vector<std::string>{"build"});
}

// F7 from the view reaches the document's Build handler. Shift+F7 sends kRouteMain, which the main
// frame takes first. The F10 chord is sent to the frame itself and ends at the application. Ctrl+N
// then creates one more document.
TEST_F(MenusTest, AcceleratorsSendTheirCommandsFromAnyFocusedWindow) {
    NewDocument();
    CView* view = frame->GetActiveView();
    PressKey(view, Qt::Key_F7);
    PressKey(view, Qt::SHIFT | Qt::Key_F7);
    PressKey(frame, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10);
    EXPECT_EQ(CommandLog(), (std::vector<std::string>{"build", "main", "app"}));

    const auto documents = docTemplate->GetDocuments().size();
    PressKey(view, Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(docTemplate->GetDocuments().size(), documents + 1);
}

// While building is true, the update handler disables Build. The key is still used up, but no
// handler runs and nothing is logged.
TEST_F(MenusTest, AcceleratorOfDisabledCommandIsSwallowed) {
    auto* doc = static_cast<TestDoc*>(NewDocument());
    doc->building = true;
    PressKey(frame->GetActiveView(), Qt::Key_F7);
    EXPECT_TRUE(CommandLog().empty());
}

// F8 is not in the table. Ctrl+F7 does not match F7 because the modifiers must match. The keypad
// flag is ignored, so keypad F7 matches.
TEST_F(MenusTest, KeysOutsideTheTableReachTheControl) {
    EXPECT_FALSE(frame->TranslateAccelerator(Qt::Key_F8));
    EXPECT_FALSE(frame->TranslateAccelerator(Qt::CTRL | Qt::Key_F7));
    EXPECT_TRUE(frame->TranslateAccelerator(Qt::KeypadModifier | Qt::Key_F7))
        << "keypad flag is not a modifier";
}

// Before any document, only the document maps Build, so idle time disables its button, and the
// line pane keeps its resource text.
TEST_F(MenusTest, IdleUpdatesToolbarAndStatusPanes) {
    CToolBar& bar = frame->toolBar;
    ProcessEvents();
    EXPECT_FALSE(bar.GetButton(kBuild)->isEnabled()) << "no document handles Build yet";
    EXPECT_EQ(frame->statusBar.GetPaneText(1), "Ln 999, Col 999");

    auto* doc = static_cast<TestDoc*>(NewDocument());
    ProcessEvents();
    EXPECT_TRUE(bar.GetButton(kBuild)->isEnabled());
    EXPECT_TRUE(bar.GetButton(kAutoBuild)->isChecked());
    EXPECT_EQ(frame->statusBar.GetPaneText(1), "Ln 1, Col 1");
    EXPECT_EQ(frame->statusBar.GetPaneText(2), "") << "lock-key pane disabled";

    doc->building = true;
    // UpdateCommandUI applies update handlers at once instead of waiting for idle time.
    frame->UpdateCommandUI();
    EXPECT_FALSE(bar.GetButton(kBuild)->isEnabled()) << "at once, without waiting for idle";
    EXPECT_EQ(bar.GetButton(kBuild)->toolTip(), "Build fractal");
}

// The toolbar command hides the bar, and reopening View shows the check cleared while the status
// bar stays checked.
TEST_F(MenusTest, BarCommandsToggleAndCheckTheBars) {
    CMenu view = OpenPopup(frame, "&View");
    EXPECT_TRUE(Item(view, ID_VIEW_TOOLBAR)->isChecked());
    frame->OnCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->toolBar.isVisible());
    view = OpenPopup(frame, "&View");
    EXPECT_FALSE(Item(view, ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Item(view, ID_VIEW_STATUS_BAR)->isChecked());
}

// The Window popup holds Cascade, a separator, then one "&n title" entry per window, with the
// active one checked. Triggering an entry activates that window, and each opening rebuilds the
// list rather than adding to it.
TEST_F(MenusTest, WindowPopupListsDocumentWindowsWithActiveChecked) {
    NewDocument();
    NewDocument();
    CMenu window = OpenPopup(frame, "&Window");
    ASSERT_EQ(window.GetMenuItemCount(), 4); // Cascade, separator, two windows
    EXPECT_EQ(window.GetMenuString(2), "&1 Fractal1");
    EXPECT_EQ(window.GetMenuString(3), "&2 Fractal2");
    EXPECT_TRUE(window.GetItem(3)->isChecked());
    window.GetItem(2)->trigger();
    EXPECT_EQ(frame->MDIGetActive()->windowTitle(), "Fractal1");
    window = OpenPopup(frame, "&Window");
    EXPECT_EQ(window.GetMenuItemCount(), 4) << "the list is replaced, not appended";
}

// The frame title is the application title, plus " - " and the active document's title while a
// document is open; it follows renames and closes.
TEST_F(MenusTest, MainTitleShowsActiveDocument) {
    EXPECT_EQ(frame->windowTitle(), "Quorvane");
    CDocument* doc = NewDocument();
    EXPECT_EQ(frame->windowTitle(), "Quorvane - Fractal1");
    doc->SetTitle("Tree");
    EXPECT_EQ(frame->windowTitle(), "Quorvane - Tree");
    doc->OnCloseDocument();
    EXPECT_EQ(frame->windowTitle(), "Quorvane");
}

// Trace: the bar gets two popups, &A and &B. &A holds One (id 1), a separator (id 0) and the popup
// &Sub, whose id reads UINT(-1). FindCommand also searches nested popups.
TEST_F(MenusTest, MenuTableBuildsItemsByPosition) {
    const MenuEntry table[] = {
        {MenuEntry::Popup, "&A"},   {MenuEntry::Item, "One", 1}, {MenuEntry::Separator},
        {MenuEntry::Popup, "&Sub"}, {MenuEntry::Item, "Two", 2}, {MenuEntry::End},
        {MenuEntry::End},           {MenuEntry::Popup, "&B"},    {MenuEntry::End},
    };
    CMenu bar = CMenu::CreateFromTable(table);
    ASSERT_EQ(bar.GetMenuItemCount(), 2);
    CMenu a = bar.GetSubMenu(0);
    ASSERT_EQ(a.GetMenuItemCount(), 3);
    EXPECT_EQ(a.GetMenuItemID(0), 1u);
    EXPECT_EQ(a.GetMenuItemID(1), 0u);
    EXPECT_EQ(a.GetMenuItemID(2), UINT(-1));
    EXPECT_EQ(a.GetSubMenu(2).GetMenuString(0), "Two");
    EXPECT_EQ(bar.FindCommand(2)->text(), "Two");
    EXPECT_TRUE(bar.SetMenuString(0, "&Aa"));
    EXPECT_EQ(bar.GetSubMenu(0), a) << "renaming keeps the popup";
    bar.DestroyMenu();
}

TEST_F(MenusTest, RenamedItemsShowInTheMenuBarAtOnce) {
    // What a translator does: rename by position in both menu resources.
    frame->GetDefaultMenu().SetMenuString(0, "&Datei");
    // The template's shared menu serves every document window, so the rename appears as soon as a
    // document opens.
    docTemplate->GetSharedMenu().SetMenuString(1, "&Erstellen");
    EXPECT_EQ(MenuBarTitles().at(0), "&Datei");
    NewDocument();
    EXPECT_EQ(MenuBarTitles().at(1), "&Erstellen");
}

// A status tip from the menu bar replaces the message while an item is highlighted, and an empty
// tip brings back the message set by SetMessageText.
TEST_F(MenusTest, PromptShowsWhileAnItemIsHighlightedThenTheMessageReturns) {
    frame->SetMessageText("Ready");
    QStatusTipEvent highlight("Build fractal");
    QCoreApplication::sendEvent(frame->menuBar(), &highlight);
    EXPECT_EQ(frame->statusBar.currentMessage(), "Build fractal");
    QStatusTipEvent leave("");
    QCoreApplication::sendEvent(frame->menuBar(), &leave);
    EXPECT_EQ(frame->statusBar.currentMessage(), "Ready");
}
