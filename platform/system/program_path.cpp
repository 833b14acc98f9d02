/*
 * Finds the program's file through the /proc/self/exe link, and splits the folder off a path at
 * its last slash.
 */
#include "platform/system/program_path.h"

#include <QFile>

QString ModuleFilePath() {
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString FolderOfPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    // For "/usr/bin/qv", slash is 8 and the result is "/usr/bin".
    return path.left(slash);
}
