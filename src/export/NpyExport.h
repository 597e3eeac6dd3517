#pragma once

#include "export/CsvExportRequest.h"

class UserMessages;
struct BinaryExportPlan;

// Writes a planned export as a folder of NumPy files at the request's path (the layout is documented in the
// README, "HDF5 and NumPy exports"): one `.npy` per channel (int16 codes, or float32 volts with
// request.volts), `frames.npy`, the channels' `_lengths.npy`, and `metadata.json` with the attributes of the
// HDF5 export. Every file is format 1.0, little-endian, C order, its data 64-byte aligned, so that
// numpy.load(..., mmap_mode="r") maps it.
//
// The folder is built under a hidden name and takes its name (or a numbered one, never replacing) only once
// complete (AtomicFolder). Failures are reported through `messages` and returned as ExportFailure::File;
// nothing is left behind. Volts need every channel's volts per code (ExportFailure::NoVoltageScale).
ExportResult WriteNpyExport(const BinaryExportPlan& plan, const CsvExportRequest& request,
                            UserMessages& messages);
