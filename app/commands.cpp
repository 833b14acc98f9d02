/*
 * Defines the program's commands as one static table, plus the menu and toolbar layouts that refer
 * to them by id. Each Command holds its id, name, language-file key, English text with the
 * shortcut after a tab, up to three key combinations, an image index and two more texts. It also
 * holds the action run on a CommandContext and two predicates on that context, the last telling
 * whether the item shows as on, such as the current size or a shown bar. CommandOf finds an entry
 * by using the id as an index, so the table must stay in CommandId order. CommandText and
 * PopupTitle translate under the MENU section and fall back to the English text.
 */
#include "app/commands.h"

#include "app/fractal_app.h"
#include "app/fractal_bitmap_view.h"
#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "i18n/translator.h"
#include "platform/scintilla/scintilla_ctrl.h"
#include "script/sample_catalog.h"

#include <QMdiArea>

namespace {

using Ctx = CommandContext;
using Id = CommandId;

// An empty combination fills the key slots a command doesn't use; Keys() with no arguments gives
// three of them, and Keys(Qt::Key_F7) gives F7 followed by two empty ones.
constexpr QKeyCombination kNoKey{};
constexpr std::array<QKeyCombination, 3> Keys(QKeyCombination a = kNoKey, QKeyCombination b = kNoKey,
                                              QKeyCombination c = kNoKey) {
    // The slots are filled in order, so a command with a single shortcut always has it in the
    // first slot.
    return {a, b, c};
}

bool HasDoc(const Ctx& c) {
    return c.doc != nullptr;
}
// Many edit and view commands need a script view, because their actions call c.script without a
// check.
bool HasScript(const Ctx& c) {
    return c.script != nullptr;
}
// Either view kind counts; Print and Print Preview use this.
bool HasView(const Ctx& c) {
    return c.script != nullptr || c.image != nullptr;
}
bool HasWindow(const Ctx& c) {
    // True only with a main frame that has an active workspace window, which the arranging
    // commands work on.
    return c.frame && c.frame->ActiveChild() != nullptr;
}
// A selection is non-empty when its ends differ; start 5 and end 5 is only a caret, which leaves
// Cut and Copy off.
bool HasSelection(const Ctx& c) {
    return c.script && c.script->GetCtrl().GetSelectionStart() != c.script->GetCtrl().GetSelectionEnd();
}
// False with no document as well as during a build.
bool NotBuilding(const Ctx& c) {
    return c.doc && !c.doc->IsBuilding();
}

// Sizes go to the image window when it is the active one, so that it fits itself to the new size.
void SetImageSize(Ctx& c, Id id) {
    // With neither an image window nor a document in the context, the command does nothing.
    if (c.image)
        c.image->OnImageSize(id);
    else if (c.doc)
        c.doc->OnImageSize(id);
}

// Builds the entry of one fixed size. #ID turns the id into its name, and the entry gets no
// shortcut, image index -1 and empty extra texts. It needs a document and shows as on when the
// document's sizeCommand is this id. Every use passes nullptr as KEY, so CommandText leaves these
// texts in English.
#define QV_SIZE_COMMAND(ID, TEXT, KEY)                                                                   \
    {Id::ID,                                                                                             \
     #ID,                                                                                                \
     KEY,                                                                                                \
     TEXT,                                                                                               \
     Keys(),                                                                                             \
     -1,                                                                                                 \
     "",                                                                                                 \
     "",                                                                                                 \
     [](Ctx& c) { SetImageSize(c, Id::ID); },                                                            \
     HasDoc,                                                                                             \
     [](const Ctx& c) { return c.doc && c.doc->sizeCommand == Id::ID; }}

// Entries must follow CommandId order. The image index is 0 to 9 on exactly the commands in
// kToolBar and -1 elsewhere. Several actions use c.doc or c.script without checking; their
// predicates (HasDoc, HasScript, HasSelection and the like) are what require them. Save is on when
// the document is modified or fromSample is set; Save Bitmap only once imageComplete holds and no
// build runs. Previous and Next sample stop at the catalog's ends: with 10 samples, index 0 turns
// Previous off and index 9 turns Next off.
const Command kCommands[] = {
    {Id::FileNew, "FileNew", "FILE_NEW", "&New\tCtrl+N", Keys(Qt::CTRL | Qt::Key_N), 0, "Create a new document",
     "New", [](Ctx& c) { c.app->OnFileNew(); }, nullptr, nullptr},
    {Id::FileOpen, "FileOpen", "FILE_OPEN", "&Open...\tCtrl+O", Keys(Qt::CTRL | Qt::Key_O), 1,
     "Open an existing document", "Open", [](Ctx& c) { c.app->OnFileOpen(); }, nullptr, nullptr},
    {Id::FileClose, "FileClose", "FILE_CLOSE", "&Close", Keys(), -1, "Close the active document", "Close",
     [](Ctx& c) { c.doc->OnFileClose(); }, HasDoc, nullptr},
    {Id::FileSave, "FileSave", "FILE_SAVE", "&Save\tCtrl+S", Keys(Qt::CTRL | Qt::Key_S), 2,
     "Save the active document", "Save", [](Ctx& c) { c.doc->OnFileSave(); },
     [](const Ctx& c) { return c.doc && (c.doc->IsModified() || c.doc->fromSample); }, nullptr},
    {Id::FileSaveAs, "FileSaveAs", "FILE_SAVE_AS", "Save &As...", Keys(), -1,
     "Save the active document with a new name", "Save As", [](Ctx& c) { c.doc->OnFileSaveAs(); }, HasDoc,
     nullptr},
    {Id::FileSaveBitmapAs, "FileSaveBitmapAs", "FILE_SAVE_BITMAP_AS", "Save &Bitmap As...", Keys(), 3,
     "Save the active document as bitmap", "Save Bitmap As...", [](Ctx& c) { c.doc->OnSaveBitmapAs(); },
     [](const Ctx& c) { return c.doc && c.doc->context->imageComplete && !c.doc->IsBuilding(); }, nullptr},
    {Id::FilePrint, "FilePrint", "FILE_PRINT", "&Print...\tCtrl+P", Keys(Qt::CTRL | Qt::Key_P), -1,
     "Print the active document", "Print",
     [](Ctx& c) {
         // The script view comes first when both are present; HasView leaves Print on when either
         // exists.
         if (c.script)
             c.script->OnFilePrint();
         else if (c.image)
             c.image->OnFilePrint();
     },
     HasView, nullptr},
    {Id::FilePrintPreview, "FilePrintPreview", "FILE_PRINT_PREVIEW", "Print Pre&view", Keys(), -1,
     "Display full pages", "Print Preview",
     [](Ctx& c) {
         // Chooses the view the same way as Print.
         if (c.script)
             c.script->OnFilePrintPreview();
         else if (c.image)
             c.image->OnFilePrintPreview();
     },
     HasView, nullptr},
    {Id::FilePrintSetup, "FilePrintSetup", "FILE_PRINT_SETUP", "P&rint Setup...", Keys(), -1,
     "Change the printer and printing options", "Print Setup", [](Ctx& c) { c.app->OnFilePrintSetup(); },
     nullptr, nullptr},
    {Id::FileExit, "FileExit", "FILE_EXIT", "E&xit", Keys(), -1, "Quit the application; prompts to save documents",
     "Exit", [](Ctx& c) { c.app->OnAppExit(); }, nullptr, nullptr},

    {Id::EditUndo, "EditUndo", "EDIT_UNDO", "&Undo\tCtrl+Z",
     Keys(Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace), -1, "Undo the last action", "Undo",
     [](Ctx& c) { c.script->GetCtrl().Undo(); },
     [](const Ctx& c) { return c.script && c.script->GetCtrl().CanUndo(); }, nullptr},
    {Id::EditCut, "EditCut", "EDIT_CUT", "Cu&t\tCtrl+X", Keys(Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete),
     -1, "Cut the selection to the Clipboard", "Cut", [](Ctx& c) { c.script->GetCtrl().Cut(); }, HasSelection,
     nullptr},
    {Id::EditCopy, "EditCopy", "EDIT_COPY", "&Copy\tCtrl+C",
     Keys(Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert), -1, "Copy the selection to the Clipboard", "Copy",
     [](Ctx& c) { c.script->GetCtrl().Copy(); }, HasSelection, nullptr},
    {Id::EditPaste, "EditPaste", "EDIT_PASTE", "&Paste\tCtrl+V",
     Keys(Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert), -1, "Insert the Clipboard contents", "Paste",
     [](Ctx& c) { c.script->GetCtrl().Paste(); },
     [](const Ctx& c) { return c.script && c.script->GetCtrl().CanPaste(); }, nullptr},
    {Id::EditSelectAll, "EditSelectAll", "EDIT_SELECT_ALL", "Select &All\tCtrl+A", Keys(Qt::CTRL | Qt::Key_A),
     -1, "Select the entire document", "Select All", [](Ctx& c) { c.script->GetCtrl().SelectAll(); },
     [](const Ctx& c) { return c.script && c.script->GetCtrl().GetLength() > 0; }, nullptr},
    {Id::EditFind, "EditFind", "EDIT_FIND", "&Find\tCtrl+F", Keys(Qt::CTRL | Qt::Key_F), -1,
     "Find the specified text", "Find", [](Ctx& c) { c.script->OnEditFind(); }, HasScript, nullptr},
    {Id::EditRepeat, "EditRepeat", "EDIT_REPEAT", "Find &Next\tF3", Keys(Qt::Key_F3), -1,
     "Repeat the last search", "Find Next", [](Ctx& c) { c.script->OnEditRepeat(); }, HasScript, nullptr},
    {Id::EditReplace, "EditReplace", "EDIT_REPLACE", "&Replace\tCtrl+H", Keys(Qt::CTRL | Qt::Key_H), -1,
     "Replace specific text with different text", "Replace", [](Ctx& c) { c.script->OnEditReplace(); },
     HasScript, nullptr},
    {Id::EditToggleMarker, "EditToggleMarker", "EDIT_TOOGLE_MARKER", "&Toogle Bookmark\tCtrl+K",
     Keys(Qt::CTRL | Qt::Key_K), -1, "Toogle Bookmark/Bookmark", "", [](Ctx& c) { c.script->OnToggleMarker(); },
     HasScript, nullptr},
    {Id::EditFindNextMarker, "EditFindNextMarker", "EDIT_FIND_NEXT_MARKER", "Find Next Bookmark\tF2",
     Keys(Qt::Key_F2), -1, "Find next Bookmark", "", [](Ctx& c) { c.script->OnFindNextMarker(); }, HasScript,
     nullptr},
    {Id::EditFindPrevMarker, "EditFindPrevMarker", "EDIT_FIND_PREV_MARKER", "Find Previous Bookmark\tShift+F2",
     Keys(Qt::SHIFT | Qt::Key_F2), -1, "", "", [](Ctx& c) { c.script->OnFindPrevMarker(); }, HasScript,
     nullptr},

    {Id::ViewToolbar, "ViewToolbar", "VIEW_TOOLBAR", "&Toolbar", Keys(), -1, "Show or hide the toolbar",
     "Toggle ToolBar", [](Ctx& c) { c.frame->ToggleToolBar(); }, nullptr,
     [](const Ctx& c) { return c.frame->IsToolBarShown(); }},
    {Id::ViewStatusBar, "ViewStatusBar", "VIEW_STATUS_BAR", "&Status Bar", Keys(), -1,
     "Show or hide the status bar", "Toggle Status Bar", [](Ctx& c) { c.frame->ToggleStatusBar(); }, nullptr,
     [](const Ctx& c) { return c.frame->IsStatusBarShown(); }},
    {Id::ViewOutputLog, "ViewOutputLog", "VIEW_TOOGLE_OUTPUTLOG", "&Output Log", Keys(), 4,
     "Show or hide the Output Log", "Toggle Output ToolBar", [](Ctx& c) { c.frame->OnViewOutputLog(); },
     nullptr, [](const Ctx& c) { return c.frame->IsLogShown(); }},
    {Id::ViewClearOutputLog, "ViewClearOutputLog", "VIEW_CLEAR_OUTPUTLOG", "&Clear Otput Log", Keys(), -1,
     "Clear Otput Log", "", [](Ctx& c) { c.frame->OnViewClearOutputLog(); }, nullptr, nullptr},
    {Id::ViewLineNumbers, "ViewLineNumbers", "VIEW_LINE_NUMBERS", "&Line Numbers", Keys(), -1, "", "",
     [](Ctx& c) { c.script->OnViewLineNumbers(); }, HasScript,
     [](const Ctx& c) { return c.script && c.script->IsLineNumberMarginShown(); }},
    {Id::ViewSelectionMargin, "ViewSelectionMargin", "VIEW_SELECTION_MARGIN", "S&election/Bookmark Margin",
     Keys(), -1, "Toggle display of Selection/Bookmark margin", "",
     [](Ctx& c) { c.script->OnViewSelectionMargin(); }, HasScript,
     [](const Ctx& c) { return c.script && c.script->IsSelectionMarginShown(); }},
    {Id::ViewFoldMargin, "ViewFoldMargin", "VIEW_FOLD_MARGIN", "&Folding Margin", Keys(), -1,
     "Toggle display of folding margin", "", [](Ctx& c) { c.script->OnViewFoldMargin(); }, HasScript,
     [](const Ctx& c) { return c.script && c.script->IsFoldMarginShown(); }},
    {Id::ViewOptions, "ViewOptions", "VIEW_OPTIONS", "O&ptions\tF4", Keys(Qt::Key_F4), -1, "Options", "",
     [](Ctx& c) { c.frame->OnViewOptions(); }, nullptr, nullptr},

    {Id::SizeCustom, "SizeCustom", "BITMAPSIZE_CUSTOM_SIZE", "&Custom Size", Keys(), -1,
     "Set custom size of the image", "Set Image Size", [](Ctx& c) { SetImageSize(c, Id::SizeCustom); }, HasDoc,
     [](const Ctx& c) { return c.doc && c.doc->sizeCommand == Id::SizeCustom; }},
    {Id::SizeUseWindow, "SizeUseWindow", "BITMAPSIZE_VARIABLE", "Use &Window Size", Keys(), -1,
     "Set image size the same as a window size", "Use window size",
     [](Ctx& c) { SetImageSize(c, Id::SizeUseWindow); }, HasDoc,
     [](const Ctx& c) { return c.doc && c.doc->sizeCommand == Id::SizeUseWindow; }},
    // The fixed sizes keep their English texts in every language.
    QV_SIZE_COMMAND(Size100x100, "&100x100", nullptr),
    QV_SIZE_COMMAND(Size320x240, "&320x240", nullptr),
    QV_SIZE_COMMAND(Size640x480, "&640x480", nullptr),
    QV_SIZE_COMMAND(Size800x600, "&800x600", nullptr),
    QV_SIZE_COMMAND(Size1024x768, "1&024x768", nullptr),
    QV_SIZE_COMMAND(Size1280x800, "1280x800", nullptr),
    QV_SIZE_COMMAND(Size1680x1050, "1680x1050", nullptr),
    QV_SIZE_COMMAND(Size1920x1080, "1920x1080", nullptr),
    QV_SIZE_COMMAND(Size1920x1200, "1920x1200", nullptr),
    QV_SIZE_COMMAND(Size2048x2048, "&2048x2048", nullptr),
    QV_SIZE_COMMAND(Size2560x1600, "2560x1600", nullptr),
    QV_SIZE_COMMAND(Size4096x4096, "&4096x4096", nullptr),
    QV_SIZE_COMMAND(Size8192x8192, "8192x8192", nullptr),
    QV_SIZE_COMMAND(Size16384x16384, "16384x16384", nullptr),

    {Id::BuildFractal, "BuildFractal", "BUILD_FRACTAL", "&Build Fractal\tF7", Keys(Qt::Key_F7), 7,
     "Build fractal", "Build fractal", [](Ctx& c) { c.doc->OnBuild(); }, NotBuilding, nullptr},
    // Ctrl+Break: X reports it as Ctrl+Pause, other platforms as Ctrl+Cancel.
    {Id::BuildStop, "BuildStop", "BUILD_STOP", "&Stop Building\tShift-F7",
     Keys(Qt::SHIFT | Qt::Key_F7, Qt::CTRL | Qt::Key_Pause, Qt::CTRL | Qt::Key_Cancel), 8,
     "Stop buillding process", "Stop", [](Ctx& c) { c.doc->OnStopBuild(); },
     [](const Ctx& c) { return c.doc && c.doc->IsBuilding(); }, nullptr},
    {Id::BuildPrevSample, "BuildPrevSample", "BUILD_PREV_SAMPLE", "&Previous sample\tCtrl-PgUp",
     Keys(Qt::CTRL | Qt::Key_PageUp), 5, "Previous Sample", "Previous Sample",
     [](Ctx& c) { c.doc->OnSampleStep(-1); },
     [](const Ctx& c) { return NotBuilding(c) && g_nSampleIndex > 0; }, nullptr},
    {Id::BuildNextSample, "BuildNextSample", "BUILD_NEXT_SAMPLE", "&Next sample\tCtrl-PgDn",
     Keys(Qt::CTRL | Qt::Key_PageDown), 6, "Next Sample", "Next Sample", [](Ctx& c) { c.doc->OnSampleStep(1); },
     [](const Ctx& c) { return NotBuilding(c) && g_nSampleIndex < SampleCatalog::Count() - 1; }, nullptr},
    {Id::BuildAutobuild, "BuildAutobuild", "BUILD_AUTOBUILD", "&Auto Build", Keys(), -1,
     "Build automatically on document open", "Build on open", [](Ctx&) { g_bAutoBuild = !g_bAutoBuild; },
     nullptr, [](const Ctx&) { return g_bAutoBuild; }},

    {Id::WindowNext, "WindowNext", "WINDOW_NEXT", "&Next Window\tF6", Keys(Qt::Key_F6), -1,
     "Switch to the next document window", "Next Window", [](Ctx& c) { c.frame->MDINext(); }, nullptr,
     nullptr},
    {Id::WindowCascade, "WindowCascade", "WINDOW_CASCADE", "&Cascade", Keys(), -1,
     "Arrange windows so they overlap", "Cascade Windows", [](Ctx& c) { c.frame->MDICascade(); }, HasWindow,
     nullptr},
    {Id::WindowTile, "WindowTile", "WINDOW_TILE_HORZ", "&Tile", Keys(), -1,
     "Arrange windows as non-overlapping tiles", "Tile Windows",
     [](Ctx& c) { c.frame->GetMDIClient()->tileSubWindows(); }, HasWindow, nullptr},
    {Id::WindowArrange, "WindowArrange", "WINDOW_ARRANGE", "&Arrange Icons", Keys(), -1,
     "Arrange icons at the bottom of the window", "Arrange Icons", [](Ctx& c) { c.frame->MDIIconArrange(); },
     HasWindow, nullptr},
    {Id::Help, "Help", "HELP", "&Help", Keys(), -1, "Display help for current task or command", "Help",
     [](Ctx& c) { c.app->OnHelp(); }, nullptr, nullptr},
    {Id::HelpAbout, "HelpAbout", "HELP_ABOUT", "&About Quorvane...", Keys(), 9,
     "Display program information, version number and copyright", "About", [](Ctx& c) { c.app->OnAppAbout(); },
     nullptr, nullptr},
    // Gives a tester a crash for the reporter to catch; on no menu.
    {Id::TestCrash, "TestCrash", nullptr, "", Keys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10), -1, "", "",
     [](Ctx& c) { c.app->OnTestCrash(); }, nullptr, nullptr},
};
// Checks only the count; the order against CommandId is not checked here.
static_assert(std::size(kCommands) == kCommandCount);

#undef QV_SIZE_COMMAND

// One size per fixed-size id, in the ids' order; FixedImageSize indexes it by the id's offset from
// Size100x100.
constexpr QSize kImageSizes[] = {{100, 100},   {320, 240},   {640, 480},   {800, 600},    {1024, 768},
                                 {1280, 800},  {1680, 1050}, {1920, 1080}, {1920, 1200},  {2048, 2048},
                                 {2560, 1600}, {4096, 4096}, {8192, 8192}, {16384, 16384}};
// The range from Size100x100 to Size16384x16384, counting both ends, must hold exactly as many ids
// as the table has sizes (14).
static_assert(std::size(kImageSizes) == std::size_t(Id::Size16384x16384) - std::size_t(Id::Size100x100) + 1);

using M = MenuItem;

// A plain menu entry; the fields after the id take their defaults.
constexpr M Item(Id id) {
    return {M::Item, id};
}
// Id::Count marks that a popup runs no command; its key and English title are the arguments
// PopupTitle takes.
constexpr M Popup(const char* key, const char* text) {
    return {M::Popup, Id::Count, key, text};
}
// Shown only while a document window is active.
constexpr M Doc(M item) {
    // Applies to any kind of entry: kMenu marks items, popups and a separator with it.
    item.documentOnly = true;
    return item;
}
// In kMenu each kEnd closes the latest open Popup, so Image Size nests in Build, and the separator
// after its kEnd belongs to Build again.
constexpr M kSeparator{M::Separator};
constexpr M kEnd{M::End};

// Entries of kinds RecentFiles, Samples and WindowList carry no command id. A popup marked with
// Doc, such as Edit, covers the whole submenu, while in View only the separator and the three
// margin items are marked.
const MenuItem kMenu[] = {
    Popup("FILE", "&File"),
    Item(Id::FileNew),
    Item(Id::FileOpen),
    Doc(Item(Id::FileClose)),
    Doc(Item(Id::FileSave)),
    Doc(Item(Id::FileSaveAs)),
    Doc(Item(Id::FileSaveBitmapAs)),
    kSeparator,
    Doc(Item(Id::FilePrint)),
    Doc(Item(Id::FilePrintPreview)),
    Item(Id::FilePrintSetup),
    kSeparator,
    {M::RecentFiles},
    kSeparator,
    Item(Id::FileExit),
    kEnd,
    Doc(Popup("EDIT", "&Edit")),
    Item(Id::EditUndo),
    kSeparator,
    Item(Id::EditCut),
    Item(Id::EditCopy),
    Item(Id::EditPaste),
    Item(Id::EditSelectAll),
    kSeparator,
    Item(Id::EditFind),
    Item(Id::EditRepeat),
    Item(Id::EditReplace),
    kSeparator,
    Item(Id::EditToggleMarker),
    Item(Id::EditFindNextMarker),
    Item(Id::EditFindPrevMarker),
    kEnd,
    Popup("VIEW", "&View"),
    Item(Id::ViewToolbar),
    Item(Id::ViewStatusBar),
    Item(Id::ViewOutputLog),
    Item(Id::ViewClearOutputLog),
    Doc(kSeparator),
    Doc(Item(Id::ViewLineNumbers)),
    Doc(Item(Id::ViewSelectionMargin)),
    Doc(Item(Id::ViewFoldMargin)),
    kSeparator,
    Item(Id::ViewOptions),
    kEnd,
    Doc(Popup("BUILD", "&Build")),
    Popup("BUILD_IMAGE_SIZE", "&Image Size"),
    Item(Id::SizeCustom),
    Item(Id::SizeUseWindow),
    kSeparator,
    Item(Id::Size100x100),
    Item(Id::Size320x240),
    Item(Id::Size640x480),
    Item(Id::Size800x600),
    Item(Id::Size1024x768),
    Item(Id::Size1280x800),
    Item(Id::Size1680x1050),
    Item(Id::Size1920x1080),
    Item(Id::Size1920x1200),
    Item(Id::Size2048x2048),
    Item(Id::Size2560x1600),
    Item(Id::Size4096x4096),
    Item(Id::Size8192x8192),
    Item(Id::Size16384x16384),
    kEnd,
    kSeparator,
    Item(Id::BuildFractal),
    Item(Id::BuildStop),
    Item(Id::BuildPrevSample),
    Item(Id::BuildNextSample),
    kSeparator,
    Item(Id::BuildAutobuild),
    kEnd,
    Popup("SAMPLES", "&Samples"),
    {M::Samples},
    kEnd,
    Doc(Popup("WINDOW", "&Window")),
    Item(Id::WindowNext),
    Item(Id::WindowCascade),
    Item(Id::WindowTile),
    Item(Id::WindowArrange),
    {M::WindowList},
    kEnd,
    Popup("HELP", "&Help"),
    Item(Id::Help),
    kSeparator,
    Item(Id::HelpAbout),
    kEnd,
};

// Id::Count stands between groups; every other id here has an image index from 0 to 9 in
// kCommands.
const CommandId kToolBar[] = {
    Id::FileNew,         Id::FileOpen,     Id::FileSave,  Id::FileSaveBitmapAs, Id::Count,
    Id::ViewOutputLog,   Id::Count,        Id::BuildPrevSample, Id::BuildNextSample, Id::Count,
    Id::BuildFractal,    Id::BuildStop,    Id::Count,     Id::HelpAbout,
};

} // namespace

// A view of the static table, valid for the whole run.
std::span<const Command> Commands() {
    return kCommands;
}

// No bounds check: id must name a command, never Id::Count, and the entry is the right one only
// while the table keeps CommandId order.
const Command& CommandOf(CommandId id) {
    return kCommands[std::size_t(id)];
}

// Custom and window sizes count as size commands too; the test takes every size id to lie between
// SizeCustom and Size16384x16384, as they do in the table.
bool IsImageSizeCommand(CommandId id) {
    return id >= Id::SizeCustom && id <= Id::Size16384x16384;
}

// Gives an empty QSize for SizeCustom, SizeUseWindow and every non-size id. Size640x480 sits 2
// after Size100x100 and gives 640 by 480.
QSize FixedImageSize(CommandId id) {
    if (id < Id::Size100x100 || id > Id::Size16384x16384)
        return {};
    // The offset matches kImageSizes only while the size ids stay consecutive, which the
    // static_assert above checks by count.
    return kImageSizes[std::size_t(id) - std::size_t(Id::Size100x100)];
}

std::span<const MenuItem> MenuLayout() {
    return kMenu;
}
std::span<const CommandId> ToolBarLayout() {
    return kToolBar;
}

// English interfaces and keyless commands such as TestCrash keep the English text, and a missing
// translation falls back to it.
QString CommandText(const Command& command) {
    const QString english = QString::fromUtf8(command.text);
    if (IsEnglishUI() || !command.key)
        return english;
    // The English text, tab and shortcut included, is passed along with the key under the MENU
    // section.
    const char16_t* t = TheTranslator()->Translate("MENU", command.key, nullptr, Utf16Of(english));
    if (!t)
        return english;
    // The shortcut column shows the English key names, whatever the translation says.
    const qsizetype tab = english.indexOf(u'\t');
    // For "&Save\tCtrl+S" translated as T, the result is T followed by "\tCtrl+S"; a text with no
    // tab gets nothing appended.
    return QStringOf(t) + (tab >= 0 ? english.mid(tab) : QString());
}

// Like CommandText without the shortcut part, since popup titles carry none.
QString PopupTitle(const char* key, const char* english) {
    const QString text = QString::fromUtf8(english);
    if (IsEnglishUI())
        return text;
    const char16_t* t = TheTranslator()->Translate("MENU", key, nullptr, Utf16Of(text));
    // A null result means no translation and leaves the English title.
    return t ? QStringOf(t) : text;
}
