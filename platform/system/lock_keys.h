#ifndef QV_PLATFORM_SYSTEM_LOCK_KEYS_H
#define QV_PLATFORM_SYSTEM_LOCK_KEYS_H

#include <optional>

struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
};

// Whether the display tells the program the state of the lock keys (an X display does;
// Wayland and the offscreen platform do not).
bool LockKeysReported();
// Caps Lock and Num Lock as the keyboard's indicators show them; nothing where the
// display does not report them.
std::optional<LockKeyState> QueryLockKeys();

#endif
