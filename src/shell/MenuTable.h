#pragma once

#include "platform/StringIds.h"

#include <cstdint>
#include <string>
#include <vector>

// The menu bar and the toolbars as data: ids, string-table texts and structure. The Qt main window builds
// its menus and toolbars from these tables, so both languages come from the string table.
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    int32_t id = 0;    // command id (Command)
    StringId textId{}; // string-table id of the text
    bool checkable = false;
    std::vector<MenuEntry> items; // Submenu entries
};

// The main menu: File, View, Analysis, Replay, Help.
const std::vector<MenuEntry>& MainMenu();
// The Standard toolbar (Open, Measure Mode, Zoom Mode, |, Zoom X, Y, XY, |, Zoom reset) and the Replay
// toolbar (Play, Stop, Pause, frame counter); 0 marks a separator.
const std::vector<int32_t>& StandardToolbar();
const std::vector<int32_t>& ReplayToolbar();
// The status-bar prompt and the tooltip of a command: the string under the command id, split at "\n"; the
// tooltip has its "&" removed and is the prompt when there is no "\n".
std::string CommandPrompt(int32_t id);
std::string CommandTooltip(int32_t id);
// The text of a command's menu item in the active language (with its "&" mnemonic), empty when unknown.
std::string CommandText(int32_t id);

// The keyboard shortcut of a command as portable key text ("Ctrl+0", "Space"), empty when it has none. Open,
// Exit and About take the desktop's standard keys (Ctrl+O, Ctrl+Q, F1) in the Qt shell and are not listed.
// Play and Pause share Space: only one of them is enabled at a time, so Space toggles the replay.
std::string CommandShortcut(int32_t id);
