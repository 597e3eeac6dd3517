#pragma once

#include "dsp/MeasureResult.h"

#include <optional>
#include <string>

// A measured value in its unit kind's base unit (V, s, Hz, %, ...): the value times the factor of the
// prefix its unit text carries ("mV": 1e-3, "kHz": 1e3; "%" and "°" take none). `base` receives the unit
// kind's text; nothing (and `base` empty) when the unit text is not one the library gives.
std::optional<double> BaseUnitValue(float value, const std::string& unit, std::string& base);

// A result as a number in its base unit, as `scopeline-cli measure --json` gives it and the statistics over
// frames count it: nothing for an invalid result, a unit the library does not give or a value that is not
// finite. `base` receives the base unit (also for an invalid result, whose unit the library still names).
std::optional<double> MeasureBaseValue(const MeasureResult& result, std::string& base);

// A value in the base unit `baseUnit` as the measurement dialog writes a result: "%0.2f" of the value scaled
// along the prefixes p to G into [1, 1000), followed by the prefixed unit ("1.56kHz", "640.00μs"); percent
// and degrees are not scaled. A unit the library does not give is written after the unscaled number.
std::string BaseValueText(double value, const std::string& baseUnit);

// The same for a value that may be missing: "--" where there is none, as the dialogs and tables show it.
std::string BaseValueText(const std::optional<double>& value, const std::string& baseUnit);
