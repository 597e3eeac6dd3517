#include "shell/MenuTable.h"

#include "platform/StringTable.h"
#include "shell/CommandIds.h"

#include <algorithm>

namespace {

MenuEntry Item(int32_t id, StringId textId, bool checkable = false) {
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

MenuEntry Submenu(StringId textId, std::vector<MenuEntry> items) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Submenu;
    entry.textId = textId;
    entry.items = std::move(items);
    return entry;
}

std::vector<MenuEntry> BuildMainMenu() {
    return {
        Submenu(StringId::MenuFile,
                {Item(cmd::kOpen, StringId::MenuOpen), Separator(),
                 Item(cmd::kFileInfo, StringId::FileInformation), Separator(),
                 Item(cmd::kExport, StringId::ExportData), Item(cmd::kSavePicture, StringId::MenuSavePicture),
                 Item(cmd::kCopyPicture, StringId::MenuCopyPicture), Separator(),
                 Item(cmd::kExit, StringId::MenuExit)}),
        Submenu(
            StringId::MenuView,
            {Item(cmd::kViewOriginal, StringId::MenuViewOriginal, true),
             Item(cmd::kViewFilterContrast, StringId::MenuViewFilterContrast, true),
             Item(cmd::kViewFilterSingle, StringId::MenuViewFilterSingle, true),
             Item(cmd::kViewFft, StringId::MenuFft, true), Separator(),
             Item(cmd::kZoomX, StringId::MenuZoomX, true), Item(cmd::kZoomY, StringId::MenuZoomY, true),
             Item(cmd::kZoomXY, StringId::MenuZoomXY, true),
             Item(cmd::kZoomReset, StringId::MenuZoomReset, true), Separator(),
             Submenu(StringId::MenuZoomSwitch, {Item(cmd::kZoomMode, StringId::MenuZoomMode, true),
                                                Item(cmd::kMeasureMode, StringId::MenuMeasureMode, true)}),
             Separator(),
             Submenu(StringId::MenuToolbar, {Item(cmd::kToolbarStandard, StringId::MenuToolbarStandard, true),
                                             Item(cmd::kToolbarReplay, StringId::MenuToolbarReplay, true)}),
             Item(cmd::kStatusBar, StringId::MenuStatusBar, true)}),
        Submenu(StringId::MenuAnalysis, {Item(cmd::kMeasure, StringId::MenuMeasure, true),
                                         Item(cmd::kAnalysisFft, StringId::MenuFft, true),
                                         Item(cmd::kFilter, StringId::MenuFilter, true)}),
        Submenu(StringId::MenuReplay,
                {Item(cmd::kPlay, StringId::MenuPlay), Item(cmd::kStop, StringId::MenuStop),
                 Item(cmd::kPause, StringId::MenuPause), Separator(),
                 Item(cmd::kNextFrame, StringId::MenuNextFrame),
                 Item(cmd::kPreviousFrame, StringId::MenuPreviousFrame)}),
        Submenu(StringId::MenuHelp, {Item(cmd::kAbout, StringId::MenuAbout)}),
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
    const std::string text = LoadString(CommandPromptId(id));
    const size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

std::string CommandTooltip(int32_t id) {
    const std::string text = LoadString(CommandPromptId(id));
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
    case cmd::kCopyPicture:
        return "Ctrl+Shift+C";
    default:
        return {};
    }
}
