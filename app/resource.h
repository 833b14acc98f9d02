#ifndef QV_APP_RESOURCE_H
#define QV_APP_RESOURCE_H

#include "platform/framework/command_ids.h"
#include "platform/framework/win_types.h"

// Resource ids: the main frame (menu, icon, accelerators, toolbar, title) and
// the script document template (menu, icon, template string).
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_FRACTALTYPE = 129;

// Strings beside the command prompts.
constexpr UINT IDS_PRINT_HEADER = 130; // "%1 - Printed on %2"
constexpr UINT IDS_PRINT_FOOTER = 131; // "Page %1"
constexpr UINT IDS_OUTPUT_LOG = 1010;

// The About box and its controls.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDC_HAND_CURSOR = 139;
constexpr UINT IDC_URL_LABEL = 1015;
constexpr UINT IDC_ABOUTBOX_VERSION = 1016;
constexpr UINT IDC_ABOUTBOX_VLS = 1017;
constexpr UINT IDC_ABOUTBOX_AUTHORS = 1018;

// The output log: the docking bar and the edit control inside it.
constexpr UINT IDW_LOG_BAR = 123;
constexpr UINT IDC_LOG_EDIT = 1010;

// Script editor commands.
constexpr UINT ID_VIEW_LINE_NUMBERS = 32771;
constexpr UINT ID_VIEW_SELECTION_MARGIN = 32779;
constexpr UINT ID_VIEW_FOLD_MARGIN = 32780;
constexpr UINT ID_EDIT_TOOGLE_MARKER = 32781;
constexpr UINT ID_EDIT_FIND_NEXT_MARKER = 32783;
constexpr UINT ID_EDIT_FIND_PREV_MARKER = 32784;

// Image sizes: fixed sizes 32750 ("100x100") to 32763 ("16384x16384"), then
// the custom size and the window's size.
constexpr UINT ID_SIZE_FIRST = 32750;
constexpr UINT ID_SIZE_LAST_FIXED = 32763;
constexpr UINT ID_SIZE_CUSTOM = 32764;
constexpr UINT ID_SIZE_USE_WINDOW = 32765;

// Building and samples.
constexpr UINT ID_BUILD_FRACTAL = 32800;
constexpr UINT ID_BUILD_STOP = 32801;
constexpr UINT ID_BUILD_PREV_SAMPLE = 32802;
constexpr UINT ID_BUILD_NEXT_SAMPLE = 32803;
constexpr UINT ID_BUILD_AUTOBUILD = 32804;
constexpr UINT ID_FILE_SAVE_BITMAP_AS = 32812;
constexpr UINT ID_VIEW_OPTIONS = 32814;
constexpr UINT ID_VIEW_TOOGLE_OUTPUTLOG = 32817;
constexpr UINT ID_VIEW_CLEAR_OUTPUTLOG = 32818;
constexpr UINT ID_WINDOW_NEXT = 32830;
constexpr UINT ID_TEST_BUGTRAP = 32831;

// A command that the image view posts to itself.
constexpr UINT FIT_TO_IMAGE = 32901;

// Samples menu items: 34000 + the catalog entry's index. 34000 is also the
// placeholder "First Sample" of both menus.
constexpr UINT ID_SAMPLES_FIRSTSAMPLE = 34000;
constexpr UINT ID_SAMPLES_LAST = 36000;

// The caret's line and column in the status bar.
constexpr UINT ID_INDICATOR_LINE = 59446;

// The main frame's status refresh and its timer.
constexpr UINT WM_STATUS_REFRESH = WM_USER + 11;
constexpr UINT STATUS_TIMER = 1;
constexpr int STATUS_TIMER_PERIOD_MS = 250;

#endif
