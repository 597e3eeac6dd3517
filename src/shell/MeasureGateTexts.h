#pragma once

#include "dsp/MeasureGate.h"

#include <string>

// The measurement dialog's texts for a measurement between the cursors: its caption and why one was refused,
// in the user-interface language (the workspace's reasons are English sentences for the command line).
std::string BetweenCursorsCaption();
// "Cannot measure between the cursors: a cursor lies beyond the end of the record."; empty for
// GateFault::None.
std::string GateRefusalText(GateFault fault);
