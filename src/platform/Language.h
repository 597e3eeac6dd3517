#pragma once

#include <cstdint>

// Language ids of the user interface (Windows LANGIDs, kept because the string table and stored settings use
// them).
enum : uint16_t {
    kLangEnglish = 1033,
    kLangChineseSimplified = 2052,
};

// The process-wide user-interface language: 0 until start-up chooses, then 1033 or 2052. Strings of language
// 0 come out in English.
uint16_t UiLanguage();
void SetUiLanguage(uint16_t language);
