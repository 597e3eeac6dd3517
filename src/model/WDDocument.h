#pragma once

#include "model/WDFrame.h"
#include "model/WFileInfo.h"

#include <vector>

// A loaded waveform file: its frames in file order and a copy of the parser's file information.
struct WDDocument {
    std::vector<WDFrame> frames;
    WFileInfo info;
};
