#ifndef QV_PLATFORM_FRAMEWORK_STRING_TABLE_H
#define QV_PLATFORM_FRAMEWORK_STRING_TABLE_H

#include "platform/framework/win_types.h"

#include <QString>
#include <span>

// One string resource. Command strings hold the status-bar prompt, then
// optionally "\n" and the toolbar tooltip.
struct StringEntry {
    UINT id;
    const char* text; // UTF-8
};

// Adds entries to the process-wide string table; later entries replace earlier
// ones with the same id. The framework's own strings are there from the start.
void AfxRegisterStrings(std::span<const StringEntry> entries);

// The string of the id, or an empty text when there is none.
QString AfxLoadString(UINT id);
bool AfxHasString(UINT id);

// The prompt (before the first line break) and the tooltip (after it) of a command.
QString AfxCommandPrompt(UINT id);
QString AfxCommandTooltip(UINT id);

// Replaces "%1", "%2" in a format string.
QString AfxFormatString(const QString& format, const QString& arg1, const QString& arg2 = QString());

#endif
