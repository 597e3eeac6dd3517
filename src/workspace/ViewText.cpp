#include "workspace/ViewText.h"

#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The family's smallest unit: the base unit of the values the views carry.
constexpr int32_t kBaseCode = 2;

} // namespace

ScaledValue ScaleInFamily(UnitFamily family, double value) {
    const UnitRegistry& registry = TheUnitRegistry();
    int32_t code = kBaseCode;
    AutoRange(value, code, 1000.0, registry.Codes(family));
    return {value, registry.TextOf(family, code)};
}

std::string UnitPrefixOf(const std::string& unit, const std::string& base) {
    if (unit.size() < base.size()) {
        return {};
    }
    return unit.substr(0, unit.size() - base.size());
}

gdi::Rect LegendBoxRect(int32_t i, int32_t n, const gdi::Rect& plot, const gdi::Rect& client) {
    const int32_t left = plot.right - 40 - 55 * n + 55 * (i + 1);
    const int32_t top = client.top + 15;
    return {left, top, left + 40, top + 20};
}

gdi::Rect LegendBoxRect(int32_t i, int32_t n, const gdi::Rect& plot, const gdi::Rect& client,
                        int32_t leftLimit) {
    // Boxes 40 wide, 55 apart: c of them need 55 c - 15 pixels.
    const int64_t room = int64_t(plot.right) - leftLimit + 15;
    const int32_t perRow = int32_t(std::clamp<int64_t>(room / 55, 1, std::numeric_limits<int32_t>::max()));
    if (n <= perRow) {
        return LegendBoxRect(i, n, plot, client);
    }
    const int32_t row = i / perRow;
    const int32_t inRow = std::min(perRow, n - row * perRow);
    const gdi::Rect box = LegendBoxRect(i % perRow, inRow, plot, client);
    return box.Offset(0, row * kLegendRowPitch);
}

std::vector<bool> SpacedLabels(const std::vector<Extent>& extents, int32_t gap) {
    const size_t n = extents.size();
    const auto apart = [&](size_t a, size_t b) {
        const int64_t distance =
            std::max(int64_t(extents[b].begin) - extents[a].end, int64_t(extents[a].begin) - extents[b].end);
        return distance >= gap;
    };
    size_t stride = 1;
    for (; stride < n; ++stride) {
        bool clear = true;
        for (size_t k = 0; k + stride < n && clear; k += stride) {
            clear = apart(k, k + stride);
        }
        if (clear) {
            break;
        }
    }
    std::vector<bool> drawn(n, false);
    for (size_t k = 0; k < n; k += stride) {
        drawn[k] = true;
    }
    return drawn;
}

std::string JoinPieces(const std::vector<TextPiece>& pieces) {
    std::string text;
    for (const TextPiece& piece : pieces) {
        text += piece.separator + piece.text;
    }
    return text;
}

namespace {

// The longest start of `text`, cut between characters (UTF-8 sequences), that fits `width` followed by
// `mark`; empty when not even the mark alone fits.
std::string CutWithMark(const std::string& text, int32_t width,
                        const std::function<int32_t(const std::string&)>& measure, const std::string& mark) {
    if (measure(mark) > width) {
        return {};
    }
    std::string best = mark;
    for (size_t end = 1; end <= text.size(); ++end) {
        const bool boundary = end == text.size() || (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (!boundary) {
            continue;
        }
        std::string candidate = text.substr(0, end) + mark;
        if (measure(candidate) > width) {
            break;
        }
        best = std::move(candidate);
    }
    return best;
}

} // namespace

std::vector<std::string> FlowPieces(const std::vector<TextPiece>& pieces, const std::vector<int32_t>& widths,
                                    const std::function<int32_t(const std::string&)>& measure,
                                    const std::string& mark) {
    std::vector<std::string> lines(widths.size());
    if (widths.empty() || pieces.empty()) {
        return lines;
    }
    const auto join = [&pieces](size_t first, size_t end) {
        std::string text;
        for (size_t k = first; k < end; ++k) {
            text += (k == first ? std::string() : pieces[k].separator) + pieces[k].text;
        }
        return text;
    };
    // Each line takes whole pieces while they fit. A line that cannot take the next piece ends the flow:
    // no later line goes on past a piece left out.
    size_t next = 0;
    size_t lastLine = 0;  // the last line that holds a piece
    size_t lastFirst = 0; // and its first piece
    for (size_t line = 0; line < widths.size() && next < pieces.size(); ++line) {
        const size_t first = next;
        std::string text;
        while (next < pieces.size()) {
            std::string longer =
                next == first ? pieces[next].text : text + pieces[next].separator + pieces[next].text;
            if (measure(longer) > widths[line]) {
                break;
            }
            text = std::move(longer);
            ++next;
        }
        if (next == first) {
            break;
        }
        lines[line] = std::move(text);
        lastLine = line;
        lastFirst = first;
    }
    if (next == pieces.size()) {
        return lines;
    }
    // Pieces are left out: the last line that holds any ends with the mark (after the separator of the
    // piece it stands for), giving back pieces from its end until the mark fits.
    const int32_t width = widths[lastLine];
    for (size_t end = next; end > lastFirst; --end) {
        std::string marked = join(lastFirst, end) + pieces[end].separator + mark;
        if (measure(marked) <= width) {
            lines[lastLine] = std::move(marked);
            return lines;
        }
    }
    // Not even the line's first piece fits with the mark (or no line could take a piece): as much of that
    // piece as fits, then the mark.
    lines[lastLine] = CutWithMark(pieces[lastFirst].text, width, measure, mark);
    return lines;
}

std::vector<TextPiece> SettingsLinePieces(const std::vector<const WDChannel*>& channels) {
    std::vector<const WDChannel*> present;
    for (const WDChannel* channel : channels) {
        if (channel != nullptr) {
            present.push_back(channel);
        }
    }
    // A part is its label followed by its brackets, each after three blanks; the label goes with the
    // first bracket, so that no line starts with a bracket whose label it cannot show.
    std::vector<TextPiece> pieces;
    const auto addPart = [&pieces](const std::string& joint, const std::string& label,
                                   const std::vector<std::string>& brackets) {
        TextPiece head{joint, label};
        if (!brackets.empty()) {
            head.text += "   " + brackets.front();
        }
        pieces.push_back(head);
        for (size_t k = 1; k < brackets.size(); ++k) {
            pieces.push_back({"   ", brackets[k]});
        }
    };
    std::vector<std::string> volts;
    std::vector<std::string> probes;
    for (const WDChannel* channel : present) {
        const ScaledValue perDiv = ScaleInFamily(UnitFamily::voltage, double(channel->VoltsPerDiv()));
        volts.push_back(
            "[" + std::string(channel->IsInverted() ? "\u2193" : "") +
            StringPrintf("%s: %0.2f%s", channel->Name().c_str(), perDiv.value, perDiv.unit.c_str()) + "]");
        probes.push_back("[" + StringPrintf("%s: x%d", channel->Name().c_str(), channel->ProbeFactor()) +
                         "]");
    }
    std::vector<std::string> time;
    if (!present.empty()) {
        const ScaledValue perDiv = ScaleInFamily(UnitFamily::time, double(present.front()->TimePerDiv()));
        time.push_back("[" + StringPrintf("%0.2f%s", perDiv.value, perDiv.unit.c_str()) + "]");
    }
    addPart("", LoadString(StringId::VoltsPerDivReadout), volts);
    addPart(std::string(6, ' '), LoadString(StringId::ProbeReadout), probes);
    addPart(std::string(8, ' '), LoadString(StringId::TimePerDivReadout), time);
    return pieces;
}

std::string SettingsLineText(const std::vector<const WDChannel*>& channels) {
    return JoinPieces(SettingsLinePieces(channels));
}

gdi::Point PlaceClear(const gdi::Size& size, gdi::Point preferred, gdi::Point fallback,
                      const std::vector<gdi::Rect>& occupied) {
    const auto overlapped = [&](gdi::Point at) -> const gdi::Rect* {
        const gdi::Rect box{at.x, at.y, at.x + size.cx, at.y + size.cy};
        for (const gdi::Rect& rect : occupied) {
            if (!gdi::Rect::Intersect(box, rect).IsEmpty()) {
                return &rect;
            }
        }
        return nullptr;
    };
    if (overlapped(preferred) == nullptr) {
        return preferred;
    }
    gdi::Point at = fallback;
    // Each step moves below one rectangle, so this ends after at most as many steps as there are rectangles.
    for (size_t step = 0; step <= occupied.size(); ++step) {
        const gdi::Rect* rect = overlapped(at);
        if (rect == nullptr) {
            break;
        }
        at.y = rect->bottom;
    }
    return at;
}

std::string CursorReadoutText(const std::string& name, const ScaledValue& x1, const ScaledValue& y1,
                              const ScaledValue& x2, const ScaledValue& y2, const ScaledValue& dx,
                              const ScaledValue& dy) {
    return StringPrintf("%s:   x1(%0.2f%s), y1(%0.2f%s)     x2(%0.2f%s), y2(%0.2f%s)     "
                        "\u0394x(%0.2f%s), \u0394y(%0.2f%s)",
                        name.c_str(), x1.value, x1.unit.c_str(), y1.value, y1.unit.c_str(), x2.value,
                        x2.unit.c_str(), y2.value, y2.unit.c_str(), std::fabs(dx.value), dx.unit.c_str(),
                        std::fabs(dy.value), dy.unit.c_str());
}
