#include "workspace/WaveformAnalysis.h"

#include "platform/FailureMessage.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "platform/WindowHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The spectrum library writes ten times the code it means, so the view can keep a tenth of a code.
constexpr int16_t kSpectrumCodeScale = 10;

// The filter caption: which filter ran and at which cut-offs.
std::string FilterCaptionText(FilterType type, const FilterCutoff& high, const FilterCutoff& low) {
    switch (type) {
    case FilterType::LowPass:
        return StringPrintf("Low [%s: %g%s]", LoadString(StringId::FreqLow).c_str(), high.value,
                            high.unit.c_str());
    case FilterType::HighPass:
        return StringPrintf("High [%s: %g%s]", LoadString(StringId::FreqHigh).c_str(), low.value,
                            low.unit.c_str());
    case FilterType::BandPass:
        return StringPrintf("Band [%s: %g%s, %s: %g%s]", LoadString(StringId::FreqHigh).c_str(), high.value,
                            high.unit.c_str(), LoadString(StringId::FreqLow).c_str(), low.value,
                            low.unit.c_str());
    }
    return {};
}

// Moves the filtered codes so that the middle of their range meets the middle of the source's range (a
// high-pass removes the offset the source is drawn at). Saturates where the shift would leave int16.
void CentreOnSource(const WDChannel& source, std::vector<int16_t>& filtered) {
    const int16_t* codes = source.Samples();
    if (codes == nullptr || source.SampleCount() == 0 || filtered.empty()) {
        return;
    }
    const auto [smin, smax] = std::minmax_element(codes, codes + source.SampleCount());
    const auto [fmin, fmax] = std::minmax_element(filtered.begin(), filtered.end());
    const int32_t shift =
        (int32_t(*smax) - *smin) / 2 + *smin - (int32_t(*fmax) - *fmin) / 2 - int32_t(*fmin);
    for (int16_t& code : filtered) {
        code = static_cast<int16_t>(std::clamp<int32_t>(code + shift, std::numeric_limits<int16_t>::min(),
                                                        std::numeric_limits<int16_t>::max()));
    }
}

} // namespace

WaveformAnalysis::WaveformAnalysis(UserMessages& messages) : m_messages(messages) {
    // Measure mode from the start, as Attach sets it: the commands show it before the window first sizes.
    m_pointerMode.mouseMode = MouseMode::Measure;
    m_waveView.SharePointerMode(&m_pointerMode);
    m_fftView.SharePointerMode(&m_pointerMode);
}

WaveformAnalysis::~WaveformAnalysis() = default;

LRESULT WaveformAnalysis::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (m_currentView != nullptr) {
        m_currentView->WindowProc(message, wParam, lParam);
    }
    return IWindowMessage::WindowProc(message, wParam, lParam);
}

void WaveformAnalysis::OnPaint(gdi::DC* dc) {
    if (dc != nullptr && m_currentView != nullptr) {
        m_currentView->PaintTo(dc);
    }
}

void WaveformAnalysis::OnSize(uint32_t, int32_t cx, int32_t cy) {
    if (m_window == nullptr || !m_window->IsWindow()) {
        return;
    }
    // The views move to the new surface before the old one goes.
    auto surface = std::make_unique<WndDrawMemoryDC>(m_window, gdi::Size{cx, cy}, m_origin);
    m_waveView.Resize(surface.get(), cx, cy);
    m_fftView.Resize(surface.get(), cx, cy);
    m_surface = std::move(surface);
    if (m_currentView != nullptr) {
        m_currentView->Refresh(m_selectedChannel, true);
    }
}

void WaveformAnalysis::Attach(WindowHost* window, const gdi::Rect& rect) {
    m_window = window;
    m_rect = rect;
    m_origin = rect.TopLeft();
    auto surface =
        std::make_unique<WndDrawMemoryDC>(window, gdi::Size{rect.Width(), rect.Height()}, m_origin);
    m_waveView.Initialise(surface.get(), kMargins, kInitialColumns, kInitialRows);
    m_fftView.Initialise(surface.get(), kMargins, kInitialColumns, kInitialRows);
    m_surface = std::move(surface);
    m_waveView.SetMouseMode(MouseMode::Measure);
    m_fftView.SetMouseMode(MouseMode::Measure);
    m_waveView.SetXUnit("s");
    m_waveView.SetYUnit("V");
    m_fftView.SetXUnit("Hz");
    m_fftView.SetYUnit("V");
    m_currentView = &m_waveView;
}

void WaveformAnalysis::SetFrameCallback(WaveView::FrameCallback callback) {
    m_waveView.SetFrameCallback(std::move(callback));
}

LoadResult WaveformAnalysis::LoadFile(const std::string& path, bool asReplay) {
    // Ticks of a running replay must not step through the next document: the replay stops first, as the
    // Stop command would (first frame, cursors as the view decides, stopped state reported), so a failed
    // load leaves a consistent picture of the file that stays.
    m_waveView.Stop();
    LoadResult result;
    std::unique_ptr<WFileParser> parser = OpenWaveformFile(path, m_messages, result);
    if (!parser) {
        if (result.message) {
            ShowFailure(m_messages, *result.message);
        }
        return result;
    }
    // The new file has opened: the view lets the old document go before it is replaced, so the two are
    // never held at once.
    m_waveView.SetData(nullptr, DataMode::Normal);
    // The gated views point into the old document's codes.
    m_gatedResults.clear();
    m_gatedChannels.clear();
    AdoptOpenedFile(m_loaded, std::move(parser), asReplay);
    m_replay = asReplay;
    m_fileInfo = m_loaded.document.info;
    m_waveView.SetData(&m_loaded.document, asReplay ? DataMode::Replay : DataMode::Normal);
    m_alg.Configure(m_loaded.document);
    m_viewMode = ViewKind::Original;
    m_currentView = &m_waveView;
    m_waveView.SetKeepOriginals(true);
    m_waveView.SetShowFiltered(false);
    m_waveView.SetCursorsVisible(true);
    m_waveView.SetDivisions(m_fileInfo.hDivisions, m_fileInfo.vDivisions);
    m_waveView.ResetView();
    // The new file's channels are all shown; the selected channel stays for the next refresh.
    m_chosenChannel = ChannelChoice::All();
    return result;
}

int32_t WaveformAnalysis::GetChannelCount() const {
    if (!HasFile()) {
        return 0;
    }
    return static_cast<int32_t>(m_waveView.DisplayedTraces().size());
}

int32_t WaveformAnalysis::GetFileFrameCount() const {
    return m_loaded.parser ? m_loaded.parser->Info().frameCount : 0;
}

void WaveformAnalysis::SetZoomAxis(ZoomAxis axis) {
    m_zoomResetChosen = false;
    m_currentView->SetZoomAxis(axis);
}

void WaveformAnalysis::SetMouseMode(MouseMode mode) {
    m_currentView->SetMouseMode(mode);
}

void WaveformAnalysis::ZoomReset() {
    m_zoomResetChosen = true;
    m_currentView->ZoomReset();
}

void WaveformAnalysis::SelectChannel(ChannelChoice channels) {
    m_selectedChannel = channels;
    m_chosenChannel = channels;
    if (m_currentView != nullptr) {
        m_currentView->ShowChannels(channels, true);
    }
}

void WaveformAnalysis::ShowOriginal() {
    m_chosenView = ViewChoice::Original;
    if (!HasFile()) {
        return;
    }
    m_viewMode = ViewKind::Original;
    m_currentView = &m_waveView;
    m_waveView.SetKeepOriginals(false);
    m_waveView.SetShowFiltered(false);
    m_waveView.SetCursorsVisible(true);
    m_waveView.ResetView();
}

void WaveformAnalysis::ShowFilterContrast() {
    m_chosenView = ViewChoice::FilterContrast;
    m_viewMode = ViewKind::Filter;
    m_currentView = &m_waveView;
    m_waveView.SetKeepOriginals(true);
    m_waveView.SetShowFiltered(true);
    m_waveView.SetCursorsVisible(false);
    m_waveView.Refresh(m_selectedChannel, true);
}

void WaveformAnalysis::ShowFilterSingle() {
    m_chosenView = ViewChoice::FilterSingle;
    m_currentView = &m_waveView;
    m_waveView.SetKeepOriginals(false);
    m_waveView.SetShowFiltered(true);
    m_waveView.Refresh(m_selectedChannel, true);
}

void WaveformAnalysis::ShowSpectrum() {
    m_chosenView = ViewChoice::Spectrum;
    m_viewMode = ViewKind::Spectrum;
    m_currentView = &m_fftView;
    m_fftView.Refresh(ChannelChoice::All(), true);
}

SpectrumResult WaveformAnalysis::ComputeSpectrum(int32_t window) {
    m_chosenView = ViewChoice::Spectrum;
    if (!HasFile()) {
        return {SpectrumOutcome::NoFile, std::nullopt};
    }
    const FrameTraces* record = m_waveView.CurrentFrameRecord();
    if (record == nullptr || record->frame == nullptr) {
        return {SpectrumOutcome::NoFrame, std::nullopt};
    }
    // The new spectra are made aside: the spectrum view keeps showing the previous ones (whose channels it
    // points into) unless every channel succeeds.
    // The spectrum document carries sample channels only; the file's information (data kind, grid) is not
    // its own.
    // A channel the time view has nothing to draw of (no samples, no time per sample) is skipped: its
    // spectrum channel keeps the settings and gets no codes, so the spectrum view draws nothing for it
    // either. Only a frame with no spectrum at all fails.
    WDDocument spectrum;
    WDFrame frame;
    frame.number = record->frame->number;
    bool failed = false;
    bool computed = false;
    for (const RenderChannel& trace : record->traces) {
        if (trace.Channel() == nullptr) {
            continue;
        }
        const WDChannel& source = *trace.Channel();
        WDChannelSetting setting = source.Setting();
        if (!trace.HasScale()) {
            setting.samplePeriod = 0.0;
            WDChannel skipped;
            skipped.SetSetting(setting, WDSampleStorage::Copy);
            frame.channels.push_back(std::move(skipped));
            continue;
        }
        const int64_t half = kFftLength / 2;
        std::vector<int16_t> codes;
        if (const int16_t* samples = source.Samples()) {
            codes.assign(samples, samples + std::min<int64_t>(half, source.SampleCount()));
        }
        const double step = m_alg.Spectrum(source, kFftLength, window, 0, codes);
        if (!(step > 0.0) || !std::isfinite(step)) {
            failed = true;
        }
        computed = true;
        // A tenth of the library's code is the shown code; it is divided before any trace is built from it,
        // so the traces and the cursor read-outs use the same codes.
        for (int16_t& code : codes) {
            code = static_cast<int16_t>(code / kSpectrumCodeScale);
        }
        setting.samplePeriod = step; // microhertz per point
        WDChannel channel;
        channel.SetSetting(setting, WDSampleStorage::Copy);
        channel.SetComputedSamples(std::move(codes));
        frame.channels.push_back(std::move(channel));
    }
    if (failed || !computed) {
        const SpectrumResult result{failed ? SpectrumOutcome::ChannelFailed
                                           : SpectrumOutcome::NothingToTransform,
                                    FailureMessage{StringId::DataErrorFftDisabled, {}, kMbOk}};
        ShowFailure(m_messages, *result.message);
        return result;
    }
    spectrum.frames.push_back(std::move(frame));
    m_spectrumDocument = std::move(spectrum);
    m_fftView.SetData(&m_spectrumDocument, DataMode::Normal);
    const std::string name = FftWindowName(window);
    if (!name.empty()) {
        m_fftView.SetCaption(name);
    }
    m_viewMode = ViewKind::Spectrum;
    m_currentView = &m_fftView;
    m_fftView.ResetView();
    return {};
}

FilterResult WaveformAnalysis::ApplyFilter(FilterType type, float highFactor, float lowFactor,
                                           const FilterCutoff& highCutoff, const FilterCutoff& lowCutoff) {
    m_chosenView = ViewChoice::FilterContrast;
    if (!HasFile()) {
        return {FilterOutcome::NoFile, std::nullopt};
    }
    m_waveView.ClearFilteredTraces();
    m_filteredChannels.clear();
    const FrameTraces* record = m_waveView.CurrentFrameRecord();
    if (record == nullptr || record->frame == nullptr) {
        return {FilterOutcome::NoFrame, std::nullopt};
    }
    const std::vector<WDChannel>& sources = record->frame->channels;
    // Filtered channels take new indices above every channel of the frame.
    int32_t nextIndex = 0;
    for (const WDChannel& source : sources) {
        nextIndex = std::max(nextIndex, source.Index() + 1);
    }
    // The channels are all made first, so the traces below can point into the vector; each gets its settings
    // and codes from the filter, never a copy of its source's codes.
    m_filteredChannels.resize(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const WDChannel& source = sources[i];
        WDChannel& copy = m_filteredChannels[i];
        WDChannelSetting setting = source.Setting();
        setting.index = nextIndex++;
        setting.name = StringPrintf("Filter_CH_%d", source.Index() + 1);
        copy.SetSetting(setting, WDSampleStorage::Copy);
        std::vector<int16_t> filtered;
        m_alg.Filter(source, FilterTypeCode(type), highFactor, lowFactor, filtered);
        CentreOnSource(source, filtered);
        copy.SetComputedSamples(std::move(filtered));
        m_waveView.AddFilteredTrace(&copy, source.Index());
    }
    m_viewMode = ViewKind::Filter;
    m_currentView = &m_waveView;
    m_selectedChannel = ChannelChoice::All();
    m_waveView.SetKeepOriginals(true);
    m_waveView.SetShowFiltered(true);
    m_waveView.SetCursorsVisible(false);
    m_waveView.SetFilterCaption(FilterCaptionText(type, highCutoff, lowCutoff));
    m_waveView.Refresh(ChannelChoice::All(), true);
    return {};
}

const MeasureResultMap* WaveformAnalysis::MeasureParameters() {
    if (!HasFile()) {
        return nullptr;
    }
    m_alg.Measure(MeasuredChannels(), m_results);
    return &m_results;
}

std::vector<const WDChannel*> WaveformAnalysis::MeasuredChannels() const {
    const std::vector<RenderChannel*>& traces =
        m_currentView == &m_fftView ? m_waveView.DisplayedTraces() : m_waveView.MeasurementSelection();
    std::vector<const WDChannel*> sources;
    sources.reserve(traces.size());
    for (const RenderChannel* trace : traces) {
        sources.push_back(trace->Channel());
    }
    return sources;
}

std::vector<const WDChannel*> WaveformAnalysis::MeasuredOwnChannels() const {
    std::vector<const WDChannel*> own;
    if (!HasFile()) {
        return own;
    }
    // Only the file's own channels are in every frame: a filtered copy (listed while the spectrum view
    // shows it) exists for the frame on screen alone, so the frames would have no values for it.
    const FrameTraces* record = m_waveView.CurrentFrameRecord();
    const WDFrame* frame = record != nullptr ? record->frame : nullptr;
    for (const WDChannel* channel : MeasuredChannels()) {
        if (channel == nullptr || frame == nullptr) {
            continue;
        }
        for (const WDChannel& ownChannel : frame->channels) {
            if (&ownChannel == channel) {
                own.push_back(channel);
                break;
            }
        }
    }
    return own;
}

std::vector<int32_t> WaveformAnalysis::MeasuredChannelIndices() const {
    std::vector<int32_t> indices;
    for (const WDChannel* channel : MeasuredOwnChannels()) {
        indices.push_back(channel->Index());
    }
    return indices;
}

std::vector<std::string> WaveformAnalysis::MeasuredChannelNames() const {
    std::vector<std::string> names;
    for (const WDChannel* channel : MeasuredOwnChannels()) {
        names.push_back(channel->Name());
    }
    return names;
}

std::optional<TimeGate> WaveformAnalysis::CursorGate() const {
    if (!HasFile() || m_currentView != &m_waveView || !m_waveView.CursorsReadable()) {
        return std::nullopt;
    }
    // The read-out's x values are picoseconds from the first sample, in single precision: at the plot's
    // right edge one may round past the record's end, where no cursor can lie, so both are held within it.
    constexpr double kSecondsPerPs = 1e-12;
    const WaveSelect& cursors = m_waveView.Cursors();
    const WDChannel* channel = m_waveView.ReferenceTrace()->Channel();
    const double length =
        channel != nullptr ? double(channel->SampleCount()) * channel->Setting().samplePeriod * kSecondsPerPs
                           : 0.0;
    const auto held = [length](float x) { return std::clamp(double(x) * kSecondsPerPs, 0.0, length); };
    return TimeGate{held(cursors.Value1().x), held(cursors.Value2().x)};
}

std::optional<TimeGate> WaveformAnalysis::ZoomGate() const {
    if (!HasFile() || m_currentView != &m_waveView || m_waveView.Kind() == DocumentKind::ScreenImages) {
        return std::nullopt;
    }
    const RenderChannel* reference = m_waveView.ReferenceTrace();
    if (reference == nullptr || reference->Channel() == nullptr || !reference->HasScale()) {
        return std::nullopt;
    }
    // x is picoseconds from the first sample (a replay frame's x counts its rows); the home window spans
    // the whole record. A zoom along y alone keeps the x window exactly, so any narrowing is a zoom in x.
    const auto sorted = [](ValueRange range) {
        return std::make_pair(double(std::min(range.min, range.max)), double(std::max(range.min, range.max)));
    };
    const auto [shownLow, shownHigh] = sorted(reference->XWindow());
    const auto [homeLow, homeHigh] = sorted(reference->HomeWindow().x);
    if (!(shownLow > homeLow || shownHigh < homeHigh)) {
        return std::nullopt;
    }
    // The window's edges are single precision: near the record's end one may round past it, where no
    // sample lies, so both are held within the record's length in double precision.
    constexpr double kSecondsPerPs = 1e-12;
    const WDChannel& channel = *reference->Channel();
    const int64_t rows = m_replay ? int64_t(channel.SampleCount()) / 2 : int64_t(channel.SampleCount());
    const double length = double(rows) * channel.Setting().samplePeriod * kSecondsPerPs;
    const auto held = [length](double ps) { return std::clamp(ps * kSecondsPerPs, 0.0, length); };
    return TimeGate{held(shownLow), held(shownHigh)};
}

GatedMeasureResult WaveformAnalysis::MeasureParametersBetween(const TimeGate& gate) {
    GatedMeasureResult result;
    if (!HasFile()) {
        result.reason = "no file is loaded";
        return result;
    }
    const std::vector<const WDChannel*> sources = MeasuredChannels();
    std::vector<WDChannel> views;
    views.reserve(sources.size()); // the views' addresses become the map's keys: no reallocation
    std::vector<const WDChannel*> gated;
    gated.reserve(sources.size());
    for (const WDChannel* channel : sources) {
        if (channel == nullptr) {
            gated.push_back(nullptr);
            continue;
        }
        SampleSpan span;
        if (channel->SampleCount() > 0) {
            const GateCheck check = CheckGate(*channel, gate);
            if (!check) {
                result.fault = check.fault;
                result.reason = check.reason;
                return result;
            }
            span = check.span;
        }
        views.push_back(GatedView(*channel, span));
        gated.push_back(&views.back());
    }
    m_gatedResults.clear();
    m_gatedChannels = std::move(views); // a moved vector keeps its elements where they are
    m_alg.Measure(gated, m_gatedResults);
    result.results = &m_gatedResults;
    return result;
}

GatedMeasureResult WaveformAnalysis::MeasureParametersBetweenCursors() {
    const std::optional<TimeGate> gate = CursorGate();
    if (!gate) {
        GatedMeasureResult result;
        result.fault = HasFile() ? GateFault::NoCursors : GateFault::None;
        result.reason = HasFile() ? "no cursors are shown" : "no file is loaded";
        return result;
    }
    return MeasureParametersBetween(*gate);
}

void WaveformAnalysis::CollectFileInfo(std::vector<WFileInfoRow>& rows) const {
    if (!m_loaded.parser) {
        return;
    }
    const WFileInfo& info = m_loaded.parser->Info();
    rows.push_back({LoadString(StringId::FileType), info.fileType});
    rows.push_back({LoadString(StringId::DataSource), info.deviceModel});
    rows.push_back({LoadString(StringId::FrameCount), StringPrintf("%d", info.frameCount)});
    rows.push_back({LoadString(StringId::DataType),
                    LoadString(info.isOriginalData ? StringId::OriginalData : StringId::ScreenData)});
}

void WaveformAnalysis::DescribeCurrentFrame(std::vector<WFileInfoRow>& rows, int32_t& frameNumber,
                                            int32_t& frameCount) {
    const FrameTraces* record = m_waveView.CurrentFrameRecord();
    if (!HasFile() || record == nullptr || !m_loaded.parser) {
        return;
    }
    frameNumber = record->number;
    frameCount = static_cast<int32_t>(m_loaded.document.frames.size());
    // The parsers index their frame tables by position; a general wave file's numbers need not start at 0.
    const auto position = static_cast<int32_t>(record - m_waveView.FrameRecords().data());
    m_loaded.parser->DescribeFrame(rows, position);
}

std::set<int32_t> WaveformAnalysis::GetChannelIds() const {
    std::set<int32_t> ids;
    if (!HasFile()) {
        return ids;
    }
    for (const RenderChannel* trace : m_waveView.DisplayedTraces()) {
        ids.insert(trace->ChannelIndex());
    }
    return ids;
}

std::map<int32_t, std::string> WaveformAnalysis::GetChannelNames() const {
    std::map<int32_t, std::string> names;
    if (!HasFile()) {
        return names;
    }
    const std::map<int32_t, WaveView::FilterSource>& filtered = m_waveView.FilterSources();
    for (const RenderChannel* trace : m_waveView.DisplayedTraces()) {
        const int32_t index = trace->ChannelIndex();
        const bool copy = filtered.count(index) != 0 && trace->Channel() != nullptr;
        names[index] = copy ? trace->Channel()->Name() : StringPrintf("CH%d", index + 1);
    }
    return names;
}
