#include "PictureFile.h"

#include "platform/PngWriter.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool WritePictureFile(const gdi::Bitmap& bitmap, const std::string& path, std::string& error) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    const gdi::PngResult written = gdi::WritePng(bitmap, temporary);
    if (!written) {
        ::unlink(temporary.c_str());
        // The writer names the file it wrote, which is the temporary one, not the caller's.
        const std::string prefix = "cannot write " + temporary + ": ";
        error = written.error.compare(0, prefix.size(), prefix) == 0 ? written.error.substr(prefix.size())
                                                                     : written.error;
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
