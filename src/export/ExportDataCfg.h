#pragma once

#include "dsp/MeasureGate.h"
#include "workspace/EventArgs.h"
#include "workspace/ExportChoices.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FolderLauncher;
class SettingsStore;
class UserMessages;

// One entry of the export dialog's channel list: its text ("CH%d", index + 1, or a filtered copy's name) and
// the channel index.
struct ExportChannelEntry {
    std::string text;
    int32_t index = 0;
};

// The stretches of the record the workspace shows when the export dialog opens: the times between the
// measurement cursors and those of the zoom window, each in seconds from the record's first sample, or
// nothing where there is none to take.
struct ExportRanges {
    std::optional<TimeGate> cursors;
    std::optional<TimeGate> zoom;
};

// The export dialog's logic: the channel choice, the folder, the time options, the file format with its
// option, the range, the Export and Open folder buttons. The desktop dialog only shows this object: it fills
// its controls from the getters, hands every change of a control to the matching setter, and calls Export and
// OpenFolder on the buttons.
class ExportDataCfg {
public:
    // Runs the export for an Export click; sets args.ok and, on success, args.path.
    using ExportCallback = std::function<void(ExportDataCfg& sender, ExportCfgArgs& args)>;

    // `channelIds`: the channels the workspace shows; `csvFolder`: the default folder when none is stored.
    ExportDataCfg(std::set<int32_t> channelIds, SettingsStore& settings, std::string csvFolder,
                  UserMessages& messages, FolderLauncher& launcher);

    // The texts the list gives channels by index (a filtered copy by the name the file will head it with);
    // a channel without one is listed as "CH%d" (index + 1). Applies from the next Initialise.
    void SetChannelNames(std::map<int32_t, std::string> names) { m_names = std::move(names); }

    void SetExportCallback(ExportCallback callback) { m_callback = std::move(callback); }
    // Where Initialise learns which ranges exist; without a source only the whole record does.
    using RangeSource = std::function<ExportRanges()>;
    void SetRangeSource(RangeSource source) { m_rangeSource = std::move(source); }

    // What the dialog does when it opens: the file path cleared, one entry per channel in ascending order,
    // the first entry chosen, the folder from "SL_CSV_SAV_PATH" or else the CSV folder; the ranges asked
    // of the range source again, the whole record chosen when the chosen range no longer exists.
    void Initialise();

    const std::vector<ExportChannelEntry>& Entries() const { return m_entries; }
    int32_t ChosenPosition() const { return m_chosenPosition; }
    // The channel index of the chosen entry; -1 while the list is empty.
    int32_t ChosenChannel() const { return m_chosenChannel; }
    // Chooses the entry at `position`; a position outside the list changes nothing.
    void SelectEntry(int32_t position);

    // "Check all": every shown channel is exported; the channel list is usable only while it is off.
    bool CheckAll() const { return m_checkAll; }
    void SetCheckAll(bool checked) { m_checkAll = checked; }
    bool ChannelListEnabled() const { return !m_checkAll; }

    // "Export time", and "Time zero in the middle", which is shown only while times are exported (its
    // value is kept, and sent, while hidden).
    bool ExportTime() const { return m_exportTime; }
    void SetExportTime(bool checked) { m_exportTime = checked; }
    bool TimeZeroMiddle() const { return m_timeZeroMiddle; }
    void SetTimeZeroMiddle(bool checked) { m_timeZeroMiddle = checked; }
    bool TimeZeroMiddleVisible() const { return m_exportTime; }
    // The time options shape CSV columns only: the other formats store the sample period instead.
    bool TimeOptionsEnabled() const { return m_format == ExportFormat::Csv; }

    // The file format (CSV first) and the option of each: "Compress" for HDF5, "Volts (float32)" for NumPy,
    // usable only while their format is chosen (their values are kept, and sent only with it).
    ExportFormat Format() const { return m_format; }
    void SetFormat(ExportFormat format) { m_format = format; }
    bool Compress() const { return m_compress; }
    void SetCompress(bool checked) { m_compress = checked; }
    bool CompressEnabled() const { return m_format == ExportFormat::Hdf5; }
    bool Volts() const { return m_volts; }
    void SetVolts(bool checked) { m_volts = checked; }
    bool VoltsEnabled() const { return m_format == ExportFormat::Npy; }

    // The range: the whole record (first), between the cursors or the zoom window, each usable only when
    // the workspace showed it when the dialog was initialised.
    ExportRangeChoice Range() const { return m_range; }
    bool RangeEnabled(ExportRangeChoice range) const;
    // Chooses a range; one that does not exist changes nothing.
    void SelectRange(ExportRangeChoice range);
    // The times of the ranges as the source gave them.
    const ExportRanges& Ranges() const { return m_ranges; }
    // The chosen range's times from the record's first sample, "1ms … 2.5ms"; empty for the whole record.
    std::string RangeText() const;

    const std::string& Folder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // The last written file (read-only in the dialog); empty until an export succeeded.
    const std::string& FilePath() const { return m_filePath; }

    // The Export button: runs the callback with the options (the time options only with CSV, each format's
    // option only with its format); on success shows the written path, says so
    // (message 6) and stores the folder as "SL_CSV_SAV_PATH". A failure has reported itself; nothing more
    // is shown and the folder is not stored. Returns whether a file was written.
    bool Export();

    // The Open folder button: message 7 before the first export; otherwise the desktop shows the folder of
    // the written file, or a message says why it cannot (no xdg-open, the folder is gone) and where the file
    // is. Returns whether the desktop was asked.
    bool OpenFolder();

private:
    std::set<int32_t> m_channelIds;
    std::map<int32_t, std::string> m_names;
    SettingsStore& m_settings;
    std::string m_csvFolder;
    UserMessages& m_messages;
    FolderLauncher& m_launcher;
    ExportCallback m_callback;
    RangeSource m_rangeSource;
    std::vector<ExportChannelEntry> m_entries;
    int32_t m_chosenPosition = 0;
    int32_t m_chosenChannel = -1;
    bool m_checkAll = true;
    bool m_exportTime = false;
    bool m_timeZeroMiddle = true;
    ExportFormat m_format = ExportFormat::Csv;
    bool m_compress = false;
    bool m_volts = false;
    ExportRanges m_ranges;
    ExportRangeChoice m_range = ExportRangeChoice::Whole;
    std::string m_folder;
    std::string m_filePath;
};
