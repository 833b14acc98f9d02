/*
 * Implements menu handles over QMenu and routes their items to one process-wide sink. Each command
 * item is a QAction that carries its numeric id in a dynamic property. Triggering it passes the id
 * to AfxSendMenuCommand, which hands it to the sink's command function, and each popup reports its
 * opening and closing to the sink's other two functions. CreateFromTable builds a whole bar from a
 * flat table, and CMenuCmdUI lets update handlers enable, check or rename one item by its
 * position.
 */
#include "platform/framework/menu.h"

#include "platform/framework/string_table.h"

#include <QAction>
#include <QMenu>
#include <vector>

namespace {

const char* const kIdProperty = "qv_command_id";

// A function-local static, so the sink exists on first use. Items and popups read it only when
// they fire, so a later AfxSetMenuSink also reaches menus that were built earlier.
MenuSink& sink() {
    static MenuSink s;
    return s;
}

// The action is parented to the menu, so it is deleted with it. The lambda reads the id back from
// the property each time it fires, so a later SetCommandId on the action changes what it sends.
QAction* makeItem(QMenu* menu, UINT id, const QString& text) {
    auto* action = new QAction(text, menu);
    SetCommandId(action, id);
    QObject::connect(action, &QAction::triggered, action,
                     [action] { AfxSendMenuCommand(CommandIdOf(action)); });
    return action;
}

} // namespace

CMenuCmdUI::CMenuCmdUI(const CMenu& menu, int index) : m_menu(menu) {
    m_nIndex = index;
    m_nID = menu.GetMenuItemID(index);
}

void CMenuCmdUI::Enable(bool on) {
    CCmdUI::Enable(on);
    if (QAction* a = m_menu.GetItem(m_nIndex))
        a->setEnabled(on);
}

// Any nonzero value shows a tick. The item is made checkable first because setChecked has no
// effect on a non-checkable action.
void CMenuCmdUI::SetCheck(int check) {
    if (QAction* a = m_menu.GetItem(m_nIndex)) {
        a->setCheckable(true);
        a->setChecked(check != 0);
    }
}

void CMenuCmdUI::SetText(const QString& text) {
    m_menu.SetMenuString(m_nIndex, text);
}

UINT CommandIdOf(const QAction* action) {
    return action ? action->property(kIdProperty).toUInt() : 0;
}

void SetCommandId(QAction* action, UINT id) {
    action->setProperty(kIdProperty, id);
    // An empty prompt or tooltip leaves the action's existing tip in place.
    const QString prompt = AfxCommandPrompt(id);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    const QString tip = AfxCommandTooltip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
}

void AfxSetMenuSink(MenuSink s) {
    sink() = std::move(s);
}

void AfxSendMenuCommand(UINT id) {
    // Copied: the command may replace the sink (closing the frame).
    auto command = sink().command;
    // Id 0 is dropped, so actions without an id send nothing.
    if (command && id != 0)
        command(id);
}

// A stack holds the open popups. For Popup File, Item Open, End, Item Help, the stack goes [bar]
// to [bar, File]; Open goes into File; End returns to [bar]; Help goes on the bar. End never pops
// the bar itself, so an extra End is ignored, while a missing End leaves the later entries nested.
CMenu CMenu::CreateFromTable(std::span<const MenuEntry> entries) {
    CMenu bar = CreatePopupMenu();
    std::vector<CMenu> stack{bar};
    for (const MenuEntry& e : entries) {
        CMenu& current = stack.back();
        switch (e.kind) {
        case MenuEntry::Popup:
            stack.push_back(current.AppendPopup(QString::fromUtf8(e.text)));
            break;
        case MenuEntry::End:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case MenuEntry::Separator:
            current.AppendSeparator();
            break;
        case MenuEntry::Item:
            current.AppendMenu(e.id, QString::fromUtf8(e.text))->setEnabled(!e.grayed);
            break;
        }
    }
    return bar;
}

CMenu CMenu::CreatePopupMenu() {
    return CMenu(new QMenu);
}

void CMenu::DestroyMenu() {
    delete m_hMenu.data();
    m_hMenu = nullptr;
}

int CMenu::GetMenuItemCount() const {
    return m_hMenu ? int(m_hMenu->actions().size()) : 0;
}

// Every positional accessor goes through this bounds check, so a bad position or a null handle
// gives nullptr instead of an out-of-range access.
QAction* CMenu::GetItem(int pos) const {
    if (!m_hMenu || pos < 0 || pos >= GetMenuItemCount())
        return nullptr;
    return m_hMenu->actions().at(pos);
}

UINT CMenu::GetMenuItemID(int pos) const {
    QAction* a = GetItem(pos);
    if (!a || a->menu())
        return UINT(-1);
    // Separators made by AppendSeparator carry no id property; they report 0 here and not the
    // property value.
    return a->isSeparator() ? 0 : CommandIdOf(a);
}

QString CMenu::GetMenuString(int pos) const {
    QAction* a = GetItem(pos);
    return a ? a->text() : QString();
}

bool CMenu::SetMenuString(int pos, const QString& text) {
    QAction* a = GetItem(pos);
    if (!a)
        return false;
    a->setText(text);
    return true;
}

CMenu CMenu::GetSubMenu(int pos) const {
    QAction* a = GetItem(pos);
    return CMenu(a ? a->menu() : nullptr);
}

int CMenu::FindPopup(const CMenu& popup) const {
    for (int i = 0; i < GetMenuItemCount(); ++i)
        if (popup.m_hMenu && GetItem(i)->menu() == popup.m_hMenu)
            return i;
    return -1;
}

// The search is depth-first: a nested popup is searched before the later items of this menu, so
// with duplicate ids the first match in that order wins.
QAction* CMenu::FindCommand(UINT id) const {
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        QAction* a = GetItem(i);
        if (a->menu()) {
            if (QAction* found = CMenu(a->menu()).FindCommand(id))
                return found;
        } else if (!a->isSeparator() && CommandIdOf(a) == id) {
            return a;
        }
    }
    return nullptr;
}

QAction* CMenu::AppendMenu(UINT id, const QString& text) {
    return InsertMenu(GetMenuItemCount(), id, text);
}

QAction* CMenu::InsertMenu(int pos, UINT id, const QString& text) {
    if (!m_hMenu)
        return nullptr;
    QAction* action = makeItem(m_hMenu, id, text);
    // When pos is at or past the end, GetItem returns nullptr and insertAction appends the action.
    m_hMenu->insertAction(GetItem(pos), action);
    return action;
}

void CMenu::AppendSeparator() {
    if (m_hMenu)
        m_hMenu->addSeparator();
}

CMenu CMenu::AppendPopup(const QString& text) {
    if (!m_hMenu)
        return CMenu();
    auto* popup = new QMenu(text, m_hMenu);
    // Each lambda looks up the sink when the popup shows or hides, not when the popup is created.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        if (auto show = sink().aboutToShow)
            show(popup);
    });
    QObject::connect(popup, &QMenu::aboutToHide, popup, [popup] {
        if (auto hide = sink().aboutToHide)
            hide(popup);
    });
    m_hMenu->addMenu(popup);
    return CMenu(popup);
}

bool CMenu::DeleteMenu(int pos) {
    QAction* a = GetItem(pos);
    if (!a)
        return false;
    // For a popup, the popup is deleted rather than the action, since its action belongs to the
    // popup. A plain action is deleted only when this menu owns it; one added from elsewhere is
    // only removed.
    QMenu* popup = a->menu();
    m_hMenu->removeAction(a);
    if (popup)
        delete popup;
    else if (a->parent() == m_hMenu)
        delete a;
    return true;
}

void CMenu::DeleteAllItems() {
    // Items are removed from the end so that the remaining positions stay valid.
    while (GetMenuItemCount() > 0)
        DeleteMenu(GetMenuItemCount() - 1);
}
