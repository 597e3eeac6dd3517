#pragma once

#include "ArgumentParsing.h"
#include "CommonOptions.h"

#include "platform/Bitmap.h"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

class WorkspaceSession;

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

// Filters the session's frame on screen as `--filter` does: what the filter dialog hands the workspace for
// the cut-offs typed, checked as the dialog checks them (CheckFilterFactors): factors within [minFactor,
// maxFactor) and, for a band-pass, factors at least 10 apart. The cut-off a type does not use keeps the
// dialog's first value for that type, which is in range. False with the reason.
bool ApplyFilter(WorkspaceSession& session, const FilterArgument& filter, std::string& error);

// Draws the picture `render` writes for the options (the output is not used): 0 with the window's pixels in
// `picture`, or the exit status RunRender gives with the failure on `err`.
int RenderPicture(RenderOptions& options, gdi::Bitmap& picture, std::ostream& err);

// Renders the file's view as the application shows it and writes the window's pixels to the PNG file (to
// `out` for "-"). Failures go to `err`; returns the process exit status (0 done, 1 the file or the picture
// failed, 2 the options cannot be used).
int RunRender(RenderOptions& options, std::ostream& out, std::ostream& err);
