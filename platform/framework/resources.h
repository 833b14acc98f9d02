#ifndef QV_PLATFORM_FRAMEWORK_RESOURCES_H
#define QV_PLATFORM_FRAMEWORK_RESOURCES_H

#include "platform/framework/win_types.h"

#include <QIcon>
#include <QKeyCombination>
#include <QString>
#include <span>

// One line of a menu table. A table lists popups and their items in order;
// every Popup is closed by an End, as in a resource script:
//   {MenuEntry::Popup, "&File"}, {MenuEntry::Item, "&New\tCtrl+N", 57600},
//   {MenuEntry::Separator}, ..., {MenuEntry::End}
// Text after "\t" is shown as the shortcut column; the key itself comes from
// the accelerator table.
struct MenuEntry {
    enum Kind { Item, Separator, Popup, End };
    Kind kind;
    const char* text = nullptr; // UTF-8
    UINT id = 0;
    bool grayed = false; // disabled until an update handler enables it
};

// One accelerator: a key with its modifiers, and the command it sends.
struct AccelEntry {
    QKeyCombination key;
    UINT id;
};

// Toolbar buttons in order; ID_SEPARATOR (0) is a gap. Buttons take the images
// of the strip in order, separators take none.
struct ToolBarResource {
    std::span<const UINT> buttons;
    QString imageStrip; // file or Qt resource path of a strip of square images
    int imageSize = 16;
};

// Resources are registered once by id, before the windows that load them.
void AfxRegisterMenu(UINT id, std::span<const MenuEntry> entries);
void AfxRegisterAccelerators(UINT id, std::span<const AccelEntry> entries);
void AfxRegisterToolBar(UINT id, const ToolBarResource& toolbar);
void AfxRegisterIcon(UINT id, const QIcon& icon);

std::span<const MenuEntry> AfxFindMenu(UINT id);
std::span<const AccelEntry> AfxFindAccelerators(UINT id);
const ToolBarResource* AfxFindToolBar(UINT id);
QIcon AfxFindIcon(UINT id);

#endif
