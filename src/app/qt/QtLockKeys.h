#pragma once

#include "shell/LockIndicators.h"

#include <optional>

// The lock keys' state as the display server keeps it: on X11 the keyboard's indicators (XKB's "Caps Lock",
// "Num Lock" and "Scroll Lock"). Nothing where the platform does not tell (Wayland, the offscreen platform)
// or the program was built without XKB.
std::optional<LockKeys> QueryLockKeys();
