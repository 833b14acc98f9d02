#ifndef QV_PLATFORM_FRAMEWORK_RECENT_FILE_LIST_H
#define QV_PLATFORM_FRAMEWORK_RECENT_FILE_LIST_H

#include "platform/framework/win_types.h"

#include <QString>
#include <QStringList>

class CCmdUI;
class CWinApp;

// The most recently used files, newest first, kept in the profile as
// section "Recent File List", values "File1" ... "FileN".
class CRecentFileList {
public:
    CRecentFileList(int size, const QString& section = QStringLiteral("Recent File List"),
                    const QString& entryFormat = QStringLiteral("File%1"));

    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_files.size()); }
    QString operator[](int index) const { return m_files.value(index); }

    // Puts the file first; the same file (by absolute path) is never listed twice.
    void Add(const QString& path);
    void Remove(int index);

    void ReadList(const CWinApp& app);
    void WriteList(CWinApp& app) const;

    // Replaces the menu's recent-file items (from the item of the update) with
    // the list, or shows the placeholder disabled when the list is empty.
    void UpdateMenu(CCmdUI* ui);
    // "&1 name" for the menu.
    QString GetDisplayName(int index) const;

private:
    int m_nSize;
    QString m_section;
    QString m_entryFormat;
    QStringList m_files;
    QString m_placeholder;
};

#endif
