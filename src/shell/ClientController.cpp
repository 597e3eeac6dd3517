#include "shell/ClientController.h"

#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "platform/WindowHost.h"
#include "shell/CommandIds.h"

#include <algorithm>
#include <cctype>

namespace {

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

PopupItem Command(int32_t id, std::string text) {
    PopupItem item;
    item.id = id;
    item.text = std::move(text);
    return item;
}

PopupItem Separator() {
    PopupItem item;
    item.kind = PopupItem::Kind::Separator;
    return item;
}

} // namespace

ClientController::ClientController(UserMessages& messages) : m_analysis(messages) {}

FileType ClientController::ClassifyFile(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == "rec" || extension == "uwr") {
        return FileType::Replay;
    }
    if (extension == "sav" || extension == "dat") {
        return FileType::Waveform;
    }
    return FileType::None;
}

void ClientController::OnFirstResize(WindowHost* window, int32_t cx, int32_t cy) {
    if (m_initialised || window == nullptr || !window->IsWindow()) {
        return;
    }
    m_initialised = true;
    m_window = window;
    m_analysis.Attach(window, gdi::Rect{0, 0, cx, cy});
    m_analysis.SetFrameCallback([this](const RECTimerEventArgs& args) { OnReplayFrame(args); });
    if (!m_commandLineFile.empty()) {
        window->SetTimer(kCommandLineTimerId, kCommandLineDelayMs);
    }
}

LRESULT ClientController::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = m_analysis.WindowProc(message, wParam, lParam);
    if (message == WM_TIMER && wParam == kCommandLineTimerId && m_window != nullptr) {
        m_window->KillTimer(kCommandLineTimerId);
        if (!m_commandLineFile.empty()) {
            Open(m_commandLineFile);
        }
    }
    return result;
}

LoadResult ClientController::Open(const std::string& path) {
    const FileType type = ClassifyFile(path);
    LoadResult result = m_analysis.LoadFile(path, type == FileType::Replay);
    if (!result) {
        return result;
    }
    m_fileType = type;
    m_loadedPath = path;
    switch (type) {
    case FileType::Waveform:
        m_title = LoadString(StringId::WaveAnalysisTitle) + path;
        break;
    case FileType::Replay:
        m_title = LoadString(StringId::WaveReplayTitle) + path;
        break;
    case FileType::None:
        m_title.clear();
        break;
    }
    m_counter.SetRange(1, std::max(1, m_analysis.GetFileFrameCount()));
    if (m_titleCallback) {
        m_titleCallback(m_title);
    }
    m_fftDone = false;
    m_filterDone = false;
    RebuildPopupChannels();
    return result;
}

CommandState ClientController::QueryCommand(int32_t id) const {
    const bool waveform = m_fileType == FileType::Waveform;
    const bool replay = m_fileType == FileType::Replay;
    const bool zoomMode = m_analysis.GetMouseMode() == MouseMode::Zoom;
    // Zoom reset shows its own mark until the next zoom axis is chosen; the axis marks show the zoom axis.
    const bool zoomReset = m_analysis.ZoomResetChosen();
    const auto axisChecked = [&](ZoomAxis axis) {
        return !zoomReset && m_analysis.GetZoomAxis() == axis && zoomMode;
    };
    const ViewChoice view = m_analysis.ChosenView();
    switch (id) {
    case cmd::kOpen:
    case cmd::kAbout:
    case cmd::kExit:
        return {true, false};
    case cmd::kFileInfo:
        return {m_analysis.HasFile(), false};
    case cmd::kExport:
        return {waveform || replay, false};
    case cmd::kSavePicture:
    case cmd::kCopyPicture:
        // Whatever the view shows, also a replay frame while it plays.
        return {m_analysis.HasFile(), false};
    case cmd::kViewOriginal:
        return {waveform, view == ViewChoice::Original};
    case cmd::kViewFilterContrast:
        return {waveform && m_filterDone, view == ViewChoice::FilterContrast};
    case cmd::kViewFilterSingle:
        return {waveform && m_filterDone, view == ViewChoice::FilterSingle};
    case cmd::kViewFft:
        return {waveform && m_fftDone, view == ViewChoice::Spectrum};
    case cmd::kZoomX:
        return {waveform, axisChecked(ZoomAxis::X)};
    case cmd::kZoomY:
        return {waveform, axisChecked(ZoomAxis::Y)};
    case cmd::kZoomXY:
        return {waveform, axisChecked(ZoomAxis::XY)};
    case cmd::kZoomReset:
        return {waveform, zoomReset};
    case cmd::kZoomMode:
        return {waveform, zoomMode};
    case cmd::kMeasureMode:
        return {waveform, !zoomMode};
    case cmd::kMeasure:
        return {waveform, m_analysisIndicator == AnalysisKind::Measure};
    case cmd::kAnalysisFft:
        return {waveform, m_analysisIndicator == AnalysisKind::Fft};
    case cmd::kFilter:
        return {waveform, m_analysisIndicator == AnalysisKind::Filter};
    case cmd::kPlay:
        return {replay && m_replayState != ReplayState::Playing, false};
    case cmd::kStop:
    case cmd::kPause:
        return {replay && m_replayState == ReplayState::Playing, false};
    case cmd::kFrameCounter:
        return {replay, false};
    case cmd::kNextFrame:
    case cmd::kPreviousFrame:
        // Stepping moves the frame on screen, as typing into the counter does: not while it plays.
        return {replay && m_replayState != ReplayState::Playing && m_analysis.HasFile(), false};
    default:
        return {false, false};
    }
}

bool ClientController::Execute(int32_t id) {
    // Context-menu channel items.
    const uint32_t position = static_cast<uint32_t>(id - cmd::kPopupChannelBase);
    if (id >= cmd::kPopupChannelBase && position < m_popupChannels.size()) {
        SelectPopupChannel(static_cast<int32_t>(position));
        return true;
    }
    switch (id) {
    case cmd::kPopupAll:
        m_analysis.SelectChannel(ChannelChoice::All());
        return true;
    case cmd::kPopupMeasureMode:
        return m_analysis.HasFile() && Execute(cmd::kMeasureMode);
    case cmd::kPopupZoomMode:
        return m_analysis.HasFile() && Execute(cmd::kZoomMode);
    default:
        break;
    }
    if (!QueryCommand(id).enabled) {
        return false;
    }
    switch (id) {
    case cmd::kViewOriginal:
        m_analysis.ShowOriginal();
        return true;
    case cmd::kViewFilterContrast:
        m_analysis.ShowFilterContrast();
        return true;
    case cmd::kViewFilterSingle:
        m_analysis.ShowFilterSingle();
        return true;
    case cmd::kViewFft:
        m_analysis.ShowSpectrum();
        return true;
    case cmd::kZoomX:
        m_analysis.SetZoomAxis(ZoomAxis::X);
        return true;
    case cmd::kZoomY:
        m_analysis.SetZoomAxis(ZoomAxis::Y);
        return true;
    case cmd::kZoomXY:
        m_analysis.SetZoomAxis(ZoomAxis::XY);
        return true;
    case cmd::kZoomReset:
        m_analysis.ZoomReset();
        return true;
    case cmd::kZoomMode:
        // Zoom mode on the axis chosen last.
        m_analysis.SetMouseMode(MouseMode::Zoom);
        return true;
    case cmd::kMeasureMode:
        m_analysis.SetMouseMode(MouseMode::Measure);
        return true;
    case cmd::kPlay:
        m_analysis.Play(WaveView::kReplayPeriodMs);
        m_replayState = ReplayState::Playing;
        return true;
    case cmd::kStop:
        m_analysis.Stop();
        m_replayState = ReplayState::Stopped;
        return true;
    case cmd::kPause:
        m_analysis.Pause();
        m_replayState = ReplayState::Paused;
        return true;
    case cmd::kNextFrame:
    case cmd::kPreviousFrame:
        StepFrame(id == cmd::kNextFrame ? 1 : -1);
        return true;
    default:
        return false;
    }
}

void ClientController::StepFrame(int32_t step) {
    // From the first frame back and from the last frame on, the frame stays.
    const int64_t index = int64_t(m_analysis.TimeView().CurrentFrameIndex()) + step;
    const int64_t count = m_analysis.TimeView().FrameCount();
    if (index < 0 || index >= count) {
        return;
    }
    m_analysis.GoToFrame(static_cast<uint32_t>(index));
    m_counter.SetNumber(static_cast<int32_t>(m_analysis.TimeView().CurrentFrameIndex()) + 1);
}

void ClientController::OnMeasureShown() {
    m_analysisIndicator = AnalysisKind::Measure;
}

void ClientController::OnFftAccepted(int32_t window) {
    // The marks follow the command even when the spectrum failed (StringId::DataErrorFftDisabled): View > FFT
    // is checked (the workspace's view chosen) while the workspace keeps the view it had.
    m_analysis.ComputeSpectrum(window);
    m_analysisIndicator = AnalysisKind::Fft;
    m_fftDone = true;
}

void ClientController::OnFilterAccepted(FilterType type, float highFactor, float lowFactor,
                                        const FilterCutoff& highCutoff, const FilterCutoff& lowCutoff) {
    m_analysis.ApplyFilter(type, highFactor, lowFactor, highCutoff, lowCutoff);
    m_analysisIndicator = AnalysisKind::Filter;
    m_filterDone = true;
}

void ClientController::RebuildPopupChannels() {
    m_popupChannels.clear();
    if (m_fileType == FileType::Replay) {
        return;
    }
    for (const RenderChannel* trace : m_analysis.TimeView().DisplayedTraces()) {
        m_popupChannels.push_back(trace->ChannelIndex());
    }
}

void ClientController::SelectPopupChannel(int32_t position) {
    m_analysis.SelectChannel(ChannelChoice::One(m_popupChannels[static_cast<size_t>(position)]));
}

std::vector<PopupItem> ClientController::BuildPopup() const {
    std::vector<PopupItem> popup;
    const bool hasFile = m_analysis.HasFile();
    const ChannelChoice checked = m_analysis.ChosenChannel();
    if (m_popupChannels.size() > 1) {
        PopupItem submenu;
        submenu.kind = PopupItem::Kind::Submenu;
        submenu.text = "CH";
        for (size_t k = 0; k < m_popupChannels.size(); ++k) {
            // Items carry the channels' own numbers, so CH3 means the file's third channel even when the
            // second is missing.
            PopupItem item = Command(cmd::kPopupChannelBase + static_cast<int32_t>(k),
                                     StringPrintf("CH%d", m_popupChannels[k] + 1));
            item.checked = checked == ChannelChoice::One(m_popupChannels[k]);
            submenu.items.push_back(item);
        }
        submenu.items.push_back(Separator());
        PopupItem all = Command(cmd::kPopupAll, "All");
        all.checked = checked.IsAll();
        submenu.items.push_back(all);
        popup.push_back(submenu);
        popup.push_back(Separator());
    }
    const bool playing = m_replayState == ReplayState::Playing;
    if (m_fileType == FileType::Waveform) {
        PopupItem measure = Command(cmd::kPopupMeasureMode, LoadString(StringId::PopupMeasureMode));
        PopupItem zoom = Command(cmd::kPopupZoomMode, LoadString(StringId::PopupZoomMode));
        const bool measureMode = m_analysis.GetMouseMode() == MouseMode::Measure;
        measure.checked = measureMode;
        zoom.checked = !measureMode;
        measure.enabled = hasFile;
        zoom.enabled = hasFile;
        popup.push_back(measure);
        popup.push_back(zoom);
        popup.push_back(Separator());
    }
    if (m_fileType == FileType::Waveform || m_fileType == FileType::Replay) {
        PopupItem exportItem = Command(cmd::kExport, LoadString(StringId::ExportData));
        exportItem.enabled = !playing;
        popup.push_back(exportItem);
    }
    PopupItem info = Command(cmd::kPopupFrameInfo, LoadString(StringId::PopupFrameInfo));
    info.enabled = !playing;
    popup.push_back(info);
    return popup;
}

void ClientController::OnReplayFrame(const RECTimerEventArgs& args) {
    m_counter.SetNumber(static_cast<int32_t>(args.currentIndex) + 1);
    // A load stops a running replay; the commands follow.
    if (!args.playing) {
        m_replayState = ReplayState::Stopped;
    }
}

void ClientController::OnFrameCounterEdited(const std::string& text) {
    m_counter.SetText(text);
    m_counter.Clamp();
    if (m_replayState != ReplayState::Playing && m_fileType == FileType::Replay && m_analysis.HasFile()) {
        m_analysis.GoToFrame(static_cast<uint32_t>(m_counter.Value() - 1));
    }
}

bool ClientController::ShowFrame(uint32_t index) {
    if (m_replayState == ReplayState::Playing || !m_analysis.HasFile() ||
        index >= m_analysis.TimeView().FrameCount()) {
        return false;
    }
    if (index != m_analysis.TimeView().CurrentFrameIndex()) {
        m_fftDone = false;
        m_filterDone = false;
    }
    if (m_analysis.ChosenView() != ViewChoice::Original ||
        m_analysis.GetCurrentView() != &m_analysis.TimeView()) {
        m_analysis.ShowOriginal();
    }
    m_analysis.GoToFrame(index);
    m_counter.SetNumber(static_cast<int32_t>(m_analysis.TimeView().CurrentFrameIndex()) + 1);
    return true;
}

void ClientController::DescribeCurrentFrame(std::vector<WFileInfoRow>& rows, int32_t& number,
                                            int32_t& count) {
    number = -1;
    count = -1;
    m_analysis.DescribeCurrentFrame(rows, number, count);
}

std::string ClientController::FrameInfoTitle(int32_t number, int32_t count) {
    return StringPrintf("%s(%d/%d)", LoadString(StringId::CurFrameInfo).c_str(), number + 1, count);
}

std::string ClientController::MenuText(int32_t id) {
    switch (id) {
    case cmd::kOpen:
        return LoadString(StringId::MenuOpen);
    case cmd::kFileInfo:
        return LoadString(StringId::FileInformation);
    case cmd::kExport:
        return LoadString(StringId::ExportData);
    case cmd::kExit:
        return LoadString(StringId::MenuExit);
    default:
        return {};
    }
}
