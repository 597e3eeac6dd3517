#include "shell/ViewPictureFile.h"

#include "export/AtomicFileWriter.h"
#include "platform/PngWriter.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "workspace/ViewPicture.h"

#include <algorithm>
#include <vector>

namespace {

// The text with its first "%1" and "%2" replaced by the arguments.
std::string Fill(StringId id, const std::string& first, const std::string& second = {}) {
    std::string text = LoadString(id);
    const size_t p1 = text.find("%1");
    if (p1 != std::string::npos) {
        text.replace(p1, 2, first);
    }
    const size_t p2 = text.find("%2", p1 == std::string::npos ? 0 : p1 + first.size());
    if (p2 != std::string::npos) {
        text.replace(p2, 2, second);
    }
    return text;
}

} // namespace

gdi::Size ClampPictureSize(gdi::Size size) {
    return {std::clamp(size.cx, kMinPictureSide, kMaxPictureSide),
            std::clamp(size.cy, kMinPictureSide, kMaxPictureSide)};
}

std::string DefaultPictureName(const std::string& loadedPath) {
    const size_t slash = loadedPath.find_last_of('/');
    std::string name = slash == std::string::npos ? loadedPath : loadedPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return (name.empty() || name == "." || name == ".." ? std::string("picture") : name) + ".png";
}

std::string SaveViewPicture(WaveformAnalysis& workspace, gdi::Size size, const std::string& path,
                            UserMessages& messages) {
    const gdi::Bitmap picture = DrawViewPicture(workspace, size);
    if (picture.IsEmpty()) {
        messages.FileError(FileOperation::Write, path, LoadString(StringId::PictureNoView));
        return {};
    }
    // Encoded whole before the file is made, so that an encoder failure leaves nothing to clean up.
    std::vector<uint8_t> png;
    const gdi::PngResult encoded = gdi::EncodePng(picture, png);
    if (!encoded) {
        messages.FileError(FileOperation::Write, path, encoded.error);
        return {};
    }
    AtomicFileWriter writer(messages);
    if (!writer.Open(path) || !writer.Append(reinterpret_cast<const char*>(png.data()), png.size()) ||
        !writer.Commit()) {
        return {};
    }
    return writer.CommittedPath();
}

std::string PictureSavedText(const std::string& chosenPath, const std::string& writtenPath) {
    if (writtenPath == chosenPath) {
        return Fill(StringId::PictureSaved, writtenPath);
    }
    return Fill(StringId::PictureSavedRenamed, chosenPath, writtenPath);
}
