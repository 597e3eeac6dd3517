#include "formats/HeaderRead.h"

#include "platform/File.h"

HeaderReadResult OpenAndReadHeader(File& file, const std::string& path, uint8_t* header, size_t headerSize) {
    if (!file.Open(path, File::Mode::Read)) {
        return {std::nullopt, WFileResult::OpenFailed};
    }
    const std::optional<uint64_t> length = file.Length();
    if (!length) {
        return {std::nullopt, WFileResult::OpenFailed};
    }
    if (*length <= headerSize) {
        return {std::nullopt, WFileResult::DataError};
    }
    const std::optional<size_t> headerRead = file.Read(header, headerSize);
    if (!headerRead) {
        return {std::nullopt, WFileResult::OpenFailed};
    }
    if (*headerRead < headerSize) {
        return {std::nullopt, WFileResult::DataError}; // the file shrank after its length was taken
    }
    return {length, WFileResult::Ok};
}
