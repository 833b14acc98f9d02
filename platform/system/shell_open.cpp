/*
 * Turns a path or address into a URL and passes it to the test handler if one is set, otherwise to
 * QDesktopServices.
 */
#include "platform/system/shell_open.h"

#include <QDesktopServices>
#include <QMutex>

namespace {
QMutex g_mutex;
ShellOpenHandler g_handler;
} // namespace

void SetShellOpenHandler(ShellOpenHandler handler) {
    QMutexLocker lock(&g_mutex);
    g_handler = std::move(handler);
}

bool ShellOpen(const QString& pathOrUrl) {
    const QUrl parsed(pathOrUrl);
    // A one-letter scheme does not count, so text such as "c:/x" is taken as a path.
    const bool isWebAddress = parsed.isValid() && parsed.scheme().size() > 1 && !parsed.isLocalFile();
    const QUrl url = isWebAddress ? parsed : QUrl::fromLocalFile(pathOrUrl);
    ShellOpenHandler handler;
    {
        QMutexLocker lock(&g_mutex);
        // The handler is copied under the lock and called outside it.
        handler = g_handler;
    }
    return handler ? handler(url) : QDesktopServices::openUrl(url);
}
