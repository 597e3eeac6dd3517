#include "loader/FileLoader.h"

#include "formats/DatParser.h"
#include "formats/GeneralWaveFile.h"
#include "formats/RECParse.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"

#include <initializer_list>
#include <strings.h>
#include <utility>

namespace {

constexpr int kIncorrectFileMessage = 116;
constexpr int kDataErrorMessage = 10;
// The reasons of failed loads, named by the command-line tool.
constexpr int kOpenFailedReason = 240;
constexpr int kWrongFormatReason = 241;
constexpr int kUnsupportedVersionReason = 242;
constexpr int kBadDataKindReason = 243;
constexpr int kDataErrorReason = 244;
constexpr int kBadHeaderSizeReason = 245;
constexpr int kNoFramesReason = 246;
constexpr int kUnknownExtensionReason = 247;

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates) {
        if (::strcasecmp(extension.c_str(), candidate) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<WFileParser> CreateParserFor(const std::string& extension, UserMessages& messages) {
    if (IsOneOf(extension, {"sav", "rec"})) {
        return std::make_unique<RECParse>(messages);
    }
    if (IsOneOf(extension, {"dat"})) {
        return std::make_unique<dat::KQMWFileParser>(messages);
    }
    if (IsOneOf(extension, {"uwr", "wf", "wfr"})) {
        return std::make_unique<wf::GeneralWaveFile>(messages);
    }
    return nullptr;
}

std::string LoadFailureText(const LoadFailure& failure) {
    if (failure.unknownExtension) {
        return LoadString(kUnknownExtensionReason);
    }
    switch (failure.result) {
    case WFileResult::Ok:
        return {};
    case WFileResult::OpenFailed:
        return LoadString(kOpenFailedReason);
    case WFileResult::WrongFormat:
        return LoadString(kWrongFormatReason);
    case WFileResult::UnsupportedVersion:
        return LoadString(kUnsupportedVersionReason);
    case WFileResult::BadDataKind:
        return LoadString(kBadDataKindReason);
    case WFileResult::DataError:
        return LoadString(kDataErrorReason);
    case WFileResult::BadHeaderSize:
        return LoadString(kBadHeaderSizeReason);
    case WFileResult::NoFrames:
        return LoadString(kNoFramesReason);
    }
    return {};
}

std::string LoadFailureMessage(const LoadFailure& failure) {
    if (failure.unknownExtension) {
        return {};
    }
    switch (failure.result) {
    case WFileResult::Ok:
    case WFileResult::OpenFailed:
        return {};
    case WFileResult::DataError:
        return LoadString(kDataErrorMessage);
    case WFileResult::WrongFormat:
    case WFileResult::UnsupportedVersion:
    case WFileResult::BadDataKind:
    case WFileResult::BadHeaderSize:
    case WFileResult::NoFrames:
        return LoadString(kIncorrectFileMessage);
    }
    return {};
}

std::unique_ptr<WFileParser> OpenWaveformFile(const std::string& path, UserMessages& messages,
                                              LoadFailure* failure) {
    std::unique_ptr<WFileParser> parser = CreateParserFor(FindExtension(path), messages);
    if (!parser) {
        if (failure != nullptr) {
            *failure = LoadFailure{true, WFileResult::Ok};
        }
        return nullptr;
    }
    const WFileResult result = parser->Open(path);
    const LoadFailure why{false, result};
    if (failure != nullptr) {
        *failure = why;
    }
    switch (result) {
    case WFileResult::Ok:
        return parser;
    case WFileResult::WrongFormat:
    case WFileResult::DataError:
        ShowMessage(messages, LoadFailureMessage(why), std::nullopt, kMbOk | kMbIconExclamation);
        return nullptr;
    case WFileResult::UnsupportedVersion:
    case WFileResult::BadDataKind:
    case WFileResult::BadHeaderSize:
    case WFileResult::NoFrames:
        // A general wave file the program cannot show: said as an incorrect file, with what is wrong with
        // it, so that opening it never fails without a word.
        ShowMessage(messages, LoadFailureMessage(why) + "\n" + LoadFailureText(why), std::nullopt,
                    kMbOk | kMbIconExclamation);
        return nullptr;
    case WFileResult::OpenFailed:
        return nullptr; // the file layer has reported it, naming the file and the system's reason
    }
    return nullptr;
}

void AdoptOpenedFile(LoadedWaveform& loaded, std::unique_ptr<WFileParser> parser, bool asReplay) {
    // The old document goes before the new one is built, and before the old parser its channels may
    // borrow from, so nothing is ever left pointing into a destroyed parser.
    loaded.document = WDDocument{};
    parser->BuildFrames(loaded.document, asReplay ? WDSampleStorage::Borrow : WDSampleStorage::Copy);
    loaded.parser = std::move(parser);
    loaded.asReplay = asReplay;
}

bool LoadFile(LoadedWaveform& loaded, const std::string& path, bool asReplay, UserMessages& messages,
              LoadFailure* failure) {
    // The previous parser and document stay as they are until the new file has opened.
    std::unique_ptr<WFileParser> parser = OpenWaveformFile(path, messages, failure);
    if (!parser) {
        return false;
    }
    AdoptOpenedFile(loaded, std::move(parser), asReplay);
    return true;
}
