#include "platform/Language.h"
#include "shell/AboutTexts.h"
#include "shell/FileInfoTable.h"
#include "shell/ReportListRules.h"

#include <gtest/gtest.h>

namespace {

class LanguageGuard {
public:
    explicit LanguageGuard(uint16_t language) : m_saved(UiLanguage()) { SetUiLanguage(language); }
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};

TEST(FileInfoTableTest, RowsBecomeLinesNumberedFromOne) {
    LanguageGuard guard(kLangEnglish);
    const std::vector<WFileInfoRow> rows = {
        {"File type", "sav"}, {"Frame", "3"}, {"Data type", "Original data"}};
    const FileInfoTable table = FileInfoTable::ForFile(rows);
    EXPECT_EQ(table.Caption(), "File information");
    EXPECT_EQ(FileInfoTable::Headers(), (std::vector<std::string>{"No.", "Param", "Value"}));
    ASSERT_EQ(table.Lines().size(), 3u);
    EXPECT_EQ(table.Lines()[0], (FileInfoTable::Line{"1", "File type", "sav"}));
    EXPECT_EQ(table.Lines()[2], (FileInfoTable::Line{"3", "Data type", "Original data"}));
}

TEST(FileInfoTableTest, EmptyOrMissingRowsGiveNoLines) {
    const std::vector<WFileInfoRow> none;
    EXPECT_TRUE(FileInfoTable::ForFile(none).Lines().empty());
    EXPECT_TRUE(FileInfoTable("x", nullptr).Lines().empty());
}

TEST(FileInfoTableTest, TheFrameCaptionCountsFromOne) {
    LanguageGuard guard(kLangEnglish);
    const struct {
        int32_t number;
        int32_t count;
        const char* caption;
    } cases[] = {
        {-1, -1, "Cur frame info(0/-1)"}, // no file
        {0, 5, "Cur frame info(1/5)"},
        {4, 5, "Cur frame info(5/5)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileInfoTable::ForFrame({}, c.number, c.count).Caption(), c.caption);
    }
}

TEST(FileInfoTableTest, TextsFollowTheLanguage) {
    LanguageGuard guard(kLangChineseSimplified);
    EXPECT_EQ(FileInfoTable::ForFile({}).Caption(), "文件信息");
    EXPECT_EQ(FileInfoTable::ForFrame({}, 1, 3).Caption(), "当前帧信息(2/3)");
    EXPECT_EQ(FileInfoTable::Headers(), (std::vector<std::string>{"序号", "参数", "值"}));
}

TEST(FileInfoTableTest, TheTwoTextColumnsShareTheListWidth) {
    EXPECT_EQ(FileInfoTable::ColumnWidths(541), (std::array<int32_t, 3>{40, 250, 250}));
    EXPECT_EQ(FileInfoTable::ColumnWidths(30), (std::array<int32_t, 3>{40, 0, 0}));
}

TEST(ReportListRulesTest, TabSeparatedText) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        std::string text;
    };
    const Case cases[] = {
        {"nothing", {}, ""},
        {"headings and a line",
         {{"No.", "Param", "Value"}, {"1", "Frame", "2"}},
         "No.\tParam\tValue\n1\tFrame\t2\n"},
        {"empty cells keep their place", {{"a", "", "c"}, {"", "", ""}}, "a\t\tc\n\t\t\n"},
        {"tabs and line breaks in a cell", {{"a\tb", "c\r\nd"}}, "a b\tc  d\n"},
        {"Chinese texts", {{"序号", "参数"}, {"1", "文件类型"}}, "序号\t参数\n1\t文件类型\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabSeparatedText(c.rows), c.text) << c.what;
    }
}

TEST(ReportListRulesTest, RowsAreStripedByPosition) {
    const struct {
        int32_t row;
        gdi::ColorRef text;
        gdi::ColorRef background;
    } cases[] = {
        {0, gdi::Rgb(128, 37, 0), gdi::Rgb(253, 241, 249)},
        {1, gdi::Rgb(0, 0, 0), gdi::Rgb(196, 238, 254)},
        {2, gdi::Rgb(128, 37, 0), gdi::Rgb(253, 241, 249)},
        {27, gdi::Rgb(0, 0, 0), gdi::Rgb(196, 238, 254)},
    };
    for (const auto& c : cases) {
        const StripeColors colors = StripedRowColors(c.row);
        EXPECT_EQ(colors.text, c.text) << c.row;
        EXPECT_EQ(colors.background, c.background) << c.row;
    }
}

TEST(ReportListRulesTest, TheNumberColumnSortsAsIntegersTheOthersIgnoringCase) {
    const struct {
        int32_t column;
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {0, "2", "10", -1}, // not as text
        {0, "10", "10", 0},        {0, "-3", "2", -1},       {0, " 7", "7", 0},
        {0, "x", "0", 0},          {1, "frame", "Frame", 0}, {1, "abc", "ABD", -1},
        {1, "Trigger", "trig", 1}, {2, "10", "9", -1}, // text, not number
    };
    for (const auto& c : cases) {
        const int order = CompareListCells(c.column, c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.column << " " << c.a << " " << c.b;
    }
}

TEST(AboutTextsTest, TheVersionFollowsItsLabel) {
    {
        LanguageGuard guard(kLangEnglish);
        const AboutTexts texts = LoadAboutTexts("1.2.3");
        EXPECT_EQ(texts.caption, "About Scopeline");
        EXPECT_EQ(texts.version, "Version:1.2.3");
        EXPECT_FALSE(texts.notice.empty());
    }
    LanguageGuard guard(kLangChineseSimplified);
    const AboutTexts texts = LoadAboutTexts("1.2.3");
    EXPECT_EQ(texts.caption, "关于 Scopeline");
    EXPECT_EQ(texts.version, "版本：1.2.3");
    EXPECT_EQ(texts.ok, "确定");
}

} // namespace
