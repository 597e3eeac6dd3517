#pragma once

#include "appcore/SettingsStore.h"

#include <cstdint>

// The user-interface language chosen at start-up from the stored "LANG" value.

// 0 (Simplified Chinese) when "LANG" holds "zh-Hans" in any letter case; 1 (English) for any other text and
// when the value or its key is missing.
int ReadLanguageSetting(const SettingsStore& store);

// Reads the setting and makes the process-wide UiLanguage 2052 (Chinese) or 1033 (English); returns it.
uint16_t SelectUiLanguage(const SettingsStore& store);
