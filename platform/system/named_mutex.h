#ifndef QV_PLATFORM_SYSTEM_NAMED_MUTEX_H
#define QV_PLATFORM_SYSTEM_NAMED_MUTEX_H

#include <QString>

// A name that exists while some process holds it, so that installers and
// other tools can tell that the program runs. Any number of processes may hold
// the same name; it is a shared lock on a file in the user's runtime folder.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool IsHeld() const { return m_fd >= 0; }

    // True while any process holds the name.
    static bool IsNameInUse(const QString& name);
    static QString PathOf(const QString& name);

private:
    int m_fd = -1;
};

#endif
