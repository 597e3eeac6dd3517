#pragma once

#include <cstdint>
#include <string>

// Short texts of times and voltages given in the model's base units: the number formatted "%g" (six
// significant digits, under the active C locale, so Portuguese mode gives a decimal comma) directly followed
// by the unit of the ladder rung it was scaled to. The largest signed 64-bit value means "no value" and gives
// "--".

// A time in picoseconds: 1000000 gives "1μs", 0 gives "0ps".
std::string TimeText(uint64_t ps);

// A voltage in microvolts: 500000 gives "500mV", -20000 gives "-20mV".
std::string VoltageText(int64_t uV);
