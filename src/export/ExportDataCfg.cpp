#include "export/ExportDataCfg.h"

#include "appcore/SettingsStore.h"
#include "platform/FolderLauncher.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "units/ValueText.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// The folder part of a file path ("/" for a file in the root).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ExportDataCfg::ExportDataCfg(std::set<int32_t> channelIds, SettingsStore& settings, std::string csvFolder,
                             UserMessages& messages, FolderLauncher& launcher)
    : m_channelIds(std::move(channelIds)), m_settings(settings), m_csvFolder(std::move(csvFolder)),
      m_messages(messages), m_launcher(launcher) {}

void ExportDataCfg::Initialise() {
    m_filePath.clear();
    m_entries.clear();
    for (int32_t index : m_channelIds) {
        const auto name = m_names.find(index);
        m_entries.push_back({name != m_names.end() ? name->second : StringPrintf("CH%d", index + 1), index});
    }
    m_chosenPosition = 0;
    m_chosenChannel = m_entries.empty() ? -1 : m_entries.front().index;
    const std::optional<std::string> stored =
        m_settings.GetString(settings::kWorkspaceSection, settings::kCsvSavePath);
    m_folder = stored ? *stored : m_csvFolder;
    m_ranges = m_rangeSource ? m_rangeSource() : ExportRanges{};
    if (!RangeEnabled(m_range)) {
        m_range = ExportRangeChoice::Whole;
    }
}

bool ExportDataCfg::RangeEnabled(ExportRangeChoice range) const {
    switch (range) {
    case ExportRangeChoice::Whole:
        return true;
    case ExportRangeChoice::Cursors:
        return m_ranges.cursors.has_value();
    case ExportRangeChoice::Zoom:
        return m_ranges.zoom.has_value();
    }
    return false;
}

void ExportDataCfg::SelectRange(ExportRangeChoice range) {
    if (RangeEnabled(range)) {
        m_range = range;
    }
}

void ExportDataCfg::SelectEntry(int32_t position) {
    if (position < 0 || size_t(position) >= m_entries.size()) {
        return;
    }
    m_chosenPosition = position;
    m_chosenChannel = m_entries[size_t(position)].index;
}

std::string ExportDataCfg::RangeText() const {
    std::optional<TimeGate> gate;
    if (m_range == ExportRangeChoice::Cursors) {
        gate = m_ranges.cursors;
    } else if (m_range == ExportRangeChoice::Zoom) {
        gate = m_ranges.zoom;
    }
    if (!gate) {
        return {};
    }
    constexpr double kPsPerSecond = 1e12;
    // The record's first sample reads "0s" rather than the ladder's lowest rung, "0ps".
    const auto text = [](double seconds) {
        const int64_t ps = std::llround(seconds * kPsPerSecond);
        return ps == 0 ? std::string("0s") : TimeText(uint64_t(ps));
    };
    return text(gate->start) + " … " + text(gate->end);
}

bool ExportDataCfg::Export() {
    if (!m_callback) {
        return false;
    }
    ExportCfgArgs args;
    // Options that do not apply to the chosen format are not sent, whatever their boxes hold.
    args.exportTime = m_exportTime && TimeOptionsEnabled();
    // For CSV the box counts even while hidden, as it always has; the other formats grey it, and a greyed
    // box must not shift a screen image's times there.
    args.timeZeroMiddle = m_timeZeroMiddle && TimeOptionsEnabled();
    args.format = m_format;
    args.range = m_range;
    args.compress = m_compress && CompressEnabled();
    args.volts = m_volts && VoltsEnabled();
    m_callback(*this, args);
    if (!args.ok) {
        return false;
    }
    m_filePath = args.path;
    ShowMessageId(m_messages, StringId::ExportFileOk, std::nullopt, kMbIconExclamation);
    m_settings.SetString(settings::kWorkspaceSection, settings::kCsvSavePath, m_folder);
    return true;
}

bool ExportDataCfg::OpenFolder() {
    if (m_filePath.empty()) {
        ShowMessageId(m_messages, StringId::PleaseExportFileFirst, std::nullopt, kMbIconExclamation);
        return false;
    }
    const std::string folder = FolderOf(m_filePath);
    const FolderLaunch launch = m_launcher.ShowFolder(folder);
    if (launch.Ok()) {
        return true;
    }
    // Say why nothing opens, and where the file is, so the user can go there another way.
    std::string text;
    if (launch.outcome == FolderLaunch::Outcome::NoOpener) {
        text = LoadString(StringId::NoFolderOpener) + "\n" + m_filePath;
    } else {
        text = LoadString(StringId::FolderCannotBeShown) + "\n" + folder;
        if (launch.error != 0) {
            text += "\n" + std::string(std::strerror(launch.error));
        }
    }
    ShowMessage(m_messages, text, std::nullopt, kMbIconExclamation);
    return false;
}
