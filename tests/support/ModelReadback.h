#pragma once

#include "model/WDChannel.h"
#include "model/WFileInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// A channel's codes as a vector (empty when the channel holds none), for comparing with what was written.
std::vector<int16_t> CodesOf(const WDChannel& channel);

// The value of the first row with this label, or "<missing>" when no row has it.
std::string RowValue(const std::vector<WFileInfoRow>& rows, const std::string& label);
