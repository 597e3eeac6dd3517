#pragma once

#include "workspace/ExportChoices.h"

#include <cstdint>
#include <string>

// The argument records with which the workspace and the export dialog call back into the client view.
namespace Input {

// The base of every event argument record.
struct EventArgs {
    EventArgs() = default;
    virtual ~EventArgs() = default;
    EventArgs(const EventArgs&) = default;
    EventArgs& operator=(const EventArgs&) = default;
};

} // namespace Input

// Sent by the replay on every step: how many frames the recording has, which one (from 0) is shown, and
// whether the replay goes on (false when it stopped).
struct RECTimerEventArgs : Input::EventArgs {
    RECTimerEventArgs() = default;
    RECTimerEventArgs(uint32_t count, uint32_t index, bool isPlaying)
        : frameCount(count), currentIndex(index), playing(isPlaying) {}

    uint32_t frameCount = 0;
    uint32_t currentIndex = 0;
    bool playing = false;
};

// Sent by the export dialog for each Export click: the options in, the written file and success out.
struct ExportCfgArgs : Input::EventArgs {
    std::string path;                                   // out: the written file, set on success
    bool ok = false;                                    // out: the file was written
    bool exportTime = false;                            // in: write a time column per channel
    bool timeZeroMiddle = true;                         // in: times count from the middle sample
    ExportFormat format = ExportFormat::Csv;            // in: the kind of file
    ExportRangeChoice range = ExportRangeChoice::Whole; // in: the stretch of the record
    bool compress = false;                              // in: HDF5 chunks compressed
    bool volts = false;                                 // in: NumPy values as float32 volts instead of codes
};
