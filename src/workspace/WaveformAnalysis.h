#pragma once

#include "dsp/ALG.h"
#include "dsp/DspSampling.h"
#include "dsp/FilterType.h"
#include "dsp/MeasureGate.h"
#include "dsp/MeasureResult.h"
#include "loader/FileLoader.h"
#include "model/WDDocument.h"
#include "model/WFileInfo.h"
#include "platform/Geometry.h"
#include "render/WndDrawMemoryDC.h"
#include "workspace/ChannelChoice.h"
#include "workspace/FFTView.h"
#include "workspace/FilterCutoff.h"
#include "workspace/IWindowMessage.h"
#include "workspace/OperationResult.h"
#include "workspace/ViewModes.h"
#include "workspace/WaveView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UserMessages;
class WindowHost;

// A measurement between two times: the result map in the form MeasureParameters gives, or why none was
// made.
struct GatedMeasureResult {
    const MeasureResultMap* results = nullptr; // null when refused or without a file
    GateFault fault = GateFault::None;         // why it was refused
    std::string reason;                        // the same in an English sentence naming the channel
};

// The analysis workspace: owns the loaded file (parser and document), the time-domain and spectrum views,
// the filtered copies of the current frame, the spectrum document and the window surface, and decides which
// view is current. It is also the one owner of the state the user sets on it: the mouse mode and zoom axis,
// the selected channel and the view, and what the menus mark as chosen (see "The user's choices" below); the
// shell's check marks and context menu read them here. The client view turns commands into calls here and
// hands every window message over; the message goes to the current view first, then to the workspace itself.
class WaveformAnalysis : public IWindowMessage {
public:
    // Points of every spectrum.
    static constexpr int32_t kFftLength = 1024;
    // Distances of the plot from the client edges and the initial graticule.
    static constexpr ViewMargins kMargins{60, 20, 40, 80};
    static constexpr int32_t kInitialColumns = 14;
    static constexpr int32_t kInitialRows = 8;

    // Failures that need the user (a spectrum that cannot be computed, a file that cannot be read) are
    // reported through `messages`.
    explicit WaveformAnalysis(UserMessages& messages);
    ~WaveformAnalysis() override;
    WaveformAnalysis(const WaveformAnalysis&) = delete;
    WaveformAnalysis& operator=(const WaveformAnalysis&) = delete;

    // The current view sees the message first, then the workspace's own dispatch.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The current view's picture into the paint context.
    void OnPaint(gdi::DC* dc) override;
    // A new window surface of the new size; both views follow it and the current one is redrawn.
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

    // Binds the workspace to its window (once, on the window's first resize): surface, both views in
    // measure mode with their units, the time-domain view current.
    void Attach(WindowHost* window, const gdi::Rect& rect);
    // The replay's frame callback (the client view's frame counter).
    void SetFrameCallback(WaveView::FrameCallback callback);

    // Loads a file (as replay data when asReplay) and shows its first frame in the original view. A running
    // replay is stopped first. On failure the previous file stays loaded and usable; the result tells why,
    // with the message the application shows for it, which has gone to the messages (the file layer has
    // reported its own failures there).
    LoadResult LoadFile(const std::string& path, bool asReplay);
    bool HasFile() const { return !m_loaded.document.frames.empty(); }
    // The number of displayed traces (0 without a file).
    int32_t GetChannelCount() const;
    // The frame count the file announces.
    int32_t GetFileFrameCount() const;
    WaveView* GetCurrentView() { return m_currentView; }

    // The mouse mode and the zoom axis: one record the workspace owns and both views act in, so the mode
    // chosen holds in the view shown and in every view switched to.
    MouseMode GetMouseMode() const { return m_pointerMode.mouseMode; }
    ZoomAxis GetZoomAxis() const { return m_pointerMode.zoomAxis; }
    // Zoom mode with the axis; measure mode, or zoom mode with the last axis.
    void SetZoomAxis(ZoomAxis axis);
    void SetMouseMode(MouseMode mode);
    // The current view shows every trace's whole record again, in zoom mode.
    void ZoomReset();

    // Shows the channel alone (or all of them) in the current view; the channel is chosen (see below).
    void SelectChannel(ChannelChoice channels);
    void ShowOriginal();
    void ShowFilterContrast();
    void ShowFilterSingle();
    void ShowSpectrum();
    // The spectra of the current frame's channels with the window (0 Hamming, 1 Blackman, 2 Rectangle,
    // 3 Hanning), shown in the spectrum view. A channel the spectrum fails for (or a frame with nothing to
    // transform) keeps the previous spectrum and view; the result carries message 11, which has been shown.
    // Without a file or a frame on screen nothing happens.
    SpectrumResult ComputeSpectrum(int32_t window);
    // Filters the current frame's channels (a low-pass at the high factor, a high-pass at the low factor, a
    // band-pass between them) and shows the filtered traces beside their sources. Without a file or a frame
    // on screen nothing happens.
    FilterResult ApplyFilter(FilterType type, float highFactor, float lowFactor,
                             const FilterCutoff& highCutoff, const FilterCutoff& lowCutoff);
    // Measures the channels of the current measurement selection; null without a file.
    const MeasureResultMap* MeasureParameters();
    // The channel indices of the channels MeasureParameters measures (the measurement selection, or the
    // displayed traces while the spectrum view is current), in the order it measures them, the first of a
    // pair first; empty without a file. Filtered copies, which exist for the frame on screen only, are left
    // out. The measurement of every frame takes these channels in each frame.
    std::vector<int32_t> MeasuredChannelIndices() const;
    // The names of those channels, in the same order ("CH1"): the names the measurement dialog shows.
    std::vector<std::string> MeasuredChannelNames() const;
    // The signal-processing facade, configured for the loaded document.
    const ALG& Alg() const { return m_alg; }
    // The times of the two cursors in seconds from the record's first sample, as their read-out shows them
    // (cursor 1 never lies right of cursor 2); nothing while the read-out is not shown (the spectrum view,
    // replay data, more than one channel shown) or without a file.
    std::optional<TimeGate> CursorGate() const;
    // The times of the time view's zoom window in seconds from the record's first sample (the rows of a
    // replay frame, as its export writes them), held within the record: the visible x window of the
    // reference trace, whose axis every displayed trace zooms along. Nothing unless the time view is current
    // and zoomed in x (narrower than the whole record), or without a file or with screen images (a picture
    // is never zoomed).
    std::optional<TimeGate> ZoomGate() const;
    // MeasureParameters over the samples between two times only, at full resolution: the same channels
    // measured the same way, each as if its record were the gated samples (views of the codes, no copy). The
    // map has the form MeasureParameters gives (its keys are views with the channels' settings, names and
    // indices, kept until the next gated measurement or load) and is kept apart from it, which stays as it
    // was. Refused when a channel's record does not hold the gate; a gate too short for a parameter leaves it
    // invalid. A channel without samples has no values either way.
    GatedMeasureResult MeasureParametersBetween(const TimeGate& gate);
    // MeasureParametersBetween the cursors (CursorGate); refused with GateFault::NoCursors without them.
    GatedMeasureResult MeasureParametersBetweenCursors();
    void GetSamplingForFilter(DspSampling& sampling) const { sampling = m_alg.Sampling(); }
    // The file-level rows of the file information (type, source, frames, data type).
    void CollectFileInfo(std::vector<WFileInfoRow>& rows) const;
    // The settings rows of the frame on screen, its number and the document's frame count; nothing (the
    // outputs keep their values) without a file or a frame on screen.
    void DescribeCurrentFrame(std::vector<WFileInfoRow>& rows, int32_t& frameNumber, int32_t& frameCount);
    // The channel indices of the displayed traces.
    std::set<int32_t> GetChannelIds() const;
    // The same channels by index with the names an export heads them with: "CH%d" (index + 1) for the
    // file's channels, their own names ("Filter_CH_1") for filtered copies.
    std::map<int32_t, std::string> GetChannelNames() const;

    // Replay, forwarded to the time-domain view.
    void Play(uint32_t periodMs) { m_waveView.Play(periodMs); }
    void Pause() { m_waveView.Pause(); }
    void Stop() { m_waveView.Stop(); }
    void GoToFrame(uint32_t index) { m_waveView.GoToFrame(index); }

    // The picture shown: set by the view switches, a load, and a spectrum or a filter that succeeds.
    ViewKind ViewMode() const { return m_viewMode; }
    // The channel a refresh shows alone: set by SelectChannel, kept by a load, all again after a filter.
    ChannelChoice SelectedChannel() const { return m_selectedChannel; }

    // The user's choices as the menus mark them. They follow the commands rather than what the workspace
    // then shows, so they are kept apart from the two above:
    // - the view asked for last (a view switch, a spectrum, a filter), also when its spectrum failed, and
    //   across loads;
    ViewChoice ChosenView() const { return m_chosenView; }
    // - the channel chosen last (SelectChannel), also after a filter shows every channel again; a load
    //   chooses all channels;
    ChannelChoice ChosenChannel() const { return m_chosenChannel; }
    // - whether the last zoom command was Zoom reset (until the next zoom axis is chosen).
    bool ZoomResetChosen() const { return m_zoomResetChosen; }

    bool IsReplay() const { return m_replay; }
    WaveView& TimeView() { return m_waveView; }
    const WaveView& TimeView() const { return m_waveView; }
    FFTView& SpectrumView() { return m_fftView; }
    const WDDocument& Document() const { return m_loaded.document; }
    const WDDocument& SpectrumDocument() const { return m_spectrumDocument; }
    const std::vector<WDChannel>& FilteredChannels() const { return m_filteredChannels; }
    const WFileInfo& FileInfo() const { return m_fileInfo; }
    // The parser of the loaded file (null before the first load).
    const WFileParser* Parser() const { return m_loaded.parser.get(); }
    WndDrawMemoryDC* Surface() const { return m_surface.get(); }
    WindowHost* Window() const { return m_window; }

private:
    // The channels MeasureParameters measures, in its order.
    std::vector<const WDChannel*> MeasuredChannels() const;
    // Those of them that are the frame's own channels (not filtered copies), in the same order.
    std::vector<const WDChannel*> MeasuredOwnChannels() const;

    UserMessages& m_messages;
    WindowHost* m_window = nullptr; // not owned
    gdi::Rect m_rect;
    gdi::Point m_origin;
    std::unique_ptr<WndDrawMemoryDC> m_surface;
    ViewKind m_viewMode = ViewKind::Original;
    LoadedWaveform m_loaded; // the parser and the document built from it
    bool m_replay = false;
    ALG m_alg;
    WFileInfo m_fileInfo;
    WaveView m_waveView;
    std::vector<WDChannel> m_filteredChannels;
    WDDocument m_spectrumDocument;
    FFTView m_fftView;
    WaveView* m_currentView = &m_waveView; // not owned
    WaveView::PointerMode m_pointerMode;   // shared by both views
    MeasureResultMap m_results;
    std::vector<WDChannel> m_gatedChannels; // views of the gated samples, keys of m_gatedResults
    MeasureResultMap m_gatedResults;
    ChannelChoice m_selectedChannel = ChannelChoice::All();
    ViewChoice m_chosenView = ViewChoice::Original;
    ChannelChoice m_chosenChannel = ChannelChoice::All();
    bool m_zoomResetChosen = false;
};
