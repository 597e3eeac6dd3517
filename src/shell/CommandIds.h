#pragma once

#include "platform/StringIds.h"

#include <cstdint>

// Command ids of the menus, toolbars and the client view's context menu. The numbers are those the menu
// and toolbar tables and the string table (status prompts and tooltips under the command id) use.
namespace cmd {

constexpr int32_t kOpen = 32773;
constexpr int32_t kFileInfo = 32774;
constexpr int32_t kExport = 32783;
constexpr int32_t kExit = 57665;
constexpr int32_t kViewOriginal = 32965;
constexpr int32_t kViewFilterContrast = 32966;
constexpr int32_t kViewFilterSingle = 32980;
constexpr int32_t kViewFft = 32967;
constexpr int32_t kZoomX = 32968;
constexpr int32_t kZoomY = 32969;
constexpr int32_t kZoomXY = 32970;
constexpr int32_t kZoomReset = 32971;
constexpr int32_t kZoomMode = 32972;
constexpr int32_t kMeasureMode = 32973;
constexpr int32_t kMeasure = 32974;
constexpr int32_t kAnalysisFft = 32976;
constexpr int32_t kFilter = 32977;
constexpr int32_t kPlay = 33008;
constexpr int32_t kStop = 33009;
constexpr int32_t kPause = 33023;
constexpr int32_t kFrameCounter = 33010;
// Stepping through a paused or stopped recording, beside the replay commands.
constexpr int32_t kNextFrame = 604;
constexpr int32_t kPreviousFrame = 605;
// Pictures of the view, in the File menu beside the export.
constexpr int32_t kSavePicture = 62500;
constexpr int32_t kCopyPicture = 62501;
constexpr int32_t kToolbarStandard = 33029;
constexpr int32_t kToolbarReplay = 33030;
constexpr int32_t kStatusBar = 33033;
constexpr int32_t kAbout = 57664;
// Context-menu items.
constexpr int32_t kPopupAll = 3;
constexpr int32_t kPopupMeasureMode = 5;
constexpr int32_t kPopupFrameInfo = 13;
constexpr int32_t kPopupZoomMode = 15;
// Channel items of the context menu: kPopupChannelBase + k for the k-th displayed channel.
constexpr int32_t kPopupChannelBase = 50;

} // namespace cmd

// The string holding a command's status-bar prompt and tooltip: the table keeps it under the command's own
// id (StringId::PromptOpen is cmd::kOpen). Commands without a prompt give an id the table does not hold.
constexpr StringId CommandPromptId(int32_t commandId) {
    return static_cast<StringId>(commandId);
}
