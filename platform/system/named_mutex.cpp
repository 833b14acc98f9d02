/*
 * Holds a name by keeping a shared flock on <runtime folder>/<name>.lock for the object's
 * lifetime; closing the descriptor releases it. IsNameInUse probes on its own descriptor with a
 * non-blocking exclusive lock, which fails while any holder remains.
 */
#include "platform/system/named_mutex.h"

#include <QDir>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString NamedMutex::PathOf(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString& name) {
    const QByteArray path = QFile::encodeName(PathOf(name));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A file that opens but cannot be locked is closed, so IsHeld reports false rather than
    // keeping a descriptor without a lock.
    if (m_fd >= 0 && ::flock(m_fd, LOCK_SH) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

NamedMutex::~NamedMutex() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NamedMutex::IsNameInUse(const QString& name) {
    const QByteArray path = QFile::encodeName(PathOf(name));
    // Without O_CREAT, a missing file means the name is not held, and the probe leaves no file
    // behind.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An exclusive lock is refused exactly while someone holds the shared one.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return inUse;
}
