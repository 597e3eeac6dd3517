#pragma once

#include "model/WFileResult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class File;

// Opens `path` for reading, takes its length and reads the format's fixed header of `headerSize` bytes.
// Gives the file's length when the header is in; otherwise the result to return: OpenFailed when the file
// layer failed (it has reported why), DataError when the file is no longer than its header (or shrank
// while it was read).
struct HeaderReadResult {
    std::optional<uint64_t> length;
    WFileResult failure = WFileResult::Ok;
};
HeaderReadResult OpenAndReadHeader(File& file, const std::string& path, uint8_t* header, size_t headerSize);
