/*
 * Reduces a complete FrameMeasureTable to one ParameterStatistics row per channel position and
 * parameter code, in the table's channel order and then code order. For each row,
 * ComputeFrameStatistics walks every frame in order: it feeds each value to a fresh
 * RunningStatistics and counts each missing value as invalid. Fill then copies the figures into
 * the row. A cancelled or failed table, or one whose valid flags do not match its sizes, gives no
 * rows at all.
 */
#include "dsp/FrameStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Welford's running mean and sum of squared deviations, with the first extremes and where they lie.
class RunningStatistics {
public:
    // Extremes use strict comparisons, so a tie keeps the earlier frame: values 2, 1, 1 in frames
    // 0, 1, 2 give the minimum at frame 1.
    void Add(double value, size_t frame) {
        ++m_count;
        const double delta = value - m_mean;
        m_mean += delta / static_cast<double>(m_count);
        // The update multiplies by the deviation from the already updated mean: values 1 then 3
        // give mean 2 and squares 0 + 2 x 1 = 2, so std is sqrt(2/2) = 1.
        m_squares += delta * (value - m_mean);
        if (m_count == 1 || value < m_min) {
            m_min = value;
            m_minFrame = frame;
        }
        if (m_count == 1 || value > m_max) {
            m_max = value;
            m_maxFrame = frame;
        }
    }

    void Fill(ParameterStatistics& s) const {
        s.count = m_count;
        // With no values, min, max, mean and std stay empty and both frame numbers stay 0, meaning
        // none.
        if (m_count == 0) {
            return;
        }
        s.min = m_min;
        s.max = m_max;
        s.mean = m_mean;
        // Rounding can leave a tiny negative sum for equal values; the deviation is then 0.
        s.std = std::sqrt(std::max(0.0, m_squares) / static_cast<double>(m_count));
        // Frames are counted from 1 here, so 0 can mean no value.
        s.minFrame = m_minFrame + 1;
        s.maxFrame = m_maxFrame + 1;
    }

private:
    size_t m_count = 0;
    double m_mean = 0.0;
    double m_squares = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
    size_t m_minFrame = 0;
    size_t m_maxFrame = 0;
};

} // namespace

std::optional<std::vector<ParameterStatistics>> ComputeFrameStatistics(const FrameMeasureTable& table,
                                                                       size_t currentFrame) {
    // The size check keeps every position At computes within valid and values for every frame,
    // channel and code.
    if (!table.IsComplete() ||
        table.valid.size() != table.frameCount * table.channels.size() * table.codes.size()) {
        return std::nullopt;
    }
    std::vector<ParameterStatistics> rows;
    rows.reserve(table.channels.size() * table.codes.size());
    for (size_t c = 0; c < table.channels.size(); ++c) {
        for (size_t k = 0; k < table.codes.size(); ++k) {
            ParameterStatistics s;
            s.channel = table.channels[c];
            s.position = c;
            s.code = table.codes[k];
            // A code with no unit entry gets an empty unit.
            s.unit = k < table.units.size() ? table.units[k] : std::string();
            RunningStatistics running;
            for (size_t frame = 0; frame < table.frameCount; ++frame) {
                const std::optional<double> value = table.Value(frame, c, k);
                if (value) {
                    running.Add(*value, frame);
                } else {
                    ++s.invalid;
                }
            }
            running.Fill(s);
            // A current frame beyond the table leaves current empty rather than reading outside
            // it.
            if (currentFrame < table.frameCount) {
                s.current = table.Value(currentFrame, c, k);
            }
            rows.push_back(std::move(s));
        }
    }
    return rows;
}
