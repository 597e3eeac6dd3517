#pragma once

// The choices of an export that the export dialog sends with its request (ExportCfgArgs) and the export
// itself acts on.

// The kinds of file an export writes: CSV text (what the instrument's software wrote), HDF5 (one file, a
// group per channel), or NumPy (a folder of one .npy per channel and a JSON file of their settings).
enum class ExportFormat { Csv, Hdf5, Npy };

// The stretch of the record an export takes: all of it, the samples between the measurement cursors, or
// those of the time view's zoom window.
enum class ExportRangeChoice { Whole, Cursors, Zoom };
