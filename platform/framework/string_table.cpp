/*
 * Keeps one process-wide table from string id to text. It is seeded with the framework's strings
 * on first use and guarded by a mutex, so strings can be registered and loaded from any thread.
 * Command strings are split at their first line break into a status-bar prompt and a tooltip. A
 * separate helper fills "%1" and "%2" in a format string in a single pass.
 */
#include "platform/framework/string_table.h"

#include "platform/framework/command_ids.h"

#include <QHash>
#include <QMutex>

namespace {

// Prompts of the commands the framework itself provides.
const StringEntry kFrameworkStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_OPENFILE, "Open"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_DIRECT, "Print the active document with the current options\nQuick Print"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_EDIT_COPY, "Copy the selection to the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection to the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert the Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Repeat the last search\nFind Next"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_HELP, "Display help for current task or command\nHelp"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
};

// Built on the first call to table(); a function-local static is initialised exactly once, even
// when several threads reach it.
struct Table {
    QMutex mutex;
    QHash<UINT, QString> strings;
    Table() {
        for (const StringEntry& e : kFrameworkStrings)
            strings.insert(e.id, QString::fromUtf8(e.text));
    }
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

void AfxRegisterStrings(std::span<const StringEntry> entries) {
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    for (const StringEntry& e : entries)
        t.strings.insert(e.id, QString::fromUtf8(e.text));
}

QString AfxLoadString(UINT id) {
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    // An absent id yields an empty string; AfxHasString tells that apart from an id registered
    // with an empty text.
    return t.strings.value(id);
}

bool AfxHasString(UINT id) {
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.strings.contains(id);
}

QString AfxCommandPrompt(UINT id) {
    // Gives the text before the first line break, or the whole string when there is none. Example:
    // "Create a new document\nNew" gives "Create a new document".
    return AfxLoadString(id).section(QLatin1Char('\n'), 0, 0);
}

QString AfxCommandTooltip(UINT id) {
    const QString text = AfxLoadString(id);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // Empty when there is no line break. Otherwise it is everything after the first one, so
    // "Print\nQuick Print" gives "Quick Print".
    return nl < 0 ? QString() : text.mid(nl + 1);
}

QString AfxFormatString(const QString& format, const QString& arg1, const QString& arg2) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" followed by anything other than 1 or 2, or a "%" at the end, is copied unchanged.
        if (format[i] == QLatin1Char('%') && i + 1 < format.size()) {
            if (format[i + 1] == QLatin1Char('1')) {
                // Inserted text is not scanned again, so an argument that contains "%2" stays
                // literal. Example: "Save changes to %1?" with "a.txt" gives "Save changes to
                // a.txt?".
                out += arg1;
                ++i;
                continue;
            }
            if (format[i + 1] == QLatin1Char('2')) {
                out += arg2;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
