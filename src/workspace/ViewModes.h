#pragma once

// The modes and kinds of the workspace's views, named once for the workspace, the shell, the dialogs and
// the command-line tool.

// How the left button acts on a view: zoom mode drags a zoom rectangle, measure mode moves the cursors.
enum class MouseMode { Zoom, Measure };

// The axis a zoom rectangle spans.
enum class ZoomAxis { X, Y, XY };

// What a view's document holds: the samples of a normal file, or replay data (frames of display envelopes).
enum class DataMode { Normal, Replay };

// Whether the frames of a view's document carry samples or the instrument's screen images.
enum class DocumentKind { Samples, ScreenImages };

// Which picture the workspace shows: the original traces, the spectra, or the traces with their filtered
// copies.
enum class ViewKind { Original, Spectrum, Filter };

// The four views a user chooses among: the View menu's entries, the command-line tool's --view.
enum class ViewChoice { Original, Spectrum, FilterContrast, FilterSingle };
