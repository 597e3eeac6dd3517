#pragma once

#include <cstdint>

// The result of WFileParser::Open.
enum class WFileResult : int32_t {
    Ok = 0,                 // file read and validated
    OpenFailed = 1,         // the file could not be opened or read; the file layer has reported why
    WrongFormat = 2,        // magic number or tag of another family
    UnsupportedVersion = 4, // general wave file: version field is not 1
    BadDataKind = 5,        // general wave file: data kind outside 0..2
    DataError = 6,          // truncated, no frames or channels, or codes out of range
    BadHeaderSize = 7,      // general wave file: header size is not 96
    NoFrames = 8,           // general wave file: frame count is 0
};

// How a channel holds its sample codes.
enum class WDSampleStorage : int32_t {
    Copy = 0,   // the channel owns a copy
    Borrow = 1, // the channel points into the parser's read buffer and owns nothing
};
