#include "appcore/NumberLocale.h"

#include "platform/Language.h"

#include <clocale>

namespace {

int g_portugueseMode = 0;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        c = Lower(c);
    }
    return text;
}

} // namespace

std::string SystemLocaleName(const EnvironmentLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env(name);
        if (value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

uint16_t LanguageIdOfLocale(const std::string& localeName) {
    // Language and territory are what comes before the codeset (".UTF-8") or modifier ("@euro").
    const std::string base = LowerCase(localeName.substr(0, localeName.find_first_of(".@")));
    if (base == "pt_br") {
        return kLangPortugueseBrazil;
    }
    if (base == "pt_pt") {
        return kLangPortuguesePortugal;
    }
    if (base == "zh_cn") {
        return kLangChineseSimplified;
    }
    return kLangEnglish;
}

uint16_t SystemLanguageId(const EnvironmentLookup& env) {
    return LanguageIdOfLocale(SystemLocaleName(env));
}

int PortugueseModeOf(uint16_t languageId) {
    switch (languageId) {
    case kLangPortugueseBrazil:
        return 1;
    case kLangPortuguesePortugal:
        return 2;
    default:
        return 0;
    }
}

int PortugueseMode() {
    return g_portugueseMode;
}

void SetPortugueseMode(int mode) {
    g_portugueseMode = mode;
}

bool ApplyNumberFormat(int mode) {
    if (mode != 1 && mode != 2) {
        std::setlocale(LC_NUMERIC, "C");
        return true;
    }
    // Brazilian first, as the program always asks for it; Portugal's locale has the same decimal comma.
    // Only the numeric category changes: texts, sorting and character classes stay as they are.
    for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "pt_BR", "pt_PT.UTF-8", "pt_PT.utf8", "pt_PT"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            return true;
        }
    }
    return false;
}
