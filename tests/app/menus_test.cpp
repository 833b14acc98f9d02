#include "tests/app/app_fixture.h"

#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "app/menus.h"
#include "app/resource.h"
#include "platform/framework/string_table.h"
#include "script/sample_catalog.h"

#include <QAction>
#include <QMdiArea>

using MenusTest = AppTest;

namespace {

const QStringList kMainTitles = {"&File", "&View", "&Samples", "&Help"};
const QStringList kDocumentTitles = {"&File", "&Edit", "&View", "&Build", "&Samples", "&Window", "&Help"};

CTestCmdUI StateOf(CMainFrame* frame, UINT id) {
    CTestCmdUI ui(id);
    ui.DoUpdate(frame, true);
    return ui;
}

} // namespace

TEST_F(MenusTest, MenuBarIsTheDocumentMenuWhileADocumentIsOpenAndTheMainMenuOtherwise) {
    ASSERT_EQ(Documents().size(), 1u) << "start-up opens one document";
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    EXPECT_EQ(MenuBarTitles(), kMainTitles);
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
}

TEST_F(MenusTest, ItemsCarryTheirTextsShortcutColumnsAndPlaceholders) {
    const CMenu menu = frame->GetMenu();
    const struct {
        UINT id;
        const char* text;
        bool enabled;
    } items[] = {
        {ID_BUILD_STOP, "&Stop Building\tShift-F7", true},
        {ID_BUILD_NEXT_SAMPLE, "&Next sample\tCtrl-PgDn", true},
        {ID_VIEW_CLEAR_OUTPUTLOG, "&Clear Otput Log", true},
        {ID_EDIT_TOOGLE_MARKER, "&Toogle Bookmark\tCtrl+K", true},
        {ID_WINDOW_TILE_HORZ, "&Tile", true},
        {ID_SIZE_USE_WINDOW, "Use &Window Size", true},
        {32763, "16384x16384", true},
        {ID_SAMPLES_FIRSTSAMPLE, "First Sample", false},
        {ID_FILE_MRU_FILE1, "Recent File", false},
    };
    for (const auto& item : items) {
        QAction* action = menu.FindCommand(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.id;
    }
    EXPECT_EQ(menu.FindCommand(ID_TEST_BUGTRAP), nullptr) << "the crash test is on no menu";
}

TEST_F(MenusTest, PromptsAndTooltipsComeFromTheStringTable) {
    const struct {
        UINT id;
        const char* prompt;
        const char* tooltip;
    } texts[] = {
        {ID_BUILD_FRACTAL, "Build fractal", "Build fractal"},
        {ID_BUILD_STOP, "Stop buillding process", "Stop"},
        {ID_VIEW_TOOGLE_OUTPUTLOG, "Show or hide the Output Log", "Toggle Output ToolBar"},
        {ID_EDIT_TOOGLE_MARKER, "Toogle Bookmark/Bookmark", ""},
        {ID_BUILD_AUTOBUILD, "Build automatically on document open", "Build on open"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(AfxCommandPrompt(t.id), t.prompt);
        EXPECT_EQ(AfxCommandTooltip(t.id), t.tooltip);
        QAction* item = frame->GetMenu().FindCommand(t.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->statusTip(), t.prompt);
    }
    QAction* stop = frame->GetToolBar().GetButton(ID_BUILD_STOP);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->toolTip(), "Stop");
    EXPECT_EQ(AfxLoadString(IDR_MAINFRAME), "Quorvane");
    EXPECT_EQ(AfxLoadString(ID_INDICATOR_LINE), "Ln 999, Col 999");
}

TEST_F(MenusTest, ToolBarButtonsFollowInOrderWithImages) {
    const UINT expected[] = {ID_FILE_NEW,
                             ID_FILE_OPEN,
                             ID_FILE_SAVE,
                             ID_FILE_SAVE_BITMAP_AS,
                             0,
                             ID_VIEW_TOOGLE_OUTPUTLOG,
                             0,
                             ID_BUILD_PREV_SAMPLE,
                             ID_BUILD_NEXT_SAMPLE,
                             0,
                             ID_BUILD_FRACTAL,
                             ID_BUILD_STOP,
                             0,
                             ID_APP_ABOUT};
    CToolBar& bar = frame->GetToolBar();
    ASSERT_EQ(bar.GetCount(), int(std::size(expected)));
    for (int i = 0; i < bar.GetCount(); ++i) {
        EXPECT_EQ(bar.GetItemID(i), expected[i]) << i;
        if (expected[i] != 0) {
            EXPECT_FALSE(bar.GetButton(expected[i])->icon().isNull()) << i;
        }
    }
}

TEST_F(MenusTest, AcceleratorsReachTheirCommands) {
    CFractalDoc* first = ActiveDoc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "First");

    frame->TranslateAccelerator(Qt::CTRL | Qt::Key_PageDown);
    ASSERT_TRUE(WaitForBuilds()) << "Previous and Next build the sample";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Second") << "Ctrl+PgDn loads the next sample";
    frame->TranslateAccelerator(Qt::CTRL | Qt::Key_PageUp);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(ActiveDoc()->GetTitle(), "First") << "Ctrl+PgUp loads the previous sample";

    frame->TranslateAccelerator(Qt::CTRL | Qt::Key_N);
    ASSERT_EQ(Documents().size(), 2u) << "Ctrl+N opens a new document";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fractal2") << "the start-up document took number 1";

    frame->TranslateAccelerator(Qt::Key_F6);
    EXPECT_EQ(ActiveDoc(), first) << "F6 activates the next window";

    dialogs.AnswerFileDialog(std::nullopt);
    frame->TranslateAccelerator(Qt::CTRL | Qt::Key_O);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u) << "Ctrl+O asks for a file";
    EXPECT_TRUE(dialogs.FileDialogs()[0].open);

    dialogs.AnswerFileDialog(std::nullopt);
    frame->TranslateAccelerator(Qt::CTRL | Qt::Key_S);
    ASSERT_EQ(dialogs.FileDialogs().size(), 2u) << "Ctrl+S on a sample asks where to save it";
    EXPECT_FALSE(dialogs.FileDialogs()[1].open);
    EXPECT_EQ(dialogs.FileDialogs()[1].fileName, "First.qvrb");
}

TEST_F(MenusTest, UpdateHandlersEnableAndCheck) {
    CFractalDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(StateOf(frame, ID_FILE_SAVE).m_bEnabled) << "a sample may be saved unmodified";
    EXPECT_FALSE(StateOf(frame, ID_BUILD_PREV_SAMPLE).m_bEnabled) << "no sample before the first";
    EXPECT_TRUE(StateOf(frame, ID_BUILD_NEXT_SAMPLE).m_bEnabled);
    EXPECT_TRUE(StateOf(frame, ID_BUILD_FRACTAL).m_bEnabled);
    EXPECT_FALSE(StateOf(frame, ID_BUILD_STOP).m_bEnabled);
    EXPECT_EQ(StateOf(frame, ID_BUILD_AUTOBUILD).m_nCheck, 1);
    EXPECT_EQ(StateOf(frame, ID_VIEW_TOOGLE_OUTPUTLOG).m_nCheck, 1);

    frame->OnCommand(ID_BUILD_AUTOBUILD);
    EXPECT_FALSE(g_bAutoBuild);
    EXPECT_EQ(StateOf(frame, ID_BUILD_AUTOBUILD).m_nCheck, 0);
    frame->OnCommand(ID_VIEW_TOOGLE_OUTPUTLOG);
    EXPECT_FALSE(frame->GetLogBar()->isVisible());
    EXPECT_EQ(StateOf(frame, ID_VIEW_TOOGLE_OUTPUTLOG).m_nCheck, 0);

    // A running build: Build, Previous and Next are off, Stop is on.
    doc->worker = reinterpret_cast<QThread*>(1);
    EXPECT_FALSE(StateOf(frame, ID_BUILD_FRACTAL).m_bEnabled);
    EXPECT_TRUE(StateOf(frame, ID_BUILD_STOP).m_bEnabled);
    EXPECT_FALSE(StateOf(frame, ID_BUILD_NEXT_SAMPLE).m_bEnabled);
    doc->worker = nullptr;

    for (int i = 0; i < 4; ++i) {
        frame->OnCommand(ID_BUILD_NEXT_SAMPLE);
        ASSERT_TRUE(WaitForBuilds());
    }
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fourth");
    EXPECT_FALSE(StateOf(frame, ID_BUILD_NEXT_SAMPLE).m_bEnabled) << "no sample after the last";
    EXPECT_TRUE(StateOf(frame, ID_BUILD_PREV_SAMPLE).m_bEnabled);
}
