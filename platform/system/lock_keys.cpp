/*
 * Reads Caps Lock and Num Lock from the X server's keyboard indicators through Xkb. The display
 * comes from Qt's X11 native interface, and any other platform has none, so both functions report
 * nothing there.
 */
#include "platform/system/lock_keys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace {

Display* XDisplay() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The atom is looked up without being created; an unknown indicator name gives None and reads as
// off, as does a failed query.
bool IndicatorOn(Display* display, const char* name) {
    Bool on = False;
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}

} // namespace

bool LockKeysReported() {
    return XDisplay() != nullptr;
}

std::optional<LockKeyState> QueryLockKeys() {
    Display* display = XDisplay();
    if (!display)
        return std::nullopt;
    // The keyboard's indicators follow the lock keys whatever modifier the keymap gives them.
    return LockKeyState{IndicatorOn(display, "Caps Lock"), IndicatorOn(display, "Num Lock")};
}
