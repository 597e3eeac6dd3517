#include "platform/Language.h"
#include "platform/StringTable.h"
#include "shell/CommandIds.h"
#include "shell/MenuTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

void CollectIds(const std::vector<MenuEntry>& entries, std::set<int32_t>& ids, int& texts) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Separator) {
            continue;
        }
        EXPECT_FALSE(LoadString(entry.textId).empty()) << static_cast<uint32_t>(entry.textId);
        ++texts;
        if (entry.kind == MenuEntry::Kind::Command) {
            EXPECT_TRUE(ids.insert(entry.id).second) << "id twice: " << entry.id;
        }
        CollectIds(entry.items, ids, texts);
    }
}

TEST(MenuTable, EveryEntryHasATextInBothLanguages) {
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        SetUiLanguage(language);
        std::set<int32_t> ids;
        int texts = 0;
        CollectIds(MainMenu(), ids, texts);
        EXPECT_EQ(ids.size(), 28u);
        // Every toolbar button is a menu command, or the frame counter.
        for (const int32_t id : StandardToolbar()) {
            EXPECT_TRUE(id == 0 || ids.count(id) == 1) << id;
        }
    }
    SetUiLanguage(kLangEnglish);
    EXPECT_EQ(LoadString(MainMenu()[0].textId), "File(&F)");
    EXPECT_EQ(CommandText(cmd::kFileInfo), "File information");
    EXPECT_EQ(CommandText(cmd::kZoomXY), "Zoom in(XY)");
    SetUiLanguage(kLangChineseSimplified);
    EXPECT_EQ(CommandText(cmd::kPlay), "播放");
    SetUiLanguage(kLangEnglish);
}

// The shortcuts of the engineer's habits: each on a command of the menus, listed there, none on two commands
// that can be enabled together (Play and Pause share Space, one of them at a time), none on the desktop's
// standard keys of Open, Exit and About.
TEST(MenuTable, ShortcutsAreMenuCommandsAndDoNotClash) {
    std::set<int32_t> ids;
    int texts = 0;
    CollectIds(MainMenu(), ids, texts);
    const std::set<std::string> standard = {"Ctrl+O", "Ctrl+Q", "F1"};
    std::map<std::string, std::set<int32_t>> byKeys;
    for (const int32_t id : ids) {
        const std::string keys = CommandShortcut(id);
        if (!keys.empty()) {
            EXPECT_EQ(standard.count(keys), 0u) << keys;
            byKeys[keys].insert(id);
        }
    }
    const std::map<std::string, std::set<int32_t>> expected = {
        {"Ctrl+0", {cmd::kZoomReset}},         {"M", {cmd::kMeasureMode}},
        {"Space", {cmd::kPlay, cmd::kPause}},  {"S", {cmd::kStop}},
        {"Right", {cmd::kNextFrame}},          {"Left", {cmd::kPreviousFrame}},
        {"Ctrl+Shift+C", {cmd::kCopyPicture}},
    };
    EXPECT_EQ(byKeys, expected);
    EXPECT_TRUE(CommandShortcut(cmd::kOpen).empty());
    EXPECT_EQ(CommandText(cmd::kNextFrame), "Next frame");
    EXPECT_EQ(CommandTooltip(cmd::kPreviousFrame), "Previous frame");
}

// The picture commands sit in the File menu right after the export, before Exit's separator.
TEST(MenuTable, ThePictureCommandsFollowTheExport) {
    std::vector<int32_t> file;
    for (const MenuEntry& entry : MainMenu()[0].items) {
        file.push_back(entry.kind == MenuEntry::Kind::Separator ? 0 : entry.id);
    }
    EXPECT_EQ(file, (std::vector<int32_t>{cmd::kOpen, 0, cmd::kFileInfo, 0, cmd::kExport, cmd::kSavePicture,
                                          cmd::kCopyPicture, 0, cmd::kExit}));
    const struct {
        uint16_t language;
        const char* save;
        const char* copy;
        const char* tooltip;
    } texts[] = {
        {kLangEnglish, "Save picture...", "Copy picture", "Copy picture"},
        {kLangChineseSimplified, "保存图片...", "复制图片", "复制图片"},
    };
    for (const auto& t : texts) {
        SetUiLanguage(t.language);
        EXPECT_EQ(CommandText(cmd::kSavePicture), t.save);
        EXPECT_EQ(CommandText(cmd::kCopyPicture), t.copy);
        EXPECT_EQ(CommandTooltip(cmd::kCopyPicture), t.tooltip);
        EXPECT_FALSE(CommandPrompt(cmd::kSavePicture).empty());
    }
    SetUiLanguage(kLangEnglish);
}

TEST(MenuTable, PromptsAndTooltipsSplitAtTheLineBreak) {
    EXPECT_EQ(CommandPrompt(cmd::kOpen), "Load new waveform file!");
    EXPECT_EQ(CommandTooltip(cmd::kOpen), "Open");
    // No line break: the tooltip is the prompt.
    EXPECT_EQ(CommandPrompt(cmd::kMeasure), "Params measure!");
    EXPECT_EQ(CommandTooltip(cmd::kMeasure), "Params measure!");
}

} // namespace
