#ifndef QV_PLATFORM_FRAMEWORK_MENU_H
#define QV_PLATFORM_FRAMEWORK_MENU_H

#include "platform/framework/cmd_target.h"
#include "platform/framework/resources.h"

#include <QPointer>
#include <functional>

#include <QMenu>
class QWidget;

// A handle on a menu: a menu bar's list of popups or one popup. Like a window
// handle it does not own the menu; DestroyMenu deletes it. Items are addressed
// by position; command items carry their numeric id.
class CMenu {
public:
    CMenu() = default;
    explicit CMenu(QMenu* menu) : m_hMenu(menu) {}

    // Builds a menu bar from a table (see MenuEntry).
    static CMenu CreateFromTable(std::span<const MenuEntry> entries);
    static CMenu CreatePopupMenu();

    QMenu* GetSafeHmenu() const { return m_hMenu; }
    bool IsNull() const { return m_hMenu.isNull(); }
    void DestroyMenu();

    int GetMenuItemCount() const;
    // 0 for a separator, UINT(-1) for a popup or a position past the end.
    UINT GetMenuItemID(int pos) const;
    QString GetMenuString(int pos) const;
    // Replaces the text at the position, keeping its id or popup.
    bool SetMenuString(int pos, const QString& text);
    CMenu GetSubMenu(int pos) const;
    QAction* GetItem(int pos) const;
    // Position of a popup among this menu's items, or -1.
    int FindPopup(const CMenu& popup) const;
    // The item with the command id, searched through every popup.
    QAction* FindCommand(UINT id) const;

    QAction* AppendMenu(UINT id, const QString& text);
    QAction* InsertMenu(int pos, UINT id, const QString& text);
    void AppendSeparator();
    CMenu AppendPopup(const QString& text);
    // Removes the item; a popup's menu is deleted with it.
    bool DeleteMenu(int pos);
    void DeleteAllItems();

    bool operator==(const CMenu& other) const { return m_hMenu == other.m_hMenu; }

private:
    QPointer<QMenu> m_hMenu;
};

// The update state of one menu item: the item at m_nIndex of m_menu.
class CMenuCmdUI : public CCmdUI {
public:
    CMenuCmdUI(const CMenu& menu, int index);
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const QString& text) override;

    CMenu m_menu;
};

// The command id of a menu item or toolbar button (0 for none).
UINT CommandIdOf(const QAction* action);
void SetCommandId(QAction* action, UINT id);

// Where menus report to: the frame that shows them gets chosen commands, and
// each popup (with its menu handle) just before it opens and after it closes.
struct MenuSink {
    std::function<void(UINT id)> command;
    std::function<void(QMenu* popup)> aboutToShow;
    std::function<void(QMenu* popup)> aboutToHide;
};
void AfxSetMenuSink(MenuSink sink);
void AfxSendMenuCommand(UINT id);

#endif
