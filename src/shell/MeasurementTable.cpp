#include "shell/MeasurementTable.h"

#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <map>

MeasurementTable::MeasurementTable(const MeasureResultMap* results) {
    if (results == nullptr) {
        return;
    }
    m_entryCount = results->size();
    m_headers = {LoadString(StringId::NumberHeading), LoadString(StringId::ParamHeading)};
    // A channel index keeps the first column given to it; a later channel with the same index still gets
    // a column of its own, which stays empty, and its values go to the first one's column.
    std::map<int32_t, size_t> columnOf;
    for (const auto& [channel, values] : *results) {
        if (channel == nullptr) {
            continue;
        }
        columnOf.emplace(channel->Index(), m_headers.size());
        m_headers.push_back(channel->Name());
    }
    bool first = true;
    for (const auto& [channel, values] : *results) {
        if (channel == nullptr) {
            continue;
        }
        // Lines follow the first channel's results; later channels fill them position by position, and
        // results beyond the first channel's count have no line.
        if (first) {
            for (size_t i = 0; i < values.size(); ++i) {
                std::vector<std::string> line(m_headers.size());
                line[0] = StringPrintf("%zu", i);
                line[1] = MeasureParamName(values[i].code);
                m_lines.push_back(std::move(line));
            }
            first = false;
        }
        const size_t column = columnOf.at(channel->Index());
        for (size_t i = 0; i < values.size() && i < m_lines.size(); ++i) {
            m_lines[i][column] = ValueText(values[i]);
        }
    }
}

std::string MeasurementTable::Caption() {
    return LoadString(StringId::MeasureCaption);
}

std::string MeasurementTable::ValueText(const MeasureResult& result) {
    if (!result.valid) {
        return "--";
    }
    return StringPrintf("%0.2f", static_cast<double>(result.value)) + result.unit;
}

std::vector<int32_t> MeasurementTable::ColumnWidths(int32_t clientWidth) const {
    if (m_headers.empty()) {
        return {};
    }
    const int32_t share =
        std::max(0, (clientWidth - kNumberColumnWidth) / static_cast<int32_t>(m_entryCount + 1));
    std::vector<int32_t> widths(m_headers.size(), share);
    widths[0] = kNumberColumnWidth;
    return widths;
}
