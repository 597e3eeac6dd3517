#pragma once

#include "CommonOptions.h"

#include <cstdint>
#include <iosfwd>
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

// Computes the spectrum of every file as the spectrum view shows it and prints it to `out`: a readable
// table, or CSV with the header "frequency_hz,<channel>_v,...". With `full`, the spectra are those of the
// channels' whole records instead (count / 2 + 1 points each, with the view's windows and amplitude scale).
// A file that fails is named on `err` with the reason and the others still run; returns the exit status
// (0 all done, 1 any file failed, 2 the options cannot be used).
int RunSpectrum(SpectrumOptions& options, std::ostream& out, std::ostream& err);
