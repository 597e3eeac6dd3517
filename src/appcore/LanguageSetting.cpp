/*
 * Turns the stored LANG value into the interface language: only "zh-Hans", in any letter case,
 * selects Chinese. SelectUiLanguage also makes the choice process-wide through SetUiLanguage.
 */
#include "appcore/LanguageSetting.h"

#include "platform/Language.h"

#include <string>

namespace {

// ASCII comparison ignoring letter case; other bytes must match exactly.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // Lengths must match exactly, so "zh-Hans " with a trailing space falls back to English.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

int ReadLanguageSetting(const SettingsStore& store) {
    const auto value = store.ReadLanguageValue();
    return value && EqualsIgnoringCase(*value, "zh-Hans") ? 0 : 1;
}

uint16_t SelectUiLanguage(const SettingsStore& store) {
    const uint16_t language = ReadLanguageSetting(store) == 0 ? kLangChineseSimplified : kLangEnglish;
    SetUiLanguage(language);
    return language;
}
