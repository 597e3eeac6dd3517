#pragma once

#include "dsp/MeasureGate.h"
#include "export/CsvNumberFormat.h"
#include "workspace/ExportChoices.h" // ExportFormat

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

// What to export: the file, the channels and the time options. Built by the export dialog's handler for each
// Export click, and by the command-line tool from its options.
struct CsvExportRequest {
    std::string path;           // the file to create; an existing file is never replaced (see result)
    int streamFd = -1;          // when set, the CSV goes to this open descriptor instead (`path` names it)
    std::set<int32_t> channels; // zero-based channel indices to export
    bool exportTime = false;    // a time column (microseconds) before each value column
    bool timeZeroMiddle = true; // times count from the middle of the record (only with exportTime)
    CsvNumberFormat numbers;    // ProcessNumberFormat() for the application's own format
    // Called once the file is written, just before it takes its name (see AtomicFileOptions): files exported
    // side by side take the numbered names of a taken name in the caller's order.
    std::function<void()> beforeNaming;
    ExportFormat format = ExportFormat::Csv;
    // Only the samples whose times lie in this stretch (seconds from each record's first sample, the time
    // column's axis before any shift), every one of them; the whole record when empty. Rows keep the numbers
    // and times they have in the whole record's export, so a range is a slice of the whole.
    std::optional<TimeGate> range;
    bool compress = false; // HDF5: chunks compressed with gzip (level 4)
    bool volts = false;    // NumPy: float32 volts (the CSV's values) instead of int16 codes
};

// Why an export wrote nothing.
enum class ExportFailure {
    None,
    NoFrame,              // no frame to export (no file, or no frame on screen)
    NoChannel,            // none of the requested channels is in the frame
    NoSamples,            // the exported channels hold no samples
    ImageUndecodable,     // the screen image's coded block does not decode to its announced size
    ImageTooShort,        // the screen image holds fewer rows than the trace reads
    ImageChannelUnscaled, // a lit pixel belongs to a channel the frame holds no settings (no scale) for
    NoPoints,             // the screen image shows nothing of the requested channels
    NoVoltageScale,       // an exported channel has no volts per code: its values cannot be computed
    NoTimeScale,          // times were asked and an exported channel has no sample period
    RangeRefused,         // the range does not lie within an exported channel's record (detail says why)
    RangeOfImage,         // a range was asked of a screen image, which holds traced points, not samples
    File,                 // the file could not be written; reported through the messages
};

// The outcome of an export.
struct ExportResult {
    ExportFailure failure = ExportFailure::None;
    std::string path;   // the written file on success: the requested path or its numbered variant
    uint64_t rows = 0;  // data lines written, the header not counted
    int64_t frame = -1; // position in the document of the frame a failure was found in, when known
    std::string detail; // a missing scale: the channel and the file's field, in the user-interface language

    bool Ok() const { return failure == ExportFailure::None; }
};

// The reason of a failed export in the user-interface language, for callers that name it (the command-line
// tool); the application itself reports only file errors and missing scales.
std::string ExportFailureText(ExportFailure failure);

// Whether the export was refused for a scale the file does not give: values or times of a channel that
// would have been written as numbers they are not, or a screen image's trace of a channel without settings.
bool IsMissingScale(ExportFailure failure);
