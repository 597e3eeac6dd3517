#include "app/qt/QtLockKeys.h"

#include <QGuiApplication>

#ifdef SCOPELINE_HAVE_XKB
// After the Qt headers: X11's headers define macros (None, Bool, KeyPress) that Qt's use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

std::optional<LockKeys> QueryLockKeys() {
#ifdef SCOPELINE_HAVE_XKB
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return std::nullopt;
    }
    const auto indicator = [display](const char* name, bool& on) {
        const Atom atom = XInternAtom(display, name, True);
        Bool state = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) {
            return false;
        }
        on = state != False;
        return true;
    };
    LockKeys keys;
    if (!indicator("Caps Lock", keys.capsLock)) {
        return std::nullopt;
    }
    // A keyboard without a Num Lock or Scroll Lock indicator leaves those off.
    indicator("Num Lock", keys.numLock);
    indicator("Scroll Lock", keys.scrollLock);
    return keys;
#else
    return std::nullopt;
#endif
}
