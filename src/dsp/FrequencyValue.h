#pragma once

#include <cstdint>

// A frequency as the filter dialogs keep it: a number and a unit code of the registry's frequency family
// (2 uHz, 4 mHz, 8 Hz, 16 kHz, 32 MHz).
struct FrequencyValue {
    float value = 0.0f;
    int32_t code = 8;
};
