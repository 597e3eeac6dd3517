#pragma once

#include "shell/FrameCounter.h"
#include "shell/ShellModes.h"
#include "workspace/FilterCutoff.h"
#include "workspace/WaveformAnalysis.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UserMessages;
class WindowHost;

// Whether a command can run and whether it shows a check mark.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// One entry of the client view's context menu.
struct PopupItem {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    int32_t id = 0;
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<PopupItem> items; // a submenu's entries
};

// The toolkit-free side of the client view: it embeds the analysis workspace, turns menu, toolbar and
// context-menu commands into calls on it, and decides which commands are enabled and checked, the context
// menu's contents, the window title and the frame counter. The marks of the mouse mode, the zoom, the view
// and the channel show what the workspace keeps (WaveformAnalysis: the user's choices); no copy of them is
// kept here. The shell's own states are: the file type, the replay state, the analysis indicator and the
// done flags, each changed only through its commands (a load changes only the file type and the done
// flags). The Qt widget only shows what this decides and hands its events over.
class ClientController {
public:
    // The command-line file opens this long after the window's first resize.
    static constexpr uintptr_t kCommandLineTimerId = 100;
    static constexpr uint32_t kCommandLineDelayMs = 1000;

    // Called whenever the title changes (a load that updates it).
    using TitleCallback = std::function<void(const std::string&)>;

    explicit ClientController(UserMessages& messages);

    // ".rec"/".uwr" are replay files, ".sav"/".dat" waveform files, anything else none (compared ignoring
    // case; the extension follows the file name's last ".").
    static FileType ClassifyFile(const std::string& path);

    // The first resize of the window: attaches the workspace; later resizes go to the workspace as WM_SIZE
    // through the window-message path. Starts the command-line timer when a file waits.
    void OnFirstResize(WindowHost* window, int32_t cx, int32_t cy);
    bool IsInitialised() const { return m_initialised; }
    // Every window message goes to the workspace first; the command-line timer is handled here.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);

    // The file given on the command line, opened one second after the first resize.
    void SetCommandLineFile(const std::string& path) { m_commandLineFile = path; }
    const std::string& CommandLineFile() const { return m_commandLineFile; }

    // Classifies the path, loads it and shows its first frame: the title, the frame counter's range and
    // the context menu follow; the done flags clear. The workspace's load result: on failure nothing
    // changed here.
    LoadResult Open(const std::string& path);
    // The window title for the loaded path and its type: "[Wave analysis] path", "[Wave replay] path" or "".
    const std::string& Title() const { return m_title; }
    // The path of the file on screen (empty before the first load).
    const std::string& LoadedPath() const { return m_loadedPath; }
    void SetTitleCallback(TitleCallback callback) { m_titleCallback = std::move(callback); }

    // Enabling and check mark of a command of the menus and toolbars.
    CommandState QueryCommand(int32_t id) const;
    // Runs a command that needs no dialog (views, zoom, mouse modes, replay and frame steps, context-menu
    // channel items).
    // False when the id is not one of them or it is disabled.
    bool Execute(int32_t id);
    // What the dialog-backed commands do after their dialog: the measurement dialog was shown; the FFT
    // dialog's OK with the window code; the filter dialog's OK with its type, factors and cut-offs.
    void OnMeasureShown();
    void OnFftAccepted(int32_t window);
    void OnFilterAccepted(FilterType type, float highFactor, float lowFactor, const FilterCutoff& highCutoff,
                          const FilterCutoff& lowCutoff);

    // The context menu with its current check marks and enabling.
    std::vector<PopupItem> BuildPopup() const;
    // The channel indices behind the context menu's channel items (kPopupChannelBase + k).
    const std::vector<int32_t>& PopupChannels() const { return m_popupChannels; }

    // The frame counter and what its edits do: the text is clamped into the range and, unless the replay
    // plays, the frame it names is shown.
    FrameCounter& Counter() { return m_counter; }
    const FrameCounter& Counter() const { return m_counter; }
    void OnFrameCounterEdited(const std::string& text);
    // Shows the frame at `index` (from 0) in the time-domain view, as typing its number into the counter
    // does, also for a waveform file of several frames (whose counter is disabled: the measurement dialog's
    // statistics lead there); the counter follows. The frame's own traces are shown in the original view,
    // whatever view was shown: a spectrum or filtered traces belong to the frame they were computed from,
    // so going to another frame leaves their views disabled until they are computed again, as a load does.
    // Nothing while the replay plays, without a file or for an index beyond the frames; false then.
    bool ShowFrame(uint32_t index);

    // The title of the frame information dialog, "Cur frame info(n/N)", from the frame's position and the
    // frame count DescribeCurrentFrame gives (0/-1 without a file).
    static std::string FrameInfoTitle(int32_t number, int32_t count);
    // The frame's rows for that dialog; number and count stay -1 without a frame on screen.
    void DescribeCurrentFrame(std::vector<WFileInfoRow>& rows, int32_t& number, int32_t& count);
    // Texts the menus take from the string table at run time (Open, File information, Export, Exit); empty
    // for other ids.
    static std::string MenuText(int32_t id);

    WaveformAnalysis& Analysis() { return m_analysis; }
    const WaveformAnalysis& Analysis() const { return m_analysis; }

    FileType GetFileType() const { return m_fileType; }
    ReplayState GetReplayState() const { return m_replayState; }
    // The view the View menu checks: the workspace's view chosen last (set by the view commands and by the
    // FFT and filter dialogs' OK, even when the computation failed; a load leaves it).
    ViewChoice ViewIndicator() const { return m_analysis.ChosenView(); }
    AnalysisKind AnalysisIndicator() const { return m_analysisIndicator; }
    bool FftDone() const { return m_fftDone; }
    bool FilterDone() const { return m_filterDone; }
    // The channel the context menu checks: the workspace's channel chosen last ("All" after a load).
    ChannelChoice CheckedChannel() const { return m_analysis.ChosenChannel(); }

private:
    void OnReplayFrame(const RECTimerEventArgs& args);
    void RebuildPopupChannels();
    // Shows the frame `step` frames on from the one on screen, when there is one, and counts it.
    void StepFrame(int32_t step);
    void SelectPopupChannel(int32_t position);

    WaveformAnalysis m_analysis;
    WindowHost* m_window = nullptr; // not owned
    bool m_initialised = false;
    bool m_fftDone = false;
    bool m_filterDone = false;
    AnalysisKind m_analysisIndicator = AnalysisKind::Measure;
    FileType m_fileType = FileType::None;
    ReplayState m_replayState = ReplayState::Stopped;
    std::vector<int32_t> m_popupChannels;
    FrameCounter m_counter;
    std::string m_commandLineFile;
    std::string m_title;
    std::string m_loadedPath;
    TitleCallback m_titleCallback;
};
