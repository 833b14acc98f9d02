/*
 * Holds the program's resource tables as constant data and registers them all under their resource
 * ids at start-up. The tables are the menu bar used with no document window, the one used with a
 * document window, the keyboard shortcuts, the toolbar's button order and the strings. A menu is a
 * flat list: each Popup opens a popup, Item and Separator rows fill the innermost open one, and
 * End closes it, so a Popup met before an End nests inside the open one. The span functions give
 * other code read access to the same arrays.
 */
#include "app/menus.h"

#include "app/resource.h"

#include <QIcon>

namespace {

// The bar used while no document window is open. It has only File, View, Samples and Help, and its
// File popup has no Close, Save or Print entries. Recent File and First Sample are the only
// entries here whose fourth field is true.
const MenuEntry kMainMenu[] = {
    {MenuEntry::Popup, "&File"},
    {MenuEntry::Item, "&New\tCtrl+N", ID_FILE_NEW},
    {MenuEntry::Item, "&Open...\tCtrl+O", ID_FILE_OPEN},
    {MenuEntry::Separator},
    {MenuEntry::Item, "P&rint Setup...", ID_FILE_PRINT_SETUP},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Recent File", ID_FILE_MRU_FILE1, true},
    {MenuEntry::Separator},
    {MenuEntry::Item, "E&xit", ID_APP_EXIT},
    {MenuEntry::End},
    {MenuEntry::Popup, "&View"},
    {MenuEntry::Item, "&Toolbar", ID_VIEW_TOOLBAR},
    {MenuEntry::Item, "&Status Bar", ID_VIEW_STATUS_BAR},
    {MenuEntry::Item, "&Output Log", ID_VIEW_TOOGLE_OUTPUTLOG},
    {MenuEntry::Item, "&Clear Otput Log", ID_VIEW_CLEAR_OUTPUTLOG},
    {MenuEntry::Separator},
    {MenuEntry::Item, "O&ptions\tF4", ID_VIEW_OPTIONS},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Samples"},
    {MenuEntry::Item, "First Sample", ID_SAMPLES_FIRSTSAMPLE, true},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Help"},
    {MenuEntry::Item, "&Help", ID_HELP},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&About Quorvane...", ID_APP_ABOUT},
    {MenuEntry::End},
};

// The bar for an open document window; it adds Edit, Build and Window. Image Size is a popup
// inside Build: its End closes only that popup, so the Separator after it belongs to Build again.
// The fourteen size items use numeric ids that rise by one in the listed order: 100x100 has 32750,
// and 16384x16384 has 32763.
const MenuEntry kDocumentMenu[] = {
    {MenuEntry::Popup, "&File"},
    {MenuEntry::Item, "&New\tCtrl+N", ID_FILE_NEW},
    {MenuEntry::Item, "&Open...\tCtrl+O", ID_FILE_OPEN},
    {MenuEntry::Item, "&Close", ID_FILE_CLOSE},
    {MenuEntry::Item, "&Save\tCtrl+S", ID_FILE_SAVE},
    {MenuEntry::Item, "Save &As...", ID_FILE_SAVE_AS},
    {MenuEntry::Item, "Save &Bitmap As...", ID_FILE_SAVE_BITMAP_AS},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Print...\tCtrl+P", ID_FILE_PRINT},
    {MenuEntry::Item, "Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {MenuEntry::Item, "P&rint Setup...", ID_FILE_PRINT_SETUP},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Recent File", ID_FILE_MRU_FILE1, true},
    {MenuEntry::Separator},
    {MenuEntry::Item, "E&xit", ID_APP_EXIT},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Edit"},
    {MenuEntry::Item, "&Undo\tCtrl+Z", ID_EDIT_UNDO},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Cu&t\tCtrl+X", ID_EDIT_CUT},
    {MenuEntry::Item, "&Copy\tCtrl+C", ID_EDIT_COPY},
    {MenuEntry::Item, "&Paste\tCtrl+V", ID_EDIT_PASTE},
    {MenuEntry::Item, "Select &All\tCtrl+A", ID_EDIT_SELECT_ALL},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Find\tCtrl+F", ID_EDIT_FIND},
    {MenuEntry::Item, "Find &Next\tF3", ID_EDIT_REPEAT},
    {MenuEntry::Item, "&Replace\tCtrl+H", ID_EDIT_REPLACE},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Toogle Bookmark\tCtrl+K", ID_EDIT_TOOGLE_MARKER},
    {MenuEntry::Item, "Find Next Bookmark\tF2", ID_EDIT_FIND_NEXT_MARKER},
    {MenuEntry::Item, "Find Previous Bookmark\tShift+F2", ID_EDIT_FIND_PREV_MARKER},
    {MenuEntry::End},
    {MenuEntry::Popup, "&View"},
    {MenuEntry::Item, "&Toolbar", ID_VIEW_TOOLBAR},
    {MenuEntry::Item, "&Status Bar", ID_VIEW_STATUS_BAR},
    {MenuEntry::Item, "&Output Log", ID_VIEW_TOOGLE_OUTPUTLOG},
    {MenuEntry::Item, "&Clear Otput Log", ID_VIEW_CLEAR_OUTPUTLOG},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Line Numbers", ID_VIEW_LINE_NUMBERS},
    {MenuEntry::Item, "S&election/Bookmark Margin", ID_VIEW_SELECTION_MARGIN},
    {MenuEntry::Item, "&Folding Margin", ID_VIEW_FOLD_MARGIN},
    {MenuEntry::Separator},
    {MenuEntry::Item, "O&ptions\tF4", ID_VIEW_OPTIONS},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Build"},
    {MenuEntry::Popup, "&Image Size"},
    {MenuEntry::Item, "&Custom Size", ID_SIZE_CUSTOM},
    {MenuEntry::Item, "Use &Window Size", ID_SIZE_USE_WINDOW},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&100x100", 32750},
    {MenuEntry::Item, "&320x240", 32751},
    {MenuEntry::Item, "&640x480", 32752},
    {MenuEntry::Item, "&800x600", 32753},
    {MenuEntry::Item, "1&024x768", 32754},
    {MenuEntry::Item, "1280x800", 32755},
    {MenuEntry::Item, "1680x1050", 32756},
    {MenuEntry::Item, "1920x1080", 32757},
    {MenuEntry::Item, "1920x1200", 32758},
    {MenuEntry::Item, "&2048x2048", 32759},
    {MenuEntry::Item, "2560x1600", 32760},
    {MenuEntry::Item, "&4096x4096", 32761},
    {MenuEntry::Item, "8192x8192", 32762},
    {MenuEntry::Item, "16384x16384", 32763},
    {MenuEntry::End},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Build Fractal\tF7", ID_BUILD_FRACTAL},
    {MenuEntry::Item, "&Stop Building\tShift-F7", ID_BUILD_STOP},
    {MenuEntry::Item, "&Previous sample\tCtrl-PgUp", ID_BUILD_PREV_SAMPLE},
    {MenuEntry::Item, "&Next sample\tCtrl-PgDn", ID_BUILD_NEXT_SAMPLE},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Auto Build", ID_BUILD_AUTOBUILD},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Samples"},
    {MenuEntry::Item, "First Sample", ID_SAMPLES_FIRSTSAMPLE, true},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Window"},
    {MenuEntry::Item, "&Next Window\tF6", ID_WINDOW_NEXT},
    {MenuEntry::Item, "&Cascade", ID_WINDOW_CASCADE},
    {MenuEntry::Item, "&Tile", ID_WINDOW_TILE_HORZ},
    {MenuEntry::Item, "&Arrange Icons", ID_WINDOW_ARRANGE},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Help"},
    {MenuEntry::Item, "&Help", ID_HELP},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&About Quorvane...", ID_APP_ABOUT},
    {MenuEntry::End},
};

// A command may have more than one key. Cut answers to Ctrl+X and Shift+Delete, Copy to Ctrl+C and
// Ctrl+Insert, Paste to Ctrl+V and Shift+Insert, and Undo to Ctrl+Z and Alt+Backspace. Stop
// Building has three keys. The last entry's command has no item in either menu bar, so only its
// key reaches it.
const AccelEntry kAccelerators[] = {
    {Qt::Key_F7, ID_BUILD_FRACTAL},
    {Qt::SHIFT | Qt::Key_F7, ID_BUILD_STOP},
    // Ctrl+Break: X reports it as Ctrl+Pause, other platforms as Ctrl+Cancel.
    {Qt::CTRL | Qt::Key_Pause, ID_BUILD_STOP},
    {Qt::CTRL | Qt::Key_Cancel, ID_BUILD_STOP},
    {Qt::CTRL | Qt::Key_PageUp, ID_BUILD_PREV_SAMPLE},
    {Qt::CTRL | Qt::Key_PageDown, ID_BUILD_NEXT_SAMPLE},
    {Qt::Key_F4, ID_VIEW_OPTIONS},
    {Qt::Key_F6, ID_WINDOW_NEXT},
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
    {Qt::CTRL | Qt::Key_F, ID_EDIT_FIND},
    {Qt::Key_F3, ID_EDIT_REPEAT},
    {Qt::CTRL | Qt::Key_H, ID_EDIT_REPLACE},
    {Qt::CTRL | Qt::Key_K, ID_EDIT_TOOGLE_MARKER},
    {Qt::Key_F2, ID_EDIT_FIND_NEXT_MARKER},
    {Qt::SHIFT | Qt::Key_F2, ID_EDIT_FIND_PREV_MARKER},
    {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10, ID_TEST_BUGTRAP},
};

// The toolbar's images follow its buttons in order; separators take none.
const UINT kToolBarButtons[] = {
    ID_FILE_NEW,          ID_FILE_OPEN,
    ID_FILE_SAVE,         ID_FILE_SAVE_BITMAP_AS,
    ID_SEPARATOR,         ID_VIEW_TOOGLE_OUTPUTLOG,
    ID_SEPARATOR,         ID_BUILD_PREV_SAMPLE,
    ID_BUILD_NEXT_SAMPLE, ID_SEPARATOR,
    ID_BUILD_FRACTAL,     ID_BUILD_STOP,
    ID_SEPARATOR,         ID_APP_ABOUT,
};

// Strings keyed by resource or command id. Several of them hold parts separated by newlines. The
// print header and footer carry the numbered placeholders %1 and %2, which their callers fill in.
// IDR_MAINFRAME maps to the program's name alone.
const StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Quorvane"},
    {IDR_FRACTALTYPE,
     "\nFractal\nFractal\nFractal Document (*.qvrb)\n.qvrb\nQuorvane.Document\nQuorvane Document"},
    {IDS_PRINT_HEADER, "%1 - Printed on %2"},
    {IDS_PRINT_FOOTER, "Page %1"},
    {IDS_OUTPUT_LOG, "Output Log"},
    {ID_INDICATOR_LINE, "Ln 999, Col 999"},
    {ID_SIZE_CUSTOM, "Set custom size of the image\nSet Image Size"},
    {ID_SIZE_USE_WINDOW, "Set image size the same as a window size\nUse window size"},
    {ID_VIEW_SELECTION_MARGIN, "Toggle display of Selection/Bookmark margin"},
    {ID_VIEW_FOLD_MARGIN, "Toggle display of folding margin"},
    {ID_EDIT_TOOGLE_MARKER, "Toogle Bookmark/Bookmark"},
    {ID_EDIT_FIND_NEXT_MARKER, "Find next Bookmark"},
    {ID_BUILD_FRACTAL, "Build fractal\nBuild fractal"},
    {ID_BUILD_STOP, "Stop buillding process\nStop"},
    {ID_BUILD_PREV_SAMPLE, "Previous Sample\nPrevious Sample"},
    {ID_BUILD_NEXT_SAMPLE, "Next Sample\nNext Sample"},
    {ID_BUILD_AUTOBUILD, "Build automatically on document open\nBuild on open"},
    {ID_FILE_SAVE_BITMAP_AS, "Save the active document as bitmap\nSave Bitmap As..."},
    {ID_VIEW_OPTIONS, "Options"},
    {ID_VIEW_TOOGLE_OUTPUTLOG, "Show or hide the Output Log\nToggle Output ToolBar"},
    {ID_VIEW_CLEAR_OUTPUTLOG, "Clear Otput Log"},
    {ID_WINDOW_NEXT, "Switch to the next document window\nNext Window"},
};

} // namespace

// The arrays are static, so each returned span stays valid for the whole run. Its size counts
// every row of the table, including the Separator and End rows.
std::span<const MenuEntry> MainMenuTable() {
    return kMainMenu;
}
std::span<const MenuEntry> DocumentMenuTable() {
    return kDocumentMenu;
}
std::span<const AccelEntry> AcceleratorTable() {
    return kAccelerators;
}
// The array has fourteen entries, four of them separators. The toolbar image therefore holds ten
// pictures, in the order of the other ten ids.
std::span<const UINT> ToolBarButtons() {
    return kToolBarButtons;
}
// Callers see the same entries that RegisterResources passes to AfxRegisterStrings.
std::span<const StringEntry> StringTable() {
    return kStrings;
}

// The resources must be initialised before the icons below are built, because both icon paths and
// the toolbar image point into the compiled resources.
void RegisterResources() {
    // The images are compiled into the library; a static library needs them named once.
    Q_INIT_RESOURCE(quorvane);
    AfxRegisterStrings(kStrings);
    // Each menu table is registered under its own id. IDR_MAINFRAME also keys the accelerators,
    // the toolbar and the program icon, and IDR_FRACTALTYPE keys the document icon.
    AfxRegisterMenu(IDR_MAINFRAME, kMainMenu);
    AfxRegisterMenu(IDR_FRACTALTYPE, kDocumentMenu);
    AfxRegisterAccelerators(IDR_MAINFRAME, kAccelerators);
    // The toolbar pairs the button order, the same array ToolBarButtons returns, with the image
    // strip from the compiled resources.
    AfxRegisterToolBar(IDR_MAINFRAME,
                       ToolBarResource{kToolBarButtons, QStringLiteral(":/res/toolbar.png"), 16});
    AfxRegisterIcon(IDR_MAINFRAME, QIcon(QStringLiteral(":/res/quorvane.png")));
    AfxRegisterIcon(IDR_FRACTALTYPE, QIcon(QStringLiteral(":/res/document.png")));
}
