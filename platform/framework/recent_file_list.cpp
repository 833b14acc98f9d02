/*
 * Keeps a bounded, newest-first list of absolute file paths. It persists the list to profile
 * values named by putting 1..size into the entry format, and rebuilds a run of menu items from it.
 * The run starts at the item being updated and covers the following items with ids above FILE1 up
 * to LAST. The first item doubles as the placeholder, and its own text is remembered so it can be
 * put back when the list empties.
 */
#include "platform/framework/recent_file_list.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/menu.h"
#include "platform/framework/win_app.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

// Dynamic property kept on the first menu action between updates: true while the action shows a
// file rather than the placeholder.
const char* const kShowsFileProperty = "qv_recent_file";

QString normalised(const QString& path) {
    // Relative paths are made absolute and "." and ".." are removed, so "dir/../a.txt" and "a.txt"
    // compare as the same file.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CRecentFileList::CRecentFileList(int size, const QString& section, const QString& entryFormat)
    : m_nSize(size), m_section(section), m_entryFormat(entryFormat) {}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty() || m_nSize <= 0)
        return;
    const QString file = normalised(path);
    // An existing entry moves to the front instead of being duplicated. When the list is full, the
    // oldest entries are dropped from the end.
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void CRecentFileList::ReadList(const CWinApp& app) {
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString file = app.GetProfileString(m_section, m_entryFormat.arg(i + 1));
        // Stored paths are taken as they are (not normalised); empty and repeated values are
        // skipped, so gaps close up.
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
}

void CRecentFileList::WriteList(CWinApp& app) const {
    for (int i = 0; i < m_nSize; ++i)
        app.WriteProfileString(m_section, m_entryFormat.arg(i + 1), m_files.value(i));
}

QString CRecentFileList::GetDisplayName(int index) const {
    return QStringLiteral("&%1 %2").arg(index + 1).arg(QDir::toNativeSeparators(m_files.value(index)));
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) {
    auto* menuUi = dynamic_cast<CMenuCmdUI*>(ui);
    if (!menuUi) {
        ui->Enable(!m_files.isEmpty());
        return;
    }
    CMenu& menu = menuUi->m_menu;
    const int first = ui->m_nIndex;
    // Deletes the items after the first whose ids are in (FILE1, LAST], stopping at the first item
    // outside that range.
    while (first + 1 < menu.GetMenuItemCount() && menu.GetMenuItemID(first + 1) > ID_FILE_MRU_FILE1 &&
           menu.GetMenuItemID(first + 1) <= ID_FILE_MRU_LAST)
        menu.DeleteMenu(first + 1);
    // The first item stays: it is the placeholder while the list is empty,
    // and keeps whatever text (a translation) the placeholder was given.
    QAction* item = menu.GetItem(first);
    const bool showsFile = item->property(kShowsFileProperty).toBool();
    if (m_files.isEmpty()) {
        if (showsFile)
            item->setText(m_placeholder);
        item->setProperty(kShowsFileProperty, false);
        item->setEnabled(false);
        return;
    }
    if (!showsFile)
        m_placeholder = item->text();
    item->setText(GetDisplayName(0));
    item->setProperty(kShowsFileProperty, true);
    item->setEnabled(true);
    for (int i = 1; i < m_files.size(); ++i)
        menu.InsertMenu(first + i, ID_FILE_MRU_FILE1 + UINT(i), GetDisplayName(i));
}
