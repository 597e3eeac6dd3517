#pragma once

#include "export/CsvExportRequest.h"
#include "export/ExportFileName.h"

class ExportDataCfg;
class UserMessages;
class WaveformAnalysis;
struct ExportCfgArgs;

// What the client view does for an Export click of the dialog: the channels (every channel the workspace
// shows at this moment with "Check all", else the chosen one), a new file "WAV_<time>.csv" in the dialog's
// folder, and the export of the frame on screen in the application's number format. Sets args.ok and, on
// success, args.path to the written file (a numbered name when the timestamp name was taken).
//
// A folder that is empty or does not exist is reported as a file error naming the file that could not be
// created; a channel without the scale its numbers need (IsMissingScale: NoVoltageScale, NoTimeScale, a
// screen image's ImageChannelUnscaled) with a message box naming the channel and the file's field where the
// export names them. The other failures show nothing.
ExportResult RunExportRequest(const WaveformAnalysis& workspace, const ExportDataCfg& dialog,
                              ExportCfgArgs& args, UserMessages& messages, const LocalTime& now);
