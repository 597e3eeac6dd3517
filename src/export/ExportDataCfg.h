#pragma once

#include "workspace/EventArgs.h"

#include <cstdint>
#include <functional>
#include <map>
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

// The export dialog's logic: the channel choice, the folder, the time options, the Export and Open folder
// buttons. The desktop dialog only shows this object: it fills its controls from the getters, hands every
// change of a control to the matching setter, and calls Export and OpenFolder on the buttons.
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

    // What the dialog does when it opens: the file path cleared, one entry per channel in ascending order,
    // the first entry chosen, the folder from "SL_CSV_SAV_PATH" or else the CSV folder.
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

    const std::string& Folder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // The last written file (read-only in the dialog); empty until an export succeeded.
    const std::string& FilePath() const { return m_filePath; }

    // The Export button: runs the callback with the options; on success shows the written path, says so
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
    std::vector<ExportChannelEntry> m_entries;
    int32_t m_chosenPosition = 0;
    int32_t m_chosenChannel = -1;
    bool m_checkAll = true;
    bool m_exportTime = false;
    bool m_timeZeroMiddle = true;
    std::string m_folder;
    std::string m_filePath;
};
