/*
 * Tests that the stored language value selects Simplified Chinese only when it equals "zh-Hans"
 * with case ignored. Other scripts, regions, separators, a trailing space, an empty value and a
 * missing value all give setting 1 and English. SelectUiLanguage both returns the language and
 * makes it the process UI language, so the test saves that language first and restores it at the
 * end.
 */
#include "appcore/LanguageSetting.h"

#include "platform/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(LanguageSettingTest, ZhHansInAnyCaseSelectsChinese) {
    struct Case {
        std::optional<std::string> value;
        int setting;
        uint16_t language;
    };
    const Case cases[] = {
        {std::string("zh-Hans"), 0, kLangChineseSimplified},
        {std::string("ZH-HANS"), 0, kLangChineseSimplified},
        {std::string("zh-hans"), 0, kLangChineseSimplified},
        {std::string("Zh-hAnS"), 0, kLangChineseSimplified},
        {std::string("zh-Hant"), 1, kLangEnglish},
        {std::string("zh-Hans "), 1, kLangEnglish},
        {std::string("zh_Hans"), 1, kLangEnglish},
        {std::string("zh-CN"), 1, kLangEnglish},
        {std::string("en-US"), 1, kLangEnglish},
        {std::string(""), 1, kLangEnglish},
        {std::nullopt, 1, kLangEnglish},
    };
    const uint16_t saved = UiLanguage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(missing)"));
        InMemorySettingsStore store;
        store.SetLanguageValue(c.value);
        EXPECT_EQ(ReadLanguageSetting(store), c.setting);
        // The language is reset to 0 so that the UiLanguage check sees what SelectUiLanguage set,
        // not a value left by the previous case.
        SetUiLanguage(0);
        EXPECT_EQ(SelectUiLanguage(store), c.language);
        EXPECT_EQ(UiLanguage(), c.language);
    }
    SetUiLanguage(saved);
}

} // namespace
