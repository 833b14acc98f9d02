/*
 * Tests the command table and what it produces in the main window. This covers which menu is on
 * the bar, item texts with their tab-separated shortcut columns, enabled states and placeholders,
 * status prompts and tooltips, toolbar order and images, translated item texts, keyboard
 * accelerators, and actions that follow the document, the build and the bars. MenusTest is the
 * plain application fixture, which starts with one document open on the first sample.
 */
#include "tests/app/app_fixture.h"

#include "app/commands.h"
#include "app/fractal_script_view.h"
#include "app/log_bar.h"
#include "i18n/translator_impl.h"
#include "script/sample_catalog.h"

#include <QAction>
#include <QMdiArea>
#include <QCoreApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <set>

using MenusTest = AppTest;

namespace {

// These are the expected top-level titles: the main menu while no document is open, and the
// document menu otherwise.
const QStringList kMainTitles = {"&File", "&View", "&Samples", "&Help"};
const QStringList kDocumentTitles = {"&File", "&Edit", "&View", "&Build", "&Samples", "&Window", "&Help"};

// Every action on the menu bar shown now, popups included.
QList<QAction*> MenuItems(const QList<QAction*>& actions) {
    QList<QAction*> items;
    for (QAction* a : actions) {
        // Each action comes before its popup's contents, so both the popup's own item and its
        // entries are included.
        items << a;
        if (a->menu())
            items << MenuItems(a->menu()->actions());
    }
    return items;
}

} // namespace

TEST_F(MenusTest, MenuBarIsTheDocumentMenuWhileADocumentIsOpenAndTheMainMenuOtherwise) {
    ASSERT_EQ(Documents().size(), 1u) << "start-up opens one document";
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
    // Closing the only document swaps the bar to the main menu once events are processed, and
    // FileNew brings the document menu back.
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    EXPECT_EQ(MenuBarTitles(), kMainTitles);
    frame->Run(CommandId::FileNew);
    EXPECT_EQ(MenuBarTitles(), kDocumentTitles);
}

TEST_F(MenusTest, CommandTableDeclaresEachCommandOnceWithAUniqueKeyAndShortcut) {
    std::set<std::string> names, keys;
    std::set<int> shortcuts;
    for (const Command& command : Commands()) {
        // CommandOf must return this very table entry. Names must be unique, keys must be unique
        // where present, and the number of names must equal kCommandCount.
        EXPECT_EQ(&CommandOf(command.id), &command) << command.name;
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        if (command.key) {
            EXPECT_TRUE(keys.insert(command.key).second) << command.key;
        }
        for (QKeyCombination key : command.shortcuts) {
            // Entries that IsShortcut rejects are skipped, so several commands may hold them.
            // Every real shortcut must belong to one command only.
            if (IsShortcut(key)) {
                EXPECT_TRUE(shortcuts.insert(key.toCombined()).second) << command.name;
            }
        }
    }
    EXPECT_EQ(names.size(), kCommandCount);
}

TEST_F(MenusTest, ItemsCarryTheirTextsShortcutColumnsAndPlaceholders) {
    const QList<QAction*> menu = MenuItems(frame->menuBar()->actions());
    const struct {
        CommandId id;
        const char* text;
        bool enabled;
    } items[] = {
        {CommandId::BuildStop, "&Stop Building\tShift-F7", false},
        {CommandId::BuildNextSample, "&Next sample\tCtrl-PgDn", true},
        {CommandId::ViewClearOutputLog, "&Clear Otput Log", true},
        {CommandId::EditToggleMarker, "&Toogle Bookmark\tCtrl+K", true},
        {CommandId::WindowTile, "&Tile", true},
        {CommandId::SizeUseWindow, "Use &Window Size", true},
        {CommandId::Size16384x16384, "16384x16384", true},
    };
    // Enabled states are brought up to date before they are read. Stop is off because no build
    // runs.
    frame->UpdateActions();
    for (const auto& item : items) {
        QAction* action = frame->Action(item.id);
        EXPECT_TRUE(menu.contains(action)) << CommandOf(item.id).name;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->isEnabled(), item.enabled) << CommandOf(item.id).name;
    }
    EXPECT_FALSE(menu.contains(frame->Action(CommandId::TestCrash))) << "the crash test is on no menu";
    QStringList placeholders;
    // Placeholders are visible, disabled items that are neither separators nor popups, such as the
    // entries of an empty list.
    for (QAction* a : menu)
        if (!a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu())
            placeholders << a->text();
    EXPECT_TRUE(placeholders.contains("First Sample")) << placeholders.join(", ").toStdString();
    EXPECT_TRUE(placeholders.contains("Recent File")) << placeholders.join(", ").toStdString();
}

TEST_F(MenusTest, PromptsAndTooltipsComeFromTheCommandTable) {
    const struct {
        CommandId id;
        const char* prompt;
        const char* tooltip;
    } texts[] = {
        {CommandId::BuildFractal, "Build fractal", "Build fractal"},
        {CommandId::BuildStop, "Stop buillding process", "Stop"},
        {CommandId::ViewOutputLog, "Show or hide the Output Log", "Toggle Output ToolBar"},
        {CommandId::EditToggleMarker, "Toogle Bookmark/Bookmark", "&Toogle Bookmark"},
        {CommandId::BuildAutobuild, "Build automatically on document open", "Build on open"},
    };
    for (const auto& t : texts) {
        QAction* item = frame->Action(t.id);
        EXPECT_EQ(item->statusTip(), t.prompt);
        EXPECT_EQ(item->toolTip(), t.tooltip);
    }
    // The prompt shows while an item is highlighted; the status comes back after.
    frame->SetMessageText(QStringLiteral("Ready"));
    // A status-tip event with text shows it, and an empty one brings back the message set before.
    QStatusTipEvent tip(QStringLiteral("Build fractal"));
    QCoreApplication::sendEvent(frame, &tip);
    EXPECT_EQ(frame->GetStatusBar()->currentMessage(), "Build fractal");
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(frame, &none);
    EXPECT_EQ(frame->GetStatusBar()->currentMessage(), "Ready");
}

TEST_F(MenusTest, ToolBarButtonsFollowInOrderWithImages) {
    // Count names no command, so it marks the places where a separator is expected.
    const CommandId gap = CommandId::Count;
    const CommandId expected[] = {CommandId::FileNew,         CommandId::FileOpen,        CommandId::FileSave,
                                  CommandId::FileSaveBitmapAs, gap,                       CommandId::ViewOutputLog,
                                  gap,                         CommandId::BuildPrevSample, CommandId::BuildNextSample,
                                  gap,                         CommandId::BuildFractal,    CommandId::BuildStop,
                                  gap,                         CommandId::HelpAbout};
    const QList<QAction*> buttons = frame->GetToolBar()->actions();
    // The count is checked first, so the loop can index expected by the button's position.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(expected)));
    for (int i = 0; i < buttons.size(); ++i) {
        if (expected[i] == gap) {
            EXPECT_TRUE(buttons[i]->isSeparator()) << i;
        } else {
            EXPECT_EQ(buttons[i], frame->Action(expected[i])) << i;
            EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
        }
    }
}

TEST_F(MenusTest, TranslatedItemsKeepTheEnglishShortcutColumnAndMissingOnesStayEnglish) {
    CopyLanguageFiles();
    g_strProgramFolder = dir.path();
    // This uses the installed translator or the one GetTranslator returns. It must be a
    // CTranslatorImpl for the direct edits below.
    auto* translator = dynamic_cast<CTranslatorImpl*>(g_pTranslator ? g_pTranslator : GetTranslator());
    ASSERT_NE(translator, nullptr);
    translator->FindLanguages();
    translator->SetLanguage(1);
    // After SetLanguage, one key gets a new text, one an empty text and one is removed, to show
    // what each does to the item.
    translator->SetString("MENU.BUILD_FRACTAL", u"&Построить");
    translator->SetString("MENU.BUILD_STOP", u"");
    translator->LanguageStrings.erase(LanguageHashString("MENU.FILE_NEW"));
    ProcessEvents();
    // The English shortcut column is appended to the translated text. A removed key falls back to
    // the English text with its shortcut.
    EXPECT_EQ(CommandText(CommandOf(CommandId::BuildFractal)), QStringLiteral("&Построить\tF7"));
    EXPECT_EQ(CommandText(CommandOf(CommandId::BuildStop)), QStringLiteral("\tShift-F7"))
        << "an empty translation leaves the shortcut";
    EXPECT_EQ(CommandText(CommandOf(CommandId::FileNew)), QStringLiteral("&New\tCtrl+N"));
    EXPECT_EQ(CommandText(CommandOf(CommandId::Size640x480)), QStringLiteral("&640x480"));
    // Back at index 0, the action itself must show the English text again once events are
    // processed.
    translator->SetLanguage(0);
    ProcessEvents();
    EXPECT_EQ(frame->Action(CommandId::BuildFractal)->text(), QStringLiteral("&Build Fractal\tF7"));
}

TEST_F(MenusTest, AcceleratorsReachTheirCommands) {
    CFractalDoc* first = ActiveDoc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "First");

    PressShortcut(Qt::CTRL | Qt::Key_PageDown);
    // Each change of sample starts a build, which must finish before the title is read.
    ASSERT_TRUE(WaitForBuilds()) << "Previous and Next build the sample";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Second") << "Ctrl+PgDn loads the next sample";
    PressShortcut(Qt::CTRL | Qt::Key_PageUp);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(ActiveDoc()->GetTitle(), "First") << "Ctrl+PgUp loads the previous sample";

    PressShortcut(Qt::CTRL | Qt::Key_N);
    ASSERT_EQ(Documents().size(), 2u) << "Ctrl+N opens a new document";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fractal2") << "the start-up document took number 1";

    PressShortcut(Qt::Key_F6);
    EXPECT_EQ(ActiveDoc(), first) << "F6 activates the next window";

    // The next file dialog gets no value as its answer, and the test then checks only the recorded
    // request.
    dialogs.AnswerFileDialog(std::nullopt);
    PressShortcut(Qt::CTRL | Qt::Key_O);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u) << "Ctrl+O asks for a file";
    EXPECT_TRUE(dialogs.FileDialogs()[0].open);

    dialogs.AnswerFileDialog(std::nullopt);
    PressShortcut(Qt::CTRL | Qt::Key_S);
    ASSERT_EQ(dialogs.FileDialogs().size(), 2u) << "Ctrl+S on a sample asks where to save it";
    EXPECT_FALSE(dialogs.FileDialogs()[1].open);
    // Saving a sample offers its title with the .qvrb extension as the file name.
    EXPECT_EQ(dialogs.FileDialogs()[1].fileName, "First.qvrb");
}

TEST_F(MenusTest, ActionsFollowTheDocumentTheBuildAndTheBars) {
    CFractalDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ActionOf(CommandId::FileSave)->isEnabled()) << "a sample may be saved unmodified";
    EXPECT_FALSE(ActionOf(CommandId::BuildPrevSample)->isEnabled()) << "no sample before the first";
    EXPECT_TRUE(ActionOf(CommandId::BuildNextSample)->isEnabled());
    EXPECT_TRUE(ActionOf(CommandId::BuildFractal)->isEnabled());
    EXPECT_FALSE(ActionOf(CommandId::BuildStop)->isEnabled());
    EXPECT_TRUE(ActionOf(CommandId::BuildAutobuild)->isChecked());
    EXPECT_TRUE(ActionOf(CommandId::ViewOutputLog)->isChecked());

    frame->Run(CommandId::BuildAutobuild);
    EXPECT_FALSE(g_bAutoBuild);
    EXPECT_FALSE(ActionOf(CommandId::BuildAutobuild)->isChecked());
    frame->Run(CommandId::ViewOutputLog);
    EXPECT_FALSE(frame->GetLogBar()->isVisible());
    EXPECT_FALSE(ActionOf(CommandId::ViewOutputLog)->isChecked());

    // A running build: Build, Previous and Next are off, Stop is on.
    doc->worker = reinterpret_cast<QThread*>(1);
    EXPECT_FALSE(ActionOf(CommandId::BuildFractal)->isEnabled());
    EXPECT_TRUE(ActionOf(CommandId::BuildStop)->isEnabled());
    EXPECT_FALSE(ActionOf(CommandId::BuildNextSample)->isEnabled());
    doc->worker = nullptr;

    // With autobuild now off, four steps from First reach Fourth, the last sample, after which
    // Next is off and Previous is on.
    for (int i = 0; i < 4; ++i) {
        frame->Run(CommandId::BuildNextSample);
        ASSERT_TRUE(WaitForBuilds());
    }
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fourth");
    EXPECT_FALSE(ActionOf(CommandId::BuildNextSample)->isEnabled()) << "no sample after the last";
    EXPECT_TRUE(ActionOf(CommandId::BuildPrevSample)->isEnabled());
}
