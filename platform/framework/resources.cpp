/*
 * Holds one process-wide table per resource kind, keyed by id, in a function-local static.
 * Registering an id again replaces the earlier entry. A lookup of an unknown id gives an empty
 * span, a null pointer or a null icon. Menu and accelerator tables are stored as spans only, so
 * the arrays they view must outlive every lookup.
 */
#include "platform/framework/resources.h"

#include <QHash>

namespace {

struct Registry {
    QHash<UINT, std::span<const MenuEntry>> menus;
    QHash<UINT, std::span<const AccelEntry>> accelerators;
    QHash<UINT, ToolBarResource> toolbars;
    QHash<UINT, QIcon> icons;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void AfxRegisterMenu(UINT id, std::span<const MenuEntry> entries) {
    registry().menus.insert(id, entries);
}
void AfxRegisterAccelerators(UINT id, std::span<const AccelEntry> entries) {
    registry().accelerators.insert(id, entries);
}
void AfxRegisterToolBar(UINT id, const ToolBarResource& toolbar) {
    registry().toolbars.insert(id, toolbar);
}
void AfxRegisterIcon(UINT id, const QIcon& icon) {
    registry().icons.insert(id, icon);
}

std::span<const MenuEntry> AfxFindMenu(UINT id) {
    return registry().menus.value(id);
}
std::span<const AccelEntry> AfxFindAccelerators(UINT id) {
    return registry().accelerators.value(id);
}

const ToolBarResource* AfxFindToolBar(UINT id) {
    auto it = registry().toolbars.constFind(id);
    // Points into the hash, so a later toolbar registration may invalidate it.
    return it == registry().toolbars.constEnd() ? nullptr : &*it;
}

QIcon AfxFindIcon(UINT id) {
    return registry().icons.value(id);
}
