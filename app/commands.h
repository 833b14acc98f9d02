#ifndef QV_APP_COMMANDS_H
#define QV_APP_COMMANDS_H

#include <QKeyCombination>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

class CFractalApp;
class CFractalBitmapView;
class CFractalDoc;
class CFractalScriptView;
class CMainFrame;

// Every command of the program. The table in commands.cpp declares each one once: the menus, the
// toolbar, the shortcuts, the status prompts and the translation all read it.
enum class CommandId : std::uint8_t {
    FileNew,
    FileOpen,
    FileClose,
    FileSave,
    FileSaveAs,
    FileSaveBitmapAs,
    FilePrint,
    FilePrintPreview,
    FilePrintSetup,
    FileExit,
    EditUndo,
    EditCut,
    EditCopy,
    EditPaste,
    EditSelectAll,
    EditFind,
    EditRepeat,
    EditReplace,
    EditToggleMarker,
    EditFindNextMarker,
    EditFindPrevMarker,
    ViewToolbar,
    ViewStatusBar,
    ViewOutputLog,
    ViewClearOutputLog,
    ViewLineNumbers,
    ViewSelectionMargin,
    ViewFoldMargin,
    ViewOptions,
    SizeCustom,
    SizeUseWindow,
    Size100x100,
    Size320x240,
    Size640x480,
    Size800x600,
    Size1024x768,
    Size1280x800,
    Size1680x1050,
    Size1920x1080,
    Size1920x1200,
    Size2048x2048,
    Size2560x1600,
    Size4096x4096,
    Size8192x8192,
    Size16384x16384,
    BuildFractal,
    BuildStop,
    BuildPrevSample,
    BuildNextSample,
    BuildAutobuild,
    WindowNext,
    WindowCascade,
    WindowTile,
    WindowArrange,
    Help,
    HelpAbout,
    TestCrash,
    Count
};

constexpr std::size_t kCommandCount = std::size_t(CommandId::Count);

// What a command acts on: the program, its main window, and the active document window's
// document and view (null where there is none, or the active view is of the other kind).
struct CommandContext {
    CFractalApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CFractalDoc* doc = nullptr;
    CFractalScriptView* script = nullptr;
    CFractalBitmapView* image = nullptr;
};

struct Command {
    CommandId id;
    const char* name;       // the command's name, for tests and messages
    const char* key;        // key in the language files' section MENU
    const char* text;       // English menu text, the shortcut column after "\t"
    std::array<QKeyCombination, 3> shortcuts; // the first is the one the menu shows
    int icon;               // image in the toolbar strip, -1 for none
    const char* statusTip;  // status bar prompt while the item is highlighted
    const char* toolTip;    // toolbar tip; empty: the command has no tip
    void (*run)(CommandContext&);
    // Null: always enabled.
    bool (*enabled)(const CommandContext&);
    // Null: the command is not checkable.
    bool (*checked)(const CommandContext&);
};

// A shortcut slot that holds a key (unused slots hold Qt::Key_unknown).
constexpr bool IsShortcut(QKeyCombination key) {
    return key.key() != Qt::Key_unknown && key.key() != Qt::Key(0);
}

std::span<const Command> Commands();
const Command& CommandOf(CommandId id);

// The image size commands in menu order from Size100x100: width and height.
QSize FixedImageSize(CommandId id);
bool IsImageSizeCommand(CommandId id);

// Menus and the toolbar lay the commands out. A menu entry is a command, a separator, a popup
// (with its title key and English title) closed by an End, or a placeholder that the main window
// fills (recent files, samples, the window list). Entries marked documentOnly (a popup with all
// it holds) show only while a document window is active.
struct MenuItem {
    enum Kind : std::uint8_t { Item, Separator, Popup, End, RecentFiles, Samples, WindowList } kind;
    CommandId id = CommandId::Count;
    const char* key = nullptr;  // popups: title key in the section MENU
    const char* text = nullptr; // popups: English title
    bool documentOnly = false;
};

// The menu bar: the whole of it while a document window is active, the rest otherwise.
std::span<const MenuItem> MenuLayout();
// Toolbar buttons in order; CommandId::Count stands for a gap.
std::span<const CommandId> ToolBarLayout();

// The text of a menu item in the interface language: the translation (with the English shortcut
// column) where the language file has one, else the English text.
QString CommandText(const Command& command);
QString PopupTitle(const char* key, const char* english);

#endif
