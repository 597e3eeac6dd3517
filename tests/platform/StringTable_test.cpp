#include "platform/Language.h"
#include "platform/StringIds.h"
#include "platform/StringTable.h"
#include "platform/StringTableData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Restores the process-wide language after a test that changes it.
class LanguageGuard {
public:
    LanguageGuard() : m_saved(UiLanguage()) {}
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};

// These tests check the table itself, row by row, so they name rows by their ids.
StringId Id(long id) {
    return static_cast<StringId>(id);
}

struct KnownString {
    int id;
    const char* english;
    const char* chinese;
};

// A sample from every group of the table, including texts whose exact spacing matters.
const KnownString kKnown[] = {
    {1, "Freq range", "频率范围"},
    {6, "Export file ok!", "导出成功！"},
    {9, "Sample Rate", "采样率"},
    {10, "Waveform data is error!", "波形数据错误！"},
    {11, "Data error,  FFT disabled!", "数据错误，无法进行FFT！"},
    {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
     "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {101, "Open(&N) \tCtrl+O", "打开(&N) \tCtrl+O"},
    {104, "Exit(&X)", "退出(&X)"},
    {115, "Version:", "版本："},
    {116, "Incorrect file!", "文件不正确！"},
    {118, "Freq high", "上限"},
    {121, "Data source(Device type)", "数据来源（设备型号）"},
    {129, "Original data", "原始数据"},
    {130, "Screen data", "屏幕数据"},
    {131, "Acquire type", "获取方式"},
    {135, "High resolution", "高分辨率"},
    {154, "Rise-fall", "上升下降"},
    {166, "Trigger voltage", "触发电平"},
    {174, "Invert", "反相"},
    {180, "Data count", "数据点数"},
    {181, "Cur frame info", "当前帧信息"},
    {185, "Vol/div: ", "伏/格: "},
    {188, "Time/div:", "时间/格:"},
    {193, "[Wave replay] ", "[波形回放] "},
    {194, "[Wave analysis] ", "[波形分析] "},
    {195, "Measure", "测量"},
    {196, "Freq", "频率"},
    {206, "Channel ID", "通道号"},
    {213, "VMax", "最大值"},
    {223, "Burst_PW", "脉冲串宽度"},
    {224, "Out of range", "超出范围"},
    {32773, "Load new waveform file!\nOpen", "装载新的波形文件！\n打开"},
    {33009, "Play stop! \nStop", "停止播放！\n停止"},
    {57344, "Scopeline", "Scopeline"},
    {57345, "Ready", "就绪"},
    {61001, "Cannot open the file \"%1\".\n%2", "无法打开文件“%1”。\n%2"},
    {61713, "Enter a number.", "请输入一个数字。"},
};

TEST(StringTableTest, KnownTextsInBothLanguages) {
    for (const auto& s : kKnown) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(HasString(Id(s.id)));
        EXPECT_EQ(LoadString(Id(s.id), kLangEnglish), s.english);
        EXPECT_EQ(LoadString(Id(s.id), kLangChineseSimplified), s.chinese);
    }
}

TEST(StringTableTest, EveryIdTheProgramUsesIsPresent) {
    std::vector<int> ids = {1,   3,   4,   6,   7,   8,   9,   10,  11,  100, 101, 102, 103,   104,   105,
                            115, 116, 118, 119, 120, 121, 126, 127, 128, 129, 130, 306, 57344, 57345, 61713};
    for (int id = 131; id <= 224; ++id) {
        if (id != 155 && id != 187) { // not used by the program
            ids.push_back(id);
        }
    }
    for (int id : {32773, 32774, 32965, 32966, 32967, 32968, 32969, 32970, 32971, 32972, 32973, 32974, 32976,
                   32977, 32980, 33008, 33009, 33010, 33023}) {
        ids.push_back(id); // status-bar prompts and tooltips of the commands
    }
    for (int id : ids) {
        EXPECT_TRUE(HasString(Id(id))) << id;
    }
    EXPECT_FALSE(HasString(Id(2)));
    EXPECT_EQ(LoadString(Id(2), kLangEnglish), "");
}

// Every data row of the table file: a decimal id, a name, an English and a Chinese text, all non-empty; ids
// unique and ascending so the file stays easy to review; names PascalCase and unique, as StringId needs them.
TEST(StringTableTest, EveryRowHasBothTexts) {
    const std::regex pascalCase("[A-Z][A-Za-z0-9]*");
    std::istringstream in(kStringTableTsv);
    std::string line;
    std::set<long> seen;
    std::set<std::string> names;
    long previous = -1;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        SCOPED_TRACE(line);
        ++rows;
        const size_t tab1 = line.find('\t');
        ASSERT_NE(tab1, std::string::npos);
        const size_t tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos);
        const size_t tab3 = line.find('\t', tab2 + 1);
        ASSERT_NE(tab3, std::string::npos);
        EXPECT_EQ(line.find('\t', tab3 + 1), std::string::npos) << "more than four columns";
        const std::string idText = line.substr(0, tab1);
        ASSERT_FALSE(idText.empty());
        EXPECT_EQ(idText.find_first_not_of("0123456789"), std::string::npos);
        const long id = std::stol(idText);
        EXPECT_TRUE(seen.insert(id).second) << "duplicate id";
        EXPECT_GT(id, previous) << "ids out of order";
        previous = id;
        const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        EXPECT_TRUE(std::regex_match(name, pascalCase)) << "name not PascalCase";
        EXPECT_TRUE(names.insert(name).second) << "duplicate name";
        EXPECT_GT(tab3, tab2 + 1) << "empty English text";
        EXPECT_GT(line.size(), tab3 + 1) << "empty Chinese text";
        EXPECT_FALSE(LoadString(Id(id), kLangEnglish).empty());
        EXPECT_FALSE(LoadString(Id(id), kLangChineseSimplified).empty());
    }
    EXPECT_GT(rows, 100);
}

// The generated names carry the ids of their rows: a sample from the first, a middle and the last rows, and
// rows whose ids are shared with command ids.
TEST(StringTableTest, NamesCarryTheIdsOfTheirRows) {
    struct Case {
        StringId name;
        uint32_t id;
        const char* english;
    };
    const Case cases[] = {
        {StringId::FreqRange, 1, "Freq range"},
        {StringId::ExportFileOk, 6, "Export file ok!"},
        {StringId::DataErrorFftDisabled, 11, "Data error,  FFT disabled!"},
        {StringId::ParamBurstPw, 223, "Burst_PW"},
        {StringId::NoFrameToExport, 250, "no frame to export"},
        {StringId::PromptNextFrame, 604, "Show the next frame of the recording\nNext frame"},
        {StringId::PromptOpen, 32773, "Load new waveform file!\nOpen"},
        {StringId::Ready, 57345, "Ready"},
        {StringId::EnterANumber, 61713, "Enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(static_cast<uint32_t>(c.name), c.id);
        EXPECT_EQ(LoadString(c.name, kLangEnglish), c.english);
    }
}

TEST(StringTableTest, LoadStringFollowsTheUiLanguage) {
    LanguageGuard guard;
    struct Case {
        uint16_t language;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Incorrect file!"},
        {kLangEnglish, "Incorrect file!"},
        {kLangChineseSimplified, "文件不正确！"},
        {1046, "Incorrect file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetUiLanguage(c.language);
        EXPECT_EQ(LoadString(StringId::IncorrectFile), c.expected);
    }
    SetUiLanguage(kLangChineseSimplified);
    EXPECT_EQ(LoadString(Id(99999)), "");
}

// The measurement table shows one row per parameter: two parameters sharing a name would be
// indistinguishable to the user in that language.
TEST(StringTableTest, MeasureParameterNamesAreDistinct) {
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        std::set<std::string> names;
        for (int id = 196; id <= 223; ++id) {
            if (id == 206) {
                continue; // "Channel ID" sits among the parameter names but is a file-information label
            }
            EXPECT_TRUE(names.insert(LoadString(Id(id), language)).second)
                << "id " << id << " language " << language;
        }
    }
}

} // namespace
