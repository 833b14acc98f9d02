#ifndef QV_APP_MENUS_H
#define QV_APP_MENUS_H

#include "platform/framework/resources.h"
#include "platform/framework/string_table.h"

#include <span>

// The program's resources: menu 128 (no document open), menu 129 (a document
// window active), accelerator table 128, toolbar 128, the string table with
// every command's prompt and tooltip, and the icons.
std::span<const MenuEntry> MainMenuTable();
std::span<const MenuEntry> DocumentMenuTable();
std::span<const AccelEntry> AcceleratorTable();
std::span<const UINT> ToolBarButtons();
std::span<const StringEntry> StringTable();

// Registers all of them with the framework; safe to call more than once.
void RegisterResources();

#endif
