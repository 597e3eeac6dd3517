/*
 * Reads back what a parser built, for comparing with what was written: a channel's codes as a
 * vector, and a row's value found by its label.
 */
#include "support/ModelReadback.h"

std::vector<int16_t> CodesOf(const WDChannel& channel) {
    const int16_t* codes = channel.Samples();
    return codes == nullptr ? std::vector<int16_t>()
                            : std::vector<int16_t>(codes, codes + channel.SampleCount());
}

std::string RowValue(const std::vector<WFileInfoRow>& rows, const std::string& label) {
    for (const WFileInfoRow& row : rows) {
        if (row.label == label) {
            return row.value;
        }
    }
    // A marker that an empty value cannot be taken for.
    return "<missing>";
}
