#ifndef QV_PLATFORM_SYSTEM_PROGRAM_PATH_H
#define QV_PLATFORM_SYSTEM_PROGRAM_PATH_H

#include <QString>

// Full path of the running program file.
QString ModuleFilePath();

// The folder part of a path, without a trailing separator; "." when the path
// has no folder part, "/" for a file in the root folder.
QString FolderOfPath(const QString& path);

#endif
