#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <string>

class UserMessages;
class WaveformAnalysis;

// Pictures of the client view for "Save picture..." and "Copy picture": the sizes a picture may have, and
// writing one as a PNG file with the guarantees of every file the program writes.

// Each side of a saved picture, in pixels: big enough to read the axis labels, small enough that the picture
// and the view's two drawing surfaces of its size (12 bytes a pixel together) stay within memory.
constexpr int32_t kMinPictureSide = 100;
constexpr int32_t kMaxPictureSide = 8000;

// The size held inside the limits on both sides.
gdi::Size ClampPictureSize(gdi::Size size);

// The file name a picture of the loaded file is offered under: the file's name with ".png" for its
// extension ("scope.png" for "/data/scope.sav"), "picture.png" without a file.
std::string DefaultPictureName(const std::string& loadedPath);

// Draws the workspace's current view at `size` (DrawViewPicture) and writes it to `path` as PNG: never in
// place of an existing file (the first free "_2", "_3", ... name before the extension instead), through a
// temporary file that takes the name only when complete, nothing left behind on failure. Failures are
// reported through `messages` naming the file and the reason. The name the file received, or empty on
// failure.
std::string SaveViewPicture(WaveformAnalysis& workspace, gdi::Size size, const std::string& path,
                            UserMessages& messages);

// The status-bar text after a save: where the picture went, and that the chosen name was taken when the
// file received another.
std::string PictureSavedText(const std::string& chosenPath, const std::string& writtenPath);
