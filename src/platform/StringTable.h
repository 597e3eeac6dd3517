#pragma once

#include "platform/StringIds.h"

#include <cstdint>
#include <string>

// The string table: every user-visible text by id, in English and Simplified Chinese. Built from
// resources/strings.tsv, compiled into the program; StringId names each row.

// The text of `id` in the user-interface language; the empty text when the table has no such id.
std::string LoadString(StringId id);

// The text of `id` in the given language (2052 Simplified Chinese, anything else English).
std::string LoadString(StringId id, uint16_t language);

// Whether the table holds `id`.
bool HasString(StringId id);
