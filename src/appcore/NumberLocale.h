#pragma once

#include "appcore/Environment.h"

#include <cstdint>
#include <string>

// The system language and the Portuguese number format.
//
// Portuguese systems get a decimal comma in every "%g"/"%f" text the program formats; all other systems keep
// the "C" number format. The decision (the mode) is separate from applying it (the C library's numeric
// locale), so the mode is known even on a machine without a Portuguese locale installed.

// System language ids (Windows LANGIDs, the values the rest of the program compares against).
enum : uint16_t {
    kLangPortugueseBrazil = 1046,
    kLangPortuguesePortugal = 2070,
};

// The locale name that decides the system language: the first non-empty one of LC_ALL, LC_MESSAGES and LANG
// (the POSIX order of precedence); empty when none is set.
std::string SystemLocaleName(const EnvironmentLookup& env);

// The language id of a POSIX locale name ("pt_BR.UTF-8", "zh_CN", ...): pt_BR 1046, pt_PT 2070, zh_CN 2052,
// anything else (including "C", "POSIX" and an empty name) 1033. Letter case and the codeset or modifier
// after the territory do not matter.
uint16_t LanguageIdOfLocale(const std::string& localeName);

// SystemLocaleName followed by LanguageIdOfLocale.
uint16_t SystemLanguageId(const EnvironmentLookup& env);

// 1 for Brazil (1046), 2 for Portugal (2070), 0 for any other language id.
int PortugueseModeOf(uint16_t languageId);

// The process-wide Portuguese mode (0 none, 1 Brazil, 2 Portugal), 0 until start-up sets it.
int PortugueseMode();
void SetPortugueseMode(int mode);

// Sets the C library's numeric format for the mode: a Portuguese locale (decimal comma) for modes 1 and 2,
// "C" otherwise. Returns false when modes 1 or 2 find no Portuguese locale on the machine; the numbers then
// keep the decimal point.
bool ApplyNumberFormat(int mode);
