#pragma once

#include "export/CsvExportRequest.h"
#include "export/CsvRows.h"
#include "export/WaveFileUwrParser.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class WaveView;
struct FrameTraces;
struct WDDocument;
struct WDFrame;
struct WFileInfo;

// What every export format takes from a document or a view before it writes anything: the channels a
// request names, their columns restricted to the request's range, the scale checks, and the traces of screen
// images. The CSV, HDF5 and NumPy exports share these so that they export the same rows of the same
// channels and refuse the same requests.

// Whether the document's frames are screen images (traced back into points, not exported as samples).
bool IsImageDocument(const WDDocument& document);

// A result that failed with `failure`, naming the frame at `frame` in the document when it is known.
ExportResult ExportFailed(ExportFailure failure, int64_t frame = -1);

// A value of a channel without volts per code, or a time of one without a sample period, would be written
// as a number it is not (every value 0.000000): such a channel with rows to write refuses the export.
// Times need the sample period only when they are written.
ExportResult CheckSampleScales(const std::vector<const WDChannel*>& channels, bool replay,
                               const WFileInfo& info, bool exportTime, int64_t frame = -1);

// The same for the channels of a traced screen image whose columns are written (channel numbers 1 … 4).
ExportResult CheckImageScales(const WDFrame& frame, const std::vector<int32_t>& numbers, bool exportTime,
                              int64_t position = -1);

// The requested channels of a frame, in frame order.
std::vector<const WDChannel*> RequestedChannels(const WDFrame& frame, const std::set<int32_t>& requested);

// Their columns.
std::vector<SampleColumn> FrameColumns(const WDFrame& frame, const std::set<int32_t>& requested, bool replay);

// Whether any column has rows to write.
bool HasRows(const std::vector<SampleColumn>& columns);

// Restricts the columns to the request's range, if it gives one. A column without rows has nothing to
// restrict; any other must hold the whole range, else the export is refused naming the channel.
ExportResult RestrictColumns(std::vector<SampleColumn>& columns, const CsvExportRequest& request,
                             int64_t frame = -1);

// The columns of the frame a time-domain view shows: the requested channels in the order the view draws
// them, then the filtered copies it holds under requested indices (headed by their own names, "Filter_CH_1",
// and written one value per sample, as they are drawn), in ascending index order. `frameChannels` and
// `filteredChannels` receive the channels behind the columns, for the scale checks.
std::vector<SampleColumn> ViewColumns(const WaveView& view, const FrameTraces& record,
                                      const std::set<int32_t>& requested, bool replay,
                                      std::vector<const WDChannel*>& frameChannels,
                                      std::vector<const WDChannel*>& filteredChannels);

// The scale records of an image frame's channels, by channel index: every channel of the frame has one. A
// scale a damaged header leaves undefined is refused only for the channels that are written
// (CheckImageScales), so that another channel's export still runs.
std::map<int32_t, ImageChannelScale> ImageScales(const WDFrame& frame);

// Decodes and traces one image frame.
ExportFailure TraceFrame(const WDFrame& frame, std::vector<uint8_t>& pixels, WaveFileUwrParser& tracer);

// The channel numbers (1 … 4) an image export writes: those of the requested indices. (Indices beyond the
// four an image can show have no number.)
std::vector<int32_t> ImageChannelNumbers(const std::set<int32_t>& requested);

// Traces the image frame of a one-frame export and picks the channel numbers it writes: with several
// requested, those that show points; with one, that one, which must show points. Refuses a range (a screen
// image holds no samples), a frame that cannot be traced, and written channels without the scales their
// values (and, with `exportTime`, their times) need. On success `tracer` holds the traced frame.
ExportResult TraceImageFrame(const WDDocument& document, const WDFrame& frame,
                             const CsvExportRequest& request, bool exportTime,
                             std::unique_ptr<WaveFileUwrParser>& tracer, std::vector<int32_t>& numbers);

// Called with each traced image frame; false stops the walk as a file failure.
using ImageFrameTake = std::function<bool(const WDFrame& frame, const WaveFileUwrParser& tracer)>;

// Traces the image frames in turn and hands each one that shows any of the channel numbers to `take`, with
// its tracer. A frame that cannot be traced, or whose written channels lack a scale they need, ends the
// walk with its failure (naming the frame); so does a false from `take`, as a file failure. Scales of
// times are required when `exportTime`.
ExportResult WalkImageFrames(const WDDocument& document, const CsvExportRequest& request,
                             const std::vector<int32_t>& numbers, const ImageFrameTake& take);
