#ifndef QV_PLATFORM_SYSTEM_SHELL_OPEN_H
#define QV_PLATFORM_SYSTEM_SHELL_OPEN_H

#include <QString>
#include <QUrl>
#include <functional>

// Opens a file or a web address with the desktop's preferred application.
// A local path is taken as a file. False when the desktop refuses it.
bool ShellOpen(const QString& pathOrUrl);

// Receives the open requests in place of the desktop (for tests); an empty
// handler restores the desktop.
using ShellOpenHandler = std::function<bool(const QUrl& url)>;
void SetShellOpenHandler(ShellOpenHandler handler);

#endif
