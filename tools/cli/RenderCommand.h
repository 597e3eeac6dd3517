#pragma once

#include "CommonOptions.h"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// What `scopeline-cli render` was asked for: option texts as typed, parsed when the command runs.
struct RenderOptions {
    std::string path;
    std::string output;   // the PNG file; "-" standard output
    std::string view;     // original, spectrum, filter-contrast or filter-single; empty: from the options
    CommonOptions common; // --frame, --channel, --replay, --lang
    std::string window;   // spectrum window name; empty: Blackman, the FFT dialog's first choice
    std::string filter;   // low:HZ, high:HZ or band:HZ:HZ
    std::string zoom;     // x|y|xy:X0,Y0,X1,Y1
    std::string cursors;  // X1,X2
    std::string size;     // WxH; empty: the default view size
    std::string trend;    // a parameter (code 0..26 or its English name) to draw against frame number
};

// Adds the `render` subcommand with its options bound to `options`.
CLI::App* AddRenderCommand(CLI::App& app, RenderOptions& options);

// Renders the file's view as the application shows it and writes the window's pixels to the PNG file (to
// `out` for "-"). Failures go to `err`; returns the process exit status (0 done, 1 the file or the picture
// failed, 2 the options cannot be used).
int RunRender(RenderOptions& options, std::ostream& out, std::ostream& err);
