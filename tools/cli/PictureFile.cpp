#include "PictureFile.h"

#include "platform/PngWriter.h"

bool WritePictureFile(const gdi::Bitmap& bitmap, const std::string& path, std::string& error) {
    const gdi::PngResult written = gdi::WritePng(bitmap, path, ExistingFile::Replace);
    if (!written) {
        // The writer names the file; the caller names it already.
        const std::string prefix = "cannot write " + path + ": ";
        error = written.error.compare(0, prefix.size(), prefix) == 0 ? written.error.substr(prefix.size())
                                                                     : written.error;
        return false;
    }
    return true;
}
