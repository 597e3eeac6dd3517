#pragma once

#include <array>
#include <string>

// Whether the keyboard's lock keys are on.
struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The texts of the status bar's indicator panes, left to right: "CAP", "NUM" and "SCRL" while that lock is
// on, empty while it is off (the pane stays, blank). The same texts in both languages.
std::array<std::string, 3> LockIndicatorTexts(const LockKeys& keys);
