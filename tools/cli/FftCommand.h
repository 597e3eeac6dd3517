#pragma once

#include "CommonOptions.h"

#include "dsplib/wholerecord/WholeRecordFft.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

class WDChannel;

// What `scopeline-cli spectrum` was asked for.
struct SpectrumOptions {
    std::vector<std::string> paths;
    CommonOptions common; // --frame, --channel, --replay, --lang
    std::string window;   // empty: Blackman, the FFT dialog's first choice
    bool csv = false;
    bool full = false; // transform every sample of each channel instead of the view's 1024 points
};

// Adds the `spectrum` subcommand with its options bound to `options`.
CLI::App* AddSpectrumCommand(CLI::App& app, SpectrumOptions& options);

// One spectrum channel of the workspace's spectrum document in physical units.
struct SpectrumColumn {
    std::string name;
    double hertzPerPoint = 0.0;   // point k lies at k times this
    std::vector<double> rmsVolts; // one amplitude per point
};

// The channel's codes as amplitudes: each code less the channel's zero code (a signed 16-bit value), times
// its volts per code; the point spacing from its sample period (microhertz per point).
SpectrumColumn SpectrumColumnOf(const WDChannel& channel);

// One column of the spectra of a file: a spectrum channel of the view, or a whole-record spectrum. Point k
// lies at k times hertzPerPoint.
struct SpectrumColumnView {
    std::string name;
    double hertzPerPoint = 0.0;
    size_t size = 0;
    const double* doubles = nullptr; // the view's spectrum
    const float* floats = nullptr;   // a whole-record spectrum
    size_t recordLength = 0;         // samples transformed into a whole-record spectrum

    double At(size_t k) const { return doubles != nullptr ? doubles[k] : floats[k]; }
};

// The spectra of one file as `spectrum` prints them: the columns point into the storage beside them.
struct FileSpectra {
    std::vector<SpectrumColumn> viewColumns;
    std::vector<std::unique_ptr<qsd::WholeSpectrum>> spectra; // the whole-record columns' amplitudes
    std::vector<SpectrumColumnView> columns;
};

// Loads the file and computes its spectra for the options (frame, channel, replay, full) with the window
// code; false with the reason (without the file's name).
bool ComputeFileSpectra(const std::string& path, const SpectrumOptions& options, int32_t window,
                        FileSpectra& result, std::string& error);

// Computes the spectrum of every file as the spectrum view shows it and prints it to `out`: a readable
// table, or CSV with the header "frequency_hz,<channel>_v,...". With `full`, the spectra are those of the
// channels' whole records instead (count / 2 + 1 points each, with the view's windows and amplitude scale).
// A file that fails is named on `err` with the reason and the others still run; returns the exit status
// (0 all done, 1 any file failed, 2 the options cannot be used).
int RunSpectrum(SpectrumOptions& options, std::ostream& out, std::ostream& err);
