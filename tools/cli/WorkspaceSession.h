#pragma once

#include "platform/Geometry.h"
#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "workspace/WaveformAnalysis.h"

#include <cstdint>
#include <string>

// One waveform file in the analysis workspace, driven as the desktop application drives it: a window of
// the given size without a display, the workspace attached to it and sized by WM_SIZE, the file loaded,
// then the frame and the channel chosen as a user chooses them. The messages the workspace would show in a
// box are kept, and every step that fails says why in `error` (without naming the file: the commands do).
class WorkspaceSession {
public:
    // The client area of the application's view at its usual size.
    static constexpr gdi::Size kDefaultSize{860, 500};

    explicit WorkspaceSession(gdi::Size size = kDefaultSize);
    WorkspaceSession(const WorkspaceSession&) = delete;
    WorkspaceSession& operator=(const WorkspaceSession&) = delete;

    // Loads the file (as replay data when asReplay): the loader's reason on failure, with the system's
    // reason when the file could not be read.
    bool Load(const std::string& path, bool asReplay, std::string& error);
    // Shows the frame at `number` (counting from 1) as the replay's frame counter does. Fails for a number
    // beyond the file's frames and for a frame without channels, which the view refuses to show.
    bool ShowFrame(int32_t number, std::string& error);
    // The channel index of the channel at `position` (from 1) of the frame on screen.
    bool ChannelIndexAt(int32_t position, int32_t& index, std::string& error) const;
    // Shows the channel at `position` (from 1; 0 all) alone in the current view, as the channel menu does.
    bool SelectChannel(int32_t position, std::string& error);
    // Whether the document's frames are screen images, which hold no samples.
    bool ShowsScreenImages() const;
    // What a command computes from the channels it shows needs their samples and both their scales: a
    // screen image has no samples, and a channel whose file gives no volts per code or no sample period
    // would give numbers that are not values. Checks the channel at `position` (from 1; 0 every channel) of
    // the frame on screen; false with the reason (naming the channel and the file's field). A channel that
    // holds no samples is passed over: nothing is computed or drawn from it.
    bool CheckSamples(int32_t position, std::string& error) const;
    // The spectra of the frame on screen with the window code; fails when the workspace refused them.
    bool ComputeSpectrum(int32_t window, std::string& error);

    // Hands a message to the workspace the way the window delivers it.
    LRESULT Send(uint32_t message, WPARAM wParam, LPARAM lParam);
    // Paints the window as the platform does when it shows it: the workspace draws into the window's
    // device context.
    void Paint();

    WaveformAnalysis& Analysis() { return m_analysis; }
    const HeadlessWindow& Window() const { return m_window; }
    const RecordingUserMessages& Messages() const { return m_messages; }

private:
    RecordingUserMessages m_messages;
    HeadlessWindow m_window; // outlives the workspace, which draws into it
    WaveformAnalysis m_analysis;
};
