/*
 * Checks LockIndicatorTexts for five combinations of the three lock keys: each position reads CAP,
 * NUM or SCRL while its key is on and is empty otherwise, with the same texts in English and
 * Simplified Chinese.
 */
#include "platform/Language.h"
#include "shell/LockIndicators.h"

#include <gtest/gtest.h>

namespace {

TEST(LockIndicatorsTest, APaneShowsItsTextWhileItsLockIsOn) {
    using Texts = std::array<std::string, 3>;
    const struct {
        LockKeys keys;
        Texts texts;
    } cases[] = {
        {{false, false, false}, {"", "", ""}},        {{true, false, false}, {"CAP", "", ""}},
        {{false, true, false}, {"", "NUM", ""}},      {{false, false, true}, {"", "", "SCRL"}},
        {{true, true, true}, {"CAP", "NUM", "SCRL"}},
    };
    for (const uint16_t language : {kLangEnglish, kLangChineseSimplified}) {
        SetUiLanguage(language);
        for (const auto& c : cases) {
            EXPECT_EQ(LockIndicatorTexts(c.keys), c.texts) << language;
        }
    }
    // Leaves the language English for the tests that follow.
    SetUiLanguage(kLangEnglish);
}

} // namespace
