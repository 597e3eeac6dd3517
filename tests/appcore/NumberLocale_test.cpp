/*
 * Tests how a locale name is picked from the environment, mapped to a language ID and a Portuguese
 * mode, and applied to number output. The output is checked both through the C library's printf
 * and through VoltageText.
 */
#include "appcore/NumberLocale.h"

#include "support/PortugueseLocale.h"
#include "units/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Variables set to an empty string are passed over as if unset, and with none of them set the name
// is empty.
TEST(NumberLocaleTest, LocaleVariablesFollowPosixPrecedence) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* name;
    };
    const Case cases[] = {
        {"LC_ALL wins",
         {{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "zh_CN"}, {"LANG", "en_US"}},
         "pt_BR.UTF-8"},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "pt_PT"}, {"LANG", "en_US"}}, "pt_PT"},
        {"empty LC_ALL is skipped", {{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN.UTF-8"},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
        {"nothing set", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SystemLocaleName(FixedEnvironment(c.env)), c.name);
    }
}

// Matching ignores case and any ".codeset" or "@modifier" suffix. pt_BR gives 1046 and mode 1,
// pt_PT gives 2070 and mode 2, and zh_CN gives 2052 with mode 0. Every other name, including plain
// "pt", "C" and the empty name, gives 1033 and mode 0.
TEST(NumberLocaleTest, LocaleNamesMapToLanguageIdsAndModes) {
    struct Case {
        const char* locale;
        uint16_t id;
        int mode;
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", 1046, 1}, {"pt_BR", 1046, 1},       {"PT_br.utf8", 1046, 1},
        {"pt_PT.UTF-8", 2070, 2}, {"pt_PT@euro", 2070, 2},  {"zh_CN.UTF-8", 2052, 0},
        {"zh_TW.UTF-8", 1033, 0}, {"en_US.UTF-8", 1033, 0}, {"pt", 1033, 0},
        {"C", 1033, 0},           {"POSIX", 1033, 0},       {"", 1033, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id);
        EXPECT_EQ(PortugueseModeOf(LanguageIdOfLocale(c.locale)), c.mode);
    }
    EXPECT_EQ(SystemLanguageId(FixedEnvironment({{"LANG", "pt_PT.UTF-8"}})), 2070);
}

// %g follows the current C numeric locale, so the separator in the result shows what
// ApplyNumberFormat selected.
std::string Formatted(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

TEST(NumberLocaleTest, PortugueseModesGiveADecimalComma) {
    ScopedPortugueseLocale locale;
    ASSERT_TRUE(locale.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    // Both Portuguese modes must switch to a decimal comma, and mode 0 must switch back to a
    // point. For VoltageText, 1500000 shows as "1,5V" or "1.5V".
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(ApplyNumberFormat(mode));
        EXPECT_EQ(Formatted(1.5), "1,5");
        EXPECT_EQ(VoltageText(1500000), "1,5V");
        ASSERT_TRUE(ApplyNumberFormat(0));
        EXPECT_EQ(Formatted(1.5), "1.5");
        EXPECT_EQ(VoltageText(1500000), "1.5V");
    }
}

TEST(NumberLocaleTest, MissingPortugueseLocaleKeepsTheDecimalPoint) {
    TempDir empty;
    const char* previous = std::getenv("LOCPATH");
    const std::string saved = previous ? previous : "";
    ::setenv("LOCPATH", empty.Path().c_str(), 1); // a locale folder without any locale
    EXPECT_FALSE(ApplyNumberFormat(1));
    EXPECT_EQ(Formatted(1.5), "1.5");
    EXPECT_TRUE(ApplyNumberFormat(0));
    if (previous) {
        ::setenv("LOCPATH", saved.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
}

TEST(NumberLocaleTest, ProcessWideModeStartsAtZero) {
    // The mode is set back to 0 afterwards, so later tests see the same starting value.
    EXPECT_EQ(PortugueseMode(), 0);
    SetPortugueseMode(2);
    EXPECT_EQ(PortugueseMode(), 2);
    SetPortugueseMode(0);
}

} // namespace
