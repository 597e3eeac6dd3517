/*
 * Drives the waveform workspace through a headless window the way the desktop application does,
 * and turns each refusal into a text in `error`. The constructor routes the window's messages to
 * the workspace, attaches it and sends the first WM_SIZE, so a session can load a file as soon as
 * it exists. After Load, ShowFrame picks the frame. SelectChannel, CheckSamples and ChannelIndexAt
 * then work on the channels of whatever frame the time view holds, and ComputeSpectrum and Paint
 * act on that same state.
 */
#include "WorkspaceSession.h"

#include "LoadErrors.h"

#include "formats/ChannelScales.h"
#include "loader/FileLoader.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "platform/WindowHost.h"

WorkspaceSession::WorkspaceSession(gdi::Size size) : m_window(size.cx, size.cy), m_analysis(m_messages) {
    m_window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
        return m_analysis.WindowProc(message, wParam, lParam);
    });
    // The client view attaches the workspace on its first resize, then every resize reaches it as WM_SIZE.
    m_analysis.Attach(&m_window, m_window.GetClientRect());
    // The width and height are packed into lParam, so the workspace lays out its views at 860 by
    // 500 unless another size is given.
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(size.cx, size.cy));
}

bool WorkspaceSession::Load(const std::string& path, bool asReplay, std::string& error) {
    // Counting the recorded file failures first tells whether this load added one. Only a new
    // failure lends its reason, so a reason left from an earlier file is never reused.
    const size_t fileFailures = m_messages.FileFailures().size();
    const LoadResult result = m_analysis.LoadFile(path, asReplay);
    if (result) {
        return true;
    }
    // The file layer reports the system's reason through the messages, not in the result.
    error = LoadErrorText(result.failure, m_messages.FileFailures().size() > fileFailures
                                              ? m_messages.FileFailures().back().reason
                                              : std::string());
    return false;
}

bool WorkspaceSession::ShowFrame(int32_t number, std::string& error) {
    const WaveView& view = m_analysis.TimeView();
    const uint32_t count = view.FrameCount();
    // For a file of 3 frames, number 4 gives "frame 4 does not exist: the file has 3 frames", and
    // 0 or a negative number fails the same way.
    if (number < 1 || static_cast<uint32_t>(number) > count) {
        error = StringPrintf("frame %d does not exist: the file has %u frame%s", number, count,
                             count == 1 ? "" : "s");
        return false;
    }
    const size_t position = static_cast<size_t>(number - 1);
    // A loaded file shows its first frame; the user only steps the counter for another one.
    if (view.CurrentFrameRecord() != &view.FrameRecords()[position]) {
        m_analysis.GoToFrame(static_cast<uint32_t>(position));
    }
    // Checked again after GoToFrame: if the view still holds another record, it refused the frame,
    // which happens for a frame without channels.
    if (view.CurrentFrameRecord() != &view.FrameRecords()[position]) {
        error = StringPrintf("frame %d has no channels to show", number);
        return false;
    }
    return true;
}

bool WorkspaceSession::ChannelIndexAt(int32_t position, int32_t& index, std::string& error) const {
    const FrameTraces* record = m_analysis.TimeView().CurrentFrameRecord();
    const size_t count = record == nullptr ? 0 : record->traces.size();
    if (position < 1 || static_cast<size_t>(position) > count) {
        error = StringPrintf("channel %d does not exist: the frame has %zu channel%s", position, count,
                             count == 1 ? "" : "s");
        return false;
    }
    // Position counts the frame's traces from 1, while the result is the trace's own channel
    // index, which need not be position minus 1.
    index = record->traces[static_cast<size_t>(position - 1)].ChannelIndex();
    return true;
}

bool WorkspaceSession::SelectChannel(int32_t position, std::string& error) {
    if (position == 0) {
        return true; // every channel shows after a load
    }
    int32_t index = 0;
    if (!ChannelIndexAt(position, index, error)) {
        return false;
    }
    m_analysis.SelectChannel(ChannelChoice::One(index));
    return true;
}

bool WorkspaceSession::ShowsScreenImages() const {
    return HoldsScreenImages(m_analysis.Document().info);
}

bool WorkspaceSession::CheckSamples(int32_t position, std::string& error) const {
    if (ShowsScreenImages()) {
        error = LoadString(StringId::FrameHoldsScreenImage);
        return false;
    }
    const FrameTraces* record = m_analysis.TimeView().CurrentFrameRecord();
    if (record == nullptr) {
        return true;
    }
    for (size_t i = 0; i < record->traces.size(); ++i) {
        const WDChannel* channel = record->traces[i].Channel();
        // Position 0 checks every trace, and any other position checks only the trace at that
        // place.
        if (channel == nullptr || (position != 0 && static_cast<size_t>(position) != i + 1)) {
            continue;
        }
        // A channel without samples computes and draws nothing (the views skip it), so whatever its scales
        // would have given is never shown.
        if (channel->SampleCount() == 0) {
            continue;
        }
        // Voltage is checked before Time, and the first non-empty text is the reason. When every
        // check passes, `error` is left holding the last, empty text.
        for (const ChannelScale scale : {ChannelScale::Voltage, ChannelScale::Time}) {
            error = MissingSampleScaleText(channel->Setting(), m_analysis.Document().info, scale);
            if (!error.empty()) {
                return false;
            }
        }
    }
    return true;
}

bool WorkspaceSession::ComputeSpectrum(int32_t window, std::string& error) {
    const SpectrumResult result = m_analysis.ComputeSpectrum(window);
    if (result) {
        return true;
    }
    error = result.message ? result.message->Text() : "no spectrum was computed";
    return false;
}

LRESULT WorkspaceSession::Send(uint32_t message, WPARAM wParam, LPARAM lParam) {
    return m_window.SendMessage(message, wParam, lParam);
}

void WorkspaceSession::Paint() {
    const WindowDC dc(&m_window);
    m_analysis.OnPaint(dc.Get());
}
