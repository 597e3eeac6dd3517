#pragma once

#include "export/CsvExportRequest.h"

class UserMessages;
struct BinaryExportPlan;

// Writes a planned export as one HDF5 file at the request's path (the layout is documented in the README,
// "HDF5 and NumPy exports"): root attributes of the source, a `frames` dataset of frame numbers, and a group
// per channel holding its int16 `codes` (frames × samples, written straight from the loaded codes), their
// `lengths` and the attributes volts and times are computed from; screen images hold the traced points
// instead. Chunks of about 1 MiB, gzip level 4 with request.compress.
//
// The file is written through an AtomicFile: HDF5 writes into the temporary file, which takes its name (or a
// numbered one, never replacing) only once complete. A failure of HDF5 or of the system is reported through
// `messages` with the system's reason when HDF5 gives one, and returned as ExportFailure::File; nothing is
// left behind. The file's space is reserved first (its uncompressed part), so a disk too full for it or a
// file-size limit below it is reported before anything is written; a failure while writing abandons the
// file so that HDF5 lets go of it cleanly (no crash at the program's exit).
ExportResult WriteHdf5Export(const BinaryExportPlan& plan, const CsvExportRequest& request,
                             UserMessages& messages);
