#include "workspace/ViewText.h"

#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kVoltsPerDivLabel = 185;
constexpr int kProbeLabel = 186;
constexpr int kTimePerDivLabel = 188;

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

std::vector<std::string> FlowPieces(const std::vector<TextPiece>& pieces, const std::vector<int32_t>& widths,
                                    const std::function<int32_t(const std::string&)>& measure) {
    std::vector<std::string> lines(widths.size());
    size_t next = 0;
    for (size_t line = 0; line < widths.size() && next < pieces.size(); ++line) {
        const bool last = line + 1 == widths.size();
        std::string& text = lines[line];
        while (next < pieces.size()) {
            if (text.empty()) {
                const std::string& first = pieces[next].text;
                const int32_t width = measure(first);
                if (width > widths[line] && !last) {
                    const bool laterFits =
                        std::any_of(widths.begin() + std::ptrdiff_t(line) + 1, widths.end(),
                                    [width](int32_t w) { return width <= w; });
                    if (laterFits) {
                        break; // this line stays empty
                    }
                }
                text = first;
                ++next;
                continue;
            }
            const std::string longer = text + pieces[next].separator + pieces[next].text;
            if (!last && measure(longer) > widths[line]) {
                break;
            }
            text = longer;
            ++next;
        }
    }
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
    addPart("", LoadString(kVoltsPerDivLabel), volts);
    addPart(std::string(6, ' '), LoadString(kProbeLabel), probes);
    addPart(std::string(8, ' '), LoadString(kTimePerDivLabel), time);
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
