#pragma once

#include "platform/Geometry.h"
#include "units/UnitRegistry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class WDChannel;

// The texts and places of a view's annotations, worked out without a window: value scaling along a unit
// family, the legend boxes, the settings line and the cursor read-out.

// A value brought to the unit of its family where 1 <= |value| < 1000 (or the family's end).
struct ScaledValue {
    double value = 0.0;
    std::string unit;
};

// Auto-ranges a value given in the family's smallest unit (code 2: picoseconds, microvolts, microhertz)
// by steps of 1000. 0 keeps the smallest unit.
ScaledValue ScaleInFamily(UnitFamily family, double value);

// The unit text without its last base.size() bytes: ("ms", "s") -> "m", ("V", "V") -> "". A unit shorter
// than the base gives "".
std::string UnitPrefixOf(const std::string& unit, const std::string& base);

// Legend box i (from 0) of n: 40 x 20 pixels, the last one ending at the plot's right edge, 55 pixels
// apart, 15 pixels below the client area's top.
gdi::Rect LegendBoxRect(int32_t i, int32_t n, const gdi::Rect& plot, const gdi::Rect& client);

// The same boxes kept at or right of the column `leftLimit`: while all n fit, exactly where the one-row
// legend puts them; otherwise they wrap onto rows below the first (kLegendRowPitch apart), each row holding
// as many boxes as fit (at least one) and ending at the plot's right edge, in channel order.
constexpr int32_t kLegendRowPitch = 35;
gdi::Rect LegendBoxRect(int32_t i, int32_t n, const gdi::Rect& plot, const gdi::Rect& client,
                        int32_t leftLimit);

// A text's extent along one axis of the window: [begin, end) in pixels.
struct Extent {
    int32_t begin = 0;
    int32_t end = 0;
};

// Which labels of an axis to draw, given their extents along the axis in drawing order (either direction):
// every s-th one from the first, with the smallest s that leaves at least `gap` pixels between two drawn
// neighbours. A roomy axis keeps every label; a small window or long texts (hundreds of megahertz) keep
// every second one or fewer, evenly spaced.
std::vector<bool> SpacedLabels(const std::vector<Extent>& extents, int32_t gap);

// One piece of a line that may wrap: its text and the blanks that join it to the piece before it on the
// same line (left out when the piece starts a line).
struct TextPiece {
    std::string separator;
    std::string text;
};

// The pieces joined into one line.
std::string JoinPieces(const std::vector<TextPiece>& pieces);

// Flows the pieces, in order, into lines at most `widths[k]` pixels wide as `measure` measures a text: each
// line takes as many whole pieces as fit, and the next line goes on with the piece after. Text is never
// placed out of order: a line that cannot take the next piece ends the flow. When the lines cannot hold
// every piece, the last line that holds any ends with `mark` (after the separator of the first piece left
// out), giving back pieces from its end until the mark fits; a piece too wide even alone is cut between
// characters. One text per line, empty where nothing was placed.
std::vector<std::string> FlowPieces(const std::vector<TextPiece>& pieces, const std::vector<int32_t>& widths,
                                    const std::function<int32_t(const std::string&)>& measure,
                                    const std::string& mark);

// The settings line of a frame's channels: volts per division (with "↓" for an inverted channel), probe
// factors and the first channel's time per division, from the string table's labels.
std::string SettingsLineText(const std::vector<const WDChannel*>& channels);

// The same line in pieces where it may wrap: each part's label with its first bracket, then every further
// bracket. JoinPieces gives SettingsLineText.
std::vector<TextPiece> SettingsLinePieces(const std::vector<const WDChannel*>& channels);

// Where a text of `size` goes that belongs at `preferred` unless it would overlap one of `occupied`: there,
// or else at `fallback` moved down below every occupied rectangle it would overlap.
gdi::Point PlaceClear(const gdi::Size& size, gdi::Point preferred, gdi::Point fallback,
                      const std::vector<gdi::Rect>& occupied);

// The cursor read-out: "name:   x1(..), y1(..)     x2(..), y2(..)     Δx(..), Δy(..)" with the values
// already scaled; the differences are printed without their sign.
std::string CursorReadoutText(const std::string& name, const ScaledValue& x1, const ScaledValue& y1,
                              const ScaledValue& x2, const ScaledValue& y2, const ScaledValue& dx,
                              const ScaledValue& dy);
