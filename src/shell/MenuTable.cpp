#include "shell/MenuTable.h"

#include "platform/StringTable.h"
#include "shell/CommandIds.h"

#include <algorithm>

namespace {

MenuEntry Item(int32_t id, int32_t textId, bool checkable = false) {
    MenuEntry entry;
    entry.id = id;
    entry.textId = textId;
    entry.checkable = checkable;
    return entry;
}

MenuEntry Separator() {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
}

MenuEntry Submenu(int32_t textId, std::vector<MenuEntry> items) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Submenu;
    entry.textId = textId;
    entry.items = std::move(items);
    return entry;
}

// String ids of the menu texts.
constexpr int32_t kFileMenu = 105;
constexpr int32_t kOpenText = 101;
constexpr int32_t kFileInfoText = 102;
constexpr int32_t kExportText = 103;
constexpr int32_t kExitText = 104;
constexpr int32_t kNextFrameText = 602;
constexpr int32_t kPreviousFrameText = 603;

std::vector<MenuEntry> BuildMainMenu() {
    return {
        Submenu(kFileMenu,
                {Item(cmd::kOpen, kOpenText), Separator(), Item(cmd::kFileInfo, kFileInfoText), Separator(),
                 Item(cmd::kExport, kExportText), Separator(), Item(cmd::kExit, kExitText)}),
        Submenu(270,
                {Item(cmd::kViewOriginal, 271, true), Item(cmd::kViewFilterContrast, 272, true),
                 Item(cmd::kViewFilterSingle, 273, true), Item(cmd::kViewFft, 274, true), Separator(),
                 Item(cmd::kZoomX, 275, true), Item(cmd::kZoomY, 276, true), Item(cmd::kZoomXY, 277, true),
                 Item(cmd::kZoomReset, 278, true), Separator(),
                 Submenu(279, {Item(cmd::kZoomMode, 280, true), Item(cmd::kMeasureMode, 281, true)}),
                 Separator(),
                 Submenu(282, {Item(cmd::kToolbarStandard, 283, true), Item(cmd::kToolbarReplay, 284, true)}),
                 Item(cmd::kStatusBar, 285, true)}),
        Submenu(286, {Item(cmd::kMeasure, 287, true), Item(cmd::kAnalysisFft, 274, true),
                      Item(cmd::kFilter, 288, true)}),
        Submenu(289, {Item(cmd::kPlay, 290), Item(cmd::kStop, 291), Item(cmd::kPause, 292), Separator(),
                      Item(cmd::kNextFrame, kNextFrameText), Item(cmd::kPreviousFrame, kPreviousFrameText)}),
        Submenu(293, {Item(cmd::kAbout, 294)}),
    };
}

const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, int32_t id) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Command && entry.id == id) {
            return &entry;
        }
        if (entry.kind == MenuEntry::Kind::Submenu) {
            if (const MenuEntry* found = FindEntry(entry.items, id)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

const std::vector<MenuEntry>& MainMenu() {
    static const std::vector<MenuEntry> menu = BuildMainMenu();
    return menu;
}

const std::vector<int32_t>& StandardToolbar() {
    static const std::vector<int32_t> toolbar = {cmd::kOpen,     cmd::kMeasureMode, cmd::kZoomMode, 0,
                                                 cmd::kZoomX,    cmd::kZoomY,       cmd::kZoomXY,   0,
                                                 cmd::kZoomReset};
    return toolbar;
}

const std::vector<int32_t>& ReplayToolbar() {
    static const std::vector<int32_t> toolbar = {cmd::kPlay, cmd::kStop, cmd::kPause, cmd::kFrameCounter};
    return toolbar;
}

std::string CommandPrompt(int32_t id) {
    const std::string text = LoadString(id);
    const size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

std::string CommandTooltip(int32_t id) {
    const std::string text = LoadString(id);
    const size_t newline = text.find('\n');
    std::string tip = newline == std::string::npos ? text : text.substr(newline + 1);
    tip.erase(std::remove(tip.begin(), tip.end(), '&'), tip.end());
    return tip;
}

std::string CommandText(int32_t id) {
    const MenuEntry* entry = FindEntry(MainMenu(), id);
    return entry == nullptr ? std::string() : LoadString(entry->textId);
}

std::string CommandShortcut(int32_t id) {
    switch (id) {
    case cmd::kZoomReset:
        return "Ctrl+0";
    case cmd::kMeasureMode:
        return "M";
    case cmd::kPlay:
    case cmd::kPause:
        return "Space";
    case cmd::kStop:
        return "S";
    case cmd::kNextFrame:
        return "Right";
    case cmd::kPreviousFrame:
        return "Left";
    default:
        return {};
    }
}
