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
        return LoadString(StringId::UnsupportedFileExtension);
    }
    switch (failure.result) {
    case WFileResult::Ok:
        return {};
    case WFileResult::OpenFailed:
        return LoadString(StringId::FileCannotBeOpened);
    case WFileResult::WrongFormat:
        return LoadString(StringId::NotAFileOfThisFormat);
    case WFileResult::UnsupportedVersion:
        return LoadString(StringId::UnsupportedFormatVersion);
    case WFileResult::BadDataKind:
        return LoadString(StringId::UnknownDataKind);
    case WFileResult::DataError:
        return LoadString(StringId::DamagedOrTruncatedData);
    case WFileResult::BadHeaderSize:
        return LoadString(StringId::BadHeaderSize);
    case WFileResult::NoFrames:
        return LoadString(StringId::FileHoldsNoFrames);
    }
    return {};
}

std::optional<FailureMessage> LoadFailureReport(const LoadFailure& failure) {
    if (failure.unknownExtension) {
        return std::nullopt;
    }
    constexpr uint32_t kFlags = kMbOk | kMbIconExclamation;
    switch (failure.result) {
    case WFileResult::Ok:
    case WFileResult::OpenFailed:
        return std::nullopt; // the file layer has reported it, naming the file and the system's reason
    case WFileResult::WrongFormat:
        return FailureMessage{StringId::IncorrectFile, {}, kFlags};
    case WFileResult::DataError:
        return FailureMessage{StringId::WaveformDataError, {}, kFlags};
    case WFileResult::UnsupportedVersion:
    case WFileResult::BadDataKind:
    case WFileResult::BadHeaderSize:
    case WFileResult::NoFrames:
        // A general wave file the program cannot show: said as an incorrect file, with what is wrong with
        // it, so that opening it never fails without a word.
        return FailureMessage{StringId::IncorrectFile, {LoadFailureText(failure)}, kFlags};
    }
    return std::nullopt;
}

std::string LoadFailureMessage(const LoadFailure& failure) {
    const std::optional<FailureMessage> report = LoadFailureReport(failure);
    return report ? LoadString(report->textId) : std::string();
}

std::unique_ptr<WFileParser> OpenWaveformFile(const std::string& path, UserMessages& messages,
                                              LoadResult& result) {
    result = LoadResult{};
    std::unique_ptr<WFileParser> parser = CreateParserFor(FindExtension(path), messages);
    if (!parser) {
        result.failure = LoadFailure{true, WFileResult::Ok};
        return nullptr;
    }
    result.failure = LoadFailure{false, parser->Open(path)};
    if (result) {
        return parser;
    }
    result.message = LoadFailureReport(result.failure);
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
    LoadResult result;
    std::unique_ptr<WFileParser> parser = OpenWaveformFile(path, messages, result);
    if (failure != nullptr) {
        *failure = result.failure;
    }
    if (!parser) {
        if (result.message) {
            ShowFailure(messages, *result.message);
        }
        return false;
    }
    AdoptOpenedFile(loaded, std::move(parser), asReplay);
    return true;
}
