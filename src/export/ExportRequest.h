#pragma once

#include "export/CsvExportRequest.h"
#include "export/ExportDataCfg.h"
#include "export/ExportFileName.h"

class UserMessages;
class WaveformAnalysis;
struct ExportCfgArgs;

// The ranges the workspace shows now, as the export dialog offers them: the cursors' times (CursorGate) and
// the zoom window's (ZoomGate). The cursors give none while several channels are shown: the view hides them
// then (their read-out reads one channel), and positions no one sees are no range to export. The zoom window
// is every displayed trace's, as they zoom along one time axis. A screen image offers none: it holds traced
// points, not samples to take a range of.
ExportRanges AvailableRanges(const WaveformAnalysis& workspace);

// What the client view does for an Export click of the dialog: the channels (every channel the workspace
// shows at this moment with "Check all", else the chosen one), a new file "WAV_<time>" named for the format
// (".csv", ".h5", or a folder for NumPy) in the dialog's folder, the chosen range's times taken from the
// workspace at this moment, and the export of the frame on screen in the application's number format. Sets
// args.ok and, on success, args.path to the written file (a numbered name when the timestamp name was
// taken).
//
// A folder that is empty or does not exist is reported as a file error naming the file that could not be
// created; a channel without the scale its numbers need (IsMissingScale: NoVoltageScale, NoTimeScale, a
// screen image's ImageChannelUnscaled) with a message box naming the channel and the file's field where the
// export names them; a range that cannot be exported (gone from the workspace, outside an exported channel's
// record, of a screen image, or holding no sample) with a message box saying why. The other failures show
// nothing.
ExportResult RunExportRequest(const WaveformAnalysis& workspace, const ExportDataCfg& dialog,
                              ExportCfgArgs& args, UserMessages& messages, const LocalTime& now);
