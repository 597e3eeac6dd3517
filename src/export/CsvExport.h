#pragma once

#include "export/CsvExportRequest.h"

#include <cstddef>

class UserMessages;
class WaveView;
struct WDDocument;

// Writing frames to CSV files.
//
// Sample frames: a header line of "CH_n" cells (with times "CH_n_us,CH_n_v") for the requested channels in
// frame order, then one line per sample index with the channel's volts (and microseconds). Replay data
// holds display envelopes: half as many rows, each the merge of the two halves' codes. Screen-image frames
// (data kind 2) are traced back into points first (WaveFileUwrParser), one column per channel number 1 … 4.
// Values are the channel's own volts (scale factor 1), whatever scale the view draws with.
//
// Every export writes a new file atomically (AtomicFileWriter): it appears whole or not at all and never
// replaces an existing file. A file failure is reported through `messages` and returned as
// ExportFailure::File; the other failures are only returned.

// The frame the time-domain view shows, with the filtered channels it holds: a requested index that is not
// a channel of the frame but a filtered channel of the view is exported from the filtered codes, after the
// frame's channels, in ascending index order.
ExportResult ExportCsv(const WaveView& view, const CsvExportRequest& request, UserMessages& messages);

// The frame at `framePosition` of a document (replay: the document was loaded as replay data).
ExportResult ExportFrameCsv(const WDDocument& document, size_t framePosition, bool replay,
                            const CsvExportRequest& request, UserMessages& messages);

// Every frame of a document into one file, a "frame" column (the frame's number) first. The columns are
// the requested channels found in any frame, in the order they first appear (screen images: the requested
// channel numbers 1 … 4 in order); a frame without one of them leaves its cells empty. Time zero and the
// replay merge apply per frame. One pass over the frames, written as it goes: the export's own memory is
// one output chunk and one decoded screen image, however many frames the document holds. A screen image
// that cannot be traced fails the whole export (the result names the frame). Everything that can refuse the
// export is checked before the first byte reaches a stream (`streamFd`): screen images are then traced
// twice, once to check every frame and once to write it.
ExportResult ExportAllFramesCsv(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                UserMessages& messages);
