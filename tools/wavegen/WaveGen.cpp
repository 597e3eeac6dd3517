/*
 * Writes a byte string to a path through AtomicFile, replacing any file already there.
 */
#include "wavegen/WaveGen.h"

#include "platform/AtomicFile.h"

#include <cstring>
#include <utility>

namespace wavegen {

bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string& error) {
    AtomicFileOptions options;
    options.existing = ExistingFile::Replace;
    AtomicFile file(std::move(options));
    if (!file.Open(path)) {
        // The file's error code goes through strerror, so the reason names the system failure.
        error = "cannot create " + path + ": " + std::strerror(file.Error());
        return false;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        error = "cannot write " + path + ": " + std::strerror(file.Error());
        return false;
    }
    return true;
}

} // namespace wavegen
