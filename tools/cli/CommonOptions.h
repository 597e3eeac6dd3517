#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

// The options several commands share, declared here once with their help, their checks and their messages:
// `--frame`, `--channel`, `--replay` and `--lang`. A command adds those it takes; the values are texts as
// typed until CheckCommonOptions checks them, before any file is read, so that every command refuses a bad
// value with the same message and the exit status 2.
struct CommonOptions {
    // --frame N: the frame from 1, as the replay's frame counter counts (default 1).
    std::string frameText;
    CLI::Option* frameOption = nullptr; // null when the command takes no --frame
    int32_t frame = 1;                  // checked
    // --channel N|all: the channel at position N (from 1) of the frame, or every channel.
    std::string channelText;
    CLI::Option* channelOption = nullptr; // null when the command takes no --channel
    int32_t channel = 0;                  // checked; 0 all
    // --replay: load as the replay mode does (Borrow storage, frames of display data).
    bool replay = false;
    // --lang: "zh-Hans" for Simplified Chinese texts, English otherwise.
    std::string language;

    // Whether --frame or --channel was given (an empty value counts: it is refused).
    bool FrameGiven() const;
    bool ChannelGiven() const;
};

// The command line as the parser is to read it. An empty value attached to a shared option ("--frame=",
// "--channel=", "--lang=") or to one of measure's ("--between=", "--jobs=") is given to the parser apart
// ("--frame" and ""), which it takes as the value it is: attached, the parser would read it as no value yet
// and take the next argument (or refuse in its own words), where the option's check gives its own message.
// The first entry stays the program's name; nothing after "--" (which ends the options) changes.
std::vector<std::string> SplitEmptyAttachedValues(int argc, const char* const* argv);

// `what` completes the help text: "the frame to measure, from 1".
void AddFrameOption(CLI::App& command, CommonOptions& options, const std::string& what);
void AddChannelOption(CLI::App& command, CommonOptions& options, const std::string& what);
void AddReplayOption(CLI::App& command, CommonOptions& options);
void AddLanguageOption(CLI::App& command, CommonOptions& options);

// Checks the shared options as typed and keeps their values. The first that cannot be used is printed on
// `err` as "COMMAND: --frame: "0" is not a frame number (frames count from 1)"; returns false then.
bool CheckCommonOptions(CommonOptions& options, const std::string& command, std::ostream& err);

// Sets the user-interface language from --lang: "zh-Hans" (any letter case, as the application reads its
// setting) is Simplified Chinese; "en" and no value English. Any other value is named on `err` as a warning
// and English is used.
void ApplyLanguage(const CommonOptions& options, std::ostream& err);

// "--replay: OPTION is not offered in the replay mode (the application offers it for waveform files only)":
// the reason for refusing, with --replay, what the application's replay mode disables.
std::string ReplayRefusal(const std::string& option);
