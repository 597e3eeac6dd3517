#pragma once

#include <string>

// printf-style formatting into a string, under the active C locale (so "%g" follows the numeric locale).
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
