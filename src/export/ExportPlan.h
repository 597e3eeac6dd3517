#pragma once

#include "export/CsvExportRequest.h"
#include "export/CsvRows.h"
#include "export/WaveFileUwrParser.h"
#include "model/WDChannelSetting.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class WaveView;
struct WDDocument;
struct WFileInfo;

// What an HDF5 or NumPy export writes, gathered and checked before the first byte: the same channels, rows
// and refusals as the CSV export of the same request, arranged as arrays (one row per frame, one array per
// channel). Sample channels keep pointers to the loaded codes (nothing is copied); the document or view must
// outlive the plan.

// One channel of a sample export: its column in each exported frame.
struct PlannedSampleChannel {
    std::string name;                 // as the CSV header names it: "CH_1", "Filter_CH_1"
    std::vector<SampleColumn> frames; // one per exported frame; absent where the frame lacks the channel
    uint32_t width = 0;               // the most rows any frame writes: the arrays' row length

    // The column whose settings the channel's attributes give: the first present one.
    const SampleColumn& First() const;
    // Whether every frame writes `width` rows (no row is padded).
    bool Full() const;
    // Whether every frame with rows gives the channel the same scales and first sample as First(): its
    // volts and times then follow from one set of attributes. Otherwise they are given per frame.
    bool UniformScales() const;
};

// One channel of a screen-image export: the tracer's points in each exported frame.
struct PlannedImageChannel {
    std::string name; // "CH_1" … "CH_4"
    WDChannelSetting setting;
    bool hasTime = false; // the frames give the channel a time per pixel (else no times are written)
    std::vector<std::vector<TracedPoint>> frames;
    size_t width = 0; // the most points of any frame
};

struct BinaryExportPlan {
    // The root attributes.
    std::string sourceFile; // the waveform file's base name
    std::string model;
    std::string fileType;
    std::optional<TimeGate> range;
    const WFileInfo* info = nullptr; // for the texts of missing scales

    bool image = false;  // screen images: imageChannels; otherwise sampleChannels
    bool replay = false; // the codes are the replay layout's display envelopes
    std::vector<int32_t> frameNumbers;
    std::vector<PlannedSampleChannel> sampleChannels;
    std::vector<PlannedImageChannel> imageChannels;
};

// The frame a time-domain view shows, with the filtered channels it holds (as ExportCsv takes them).
ExportResult PlanViewExport(const WaveView& view, const CsvExportRequest& request, BinaryExportPlan& plan);

// The frame at `framePosition` of a document.
ExportResult PlanFrameExport(const WDDocument& document, size_t framePosition, bool replay,
                             const CsvExportRequest& request, BinaryExportPlan& plan);

// Every frame of a document. Channels are the requested ones found in any frame, in the order they first
// appear; a frame without one leaves its row empty (padded; its length 0).
ExportResult PlanAllFramesExport(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                 BinaryExportPlan& plan);

// Volts are written instead of codes: every sample channel with rows needs volts per code, as the CSV
// export needs them (ExportFailure::NoVoltageScale naming the channel and the file's field).
ExportResult RequireVoltageScales(const BinaryExportPlan& plan);

// The scale attributes a reader computes volts and times from, with only the scales the file gives.
struct ChannelAttributes {
    std::optional<double> microvoltsPerCode; // the file's exact value
    int16_t zeroCode = 0;                    // signed, as the traces read it
    bool inverted = false;
    std::optional<double> samplePeriodPs;
    std::string probe;                 // "10X"
    std::optional<double> voltsPerDiv; // volts
    uint32_t firstSample = 0;          // index in the record of the first sample written
};
ChannelAttributes SampleAttributes(const SampleColumn& column);
bool SameScales(const ChannelAttributes& a, const ChannelAttributes& b);
// A screen-image channel's: its scales per pixel are not sample scales; only the settings are given.
ChannelAttributes ImageAttributes(const WDChannelSetting& setting);

// The export time as the root attribute gives it: UTC, "YYYY-MM-DDTHH:MM:SSZ".
std::string ExportTimeText();

// The version of Scopeline that writes the export.
std::string ScopelineVersion();

// The rows an export writes, counted as the CSV export counts its lines: per frame, the most rows (or
// traced points) of any channel.
uint64_t PlannedRows(const BinaryExportPlan& plan);

// Rows of codes written at once when they are converted (merged envelopes, volts): 1 MiB of int16.
constexpr uint32_t kExportBlockRows = 524288;

// Hands the codes of a column's written rows to `take` in order, as (offset from the first written row,
// codes, count): one piece straight from the loaded codes, or, in the replay layout, blocks of the merged
// codes (SampleColumn::CodeAt) made in `buffer`. Stops at the first false from `take` and returns it.
using CodeBlockTake = std::function<bool(uint32_t offset, const int16_t* codes, uint32_t count)>;
bool ForEachCodeBlock(const SampleColumn& column, std::vector<int16_t>& buffer, const CodeBlockTake& take);
