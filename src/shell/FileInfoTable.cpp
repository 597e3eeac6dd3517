#include "shell/FileInfoTable.h"

#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "shell/ClientController.h"

#include <algorithm>

FileInfoTable::FileInfoTable(std::string caption, const std::vector<WFileInfoRow>* rows)
    : m_caption(std::move(caption)) {
    if (rows == nullptr) {
        return;
    }
    for (size_t i = 0; i < rows->size(); ++i) {
        m_lines.push_back({StringPrintf("%zu", i + 1), (*rows)[i].label, (*rows)[i].value});
    }
}

FileInfoTable FileInfoTable::ForFile(const std::vector<WFileInfoRow>& rows) {
    return FileInfoTable(LoadString(StringId::FileInformation), &rows);
}

FileInfoTable FileInfoTable::ForFrame(const std::vector<WFileInfoRow>& rows, int32_t number, int32_t count) {
    return FileInfoTable(ClientController::FrameInfoTitle(number, count), &rows);
}

std::vector<std::string> FileInfoTable::Headers() {
    return {LoadString(StringId::NumberHeading), LoadString(StringId::ParamHeading),
            LoadString(StringId::ValueHeading)};
}

std::array<int32_t, 3> FileInfoTable::ColumnWidths(int32_t listWidth) {
    const int32_t half = std::max(0, (listWidth - kNumberColumnWidth) / 2);
    return {kNumberColumnWidth, half, half};
}
