#pragma once

#include "model/WDDocument.h"
#include "model/WFileParser.h"
#include "platform/FailureMessage.h"
#include "platform/PathNames.h"

#include <memory>
#include <optional>
#include <string>

class UserMessages;

// The parser for a file extension, compared ignoring case: "sav", "rec" -> RECParse; "dat" ->
// dat::KQMWFileParser; "uwr", "wf", "wfr" -> wf::GeneralWaveFile. Null for any other extension.
std::unique_ptr<WFileParser> CreateParserFor(const std::string& extension, UserMessages& messages);

// What a successful load leaves: the parser that read the file (it owns the mapping of the file that replay
// channels borrow from, so it lives as long as the document), the document built from it and the mode it was
// loaded in.
struct LoadedWaveform {
    std::unique_ptr<WFileParser> parser;
    WDDocument document;
    bool asReplay = false;
};

// Why a load failed: no parser for the extension, or the parser's result.
struct LoadFailure {
    bool unknownExtension = false;
    WFileResult result = WFileResult::Ok;
};

// How a load ended: what failed (nothing after a successful load) and the message the application shows
// for it; none where the file layer has reported the failure itself, naming the file and the system's
// reason, or where no reader takes the extension.
struct LoadResult {
    LoadFailure failure;
    std::optional<FailureMessage> message;

    bool Loaded() const { return !failure.unknownExtension && failure.result == WFileResult::Ok; }
    explicit operator bool() const { return Loaded(); }
};

// The reason of a failed load in the user-interface language ("unsupported format version", ...), for
// callers that name it (the command-line tool); the application itself stays silent about some results.
std::string LoadFailureText(const LoadFailure& failure);

// The application's own message box for a failed load: "Incorrect file!" (116) for a file of another format,
// and with the reason (LoadFailureText) on a second line for a file the program cannot show; "Waveform data
// is error!" (10) for damaged data; always with the warning icon. None where the application has none (the
// file layer reported the failure, or no reader takes the extension).
std::optional<FailureMessage> LoadFailureReport(const LoadFailure& failure);

// The first line of that message in the user-interface language; empty where there is none.
std::string LoadFailureMessage(const LoadFailure& failure);

// Loads a waveform file: chooses the parser by extension, opens and validates the file, and builds the
// document with Borrow storage for replay and Copy storage otherwise. A failure the application has a
// message for (LoadFailureReport) is shown through `messages`; a file-layer failure has been reported by the
// file layer; an unknown or missing extension fails silently. On any failure `loaded` is left exactly as it
// was: the previous parser and document stay together, so no channel points into freed storage.
// When `failure` is given it tells why a load failed.
bool LoadFile(LoadedWaveform& loaded, const std::string& path, bool asReplay, UserMessages& messages,
              LoadFailure* failure = nullptr);

// The first step of LoadFile: the parser of the opened file, or null after a failure, which `result` tells
// (with the message LoadFile would show; only the file layer's own reports have gone to `messages`).
std::unique_ptr<WFileParser> OpenWaveformFile(const std::string& path, UserMessages& messages,
                                              LoadResult& result);

// The second step: `loaded` gives up its document (whoever showed it must have let it go), then holds the
// document the opened parser builds, the parser and the mode. Only one document exists at a time, so
// loading a file over another never holds both; the previous parser goes last.
void AdoptOpenedFile(LoadedWaveform& loaded, std::unique_ptr<WFileParser> parser, bool asReplay);
