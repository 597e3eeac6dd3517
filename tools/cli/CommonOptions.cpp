/*
 * Declares and checks the options that several commands share, and rewrites the raw command line
 * before the CLI11 parser sees it. A command calls the Add functions for the options it takes, and
 * these bind the typed texts to CommonOptions. For --frame and --channel they also store the
 * Option pointer, so FrameGiven and ChannelGiven can tell whether the value was given. After
 * parsing, CheckCommonOptions turns the given texts into numbers. ApplyLanguage sets the interface
 * language, warning on an unknown value.
 */
#include "CommonOptions.h"

#include "ArgumentParsing.h"
#include "PathText.h"

#include "platform/Language.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <strings.h>

namespace {

// The options that take a value: the shared ones and those of `measure`.
constexpr const char* kValueOptions[] = {"--frame", "--channel", "--lang", "--between", "--jobs"};

} // namespace

// Worked example: {"cli", "measure", "--frame=", "f.sav"} becomes {"cli", "measure", "--frame",
// "", "f.sav"}. Every other argument is copied unchanged.
std::vector<std::string> SplitEmptyAttachedValues(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        // Stays false from "--" onwards, so no later argument is split. "--" itself is copied as
        // it is.
        options = options && argument != "--";
        bool split = false;
        for (const char* option : kValueOptions) {
            // Only the exact text "--frame=" is split. "--frame=3" already carries its value, and
            // the program's name in argv[0] is never looked at.
            split = split || (i > 0 && options && argument == std::string(option) + "=");
        }
        if (split) {
            arguments.push_back(argument.substr(0, argument.size() - 1));
            arguments.emplace_back();
        } else {
            arguments.push_back(argument);
        }
    }
    return arguments;
}

bool CommonOptions::FrameGiven() const {
    // count() counts each time the option was given, even with an empty value, so an empty value
    // still reaches the check and is refused.
    return frameOption != nullptr && frameOption->count() > 0;
}

bool CommonOptions::ChannelGiven() const {
    return channelOption != nullptr && channelOption->count() > 0;
}

void AddFrameOption(CLI::App& command, CommonOptions& options, const std::string& what) {
    options.frameOption = command.add_option("--frame", options.frameText, what + ", from 1 (default 1)");
}

void AddChannelOption(CLI::App& command, CommonOptions& options, const std::string& what) {
    options.channelOption = command.add_option("--channel", options.channelText,
                                               what + " (its position, from 1) or all (default)");
}

void AddReplayOption(CLI::App& command, CommonOptions& options) {
    command.add_flag("--replay", options.replay,
                     "load as the replay mode does (frames of display data, codes borrowed from the parser)");
}

void AddLanguageOption(CLI::App& command, CommonOptions& options) {
    command.add_option("--lang", options.language,
                       "zh-Hans for the application's texts in Simplified Chinese; en (default) for English");
}

// Only options that were given are checked, so others keep their defaults (frame 1, channel 0 for
// all). --frame is checked first, so at most one message is printed.
bool CheckCommonOptions(CommonOptions& options, const std::string& command, std::ostream& err) {
    std::string error;
    if (options.FrameGiven() && !ParseFrame(options.frameText, options.frame, error)) {
        err << command << ": --frame: " << error << "\n";
        return false;
    }
    if (options.ChannelGiven() && !ParseChannel(options.channelText, options.channel, error)) {
        err << command << ": --channel: " << error << "\n";
        return false;
    }
    return true;
}

void ApplyLanguage(const CommonOptions& options, std::ostream& err) {
    const std::string& language = options.language;
    if (::strcasecmp(language.c_str(), "zh-Hans") == 0) {
        SetUiLanguage(kLangChineseSimplified);
        return;
    }
    SetUiLanguage(kLangEnglish);
    // An empty value means English without a warning. Only an unknown non-empty value is reported,
    // and English is used anyway.
    if (!language.empty() && ::strcasecmp(language.c_str(), "en") != 0) {
        err << "--lang: warning: " << PrintablePath(language)
            << " is not a language of the tool (zh-Hans or en); using English\n";
    }
}

std::string ReplayRefusal(const std::string& option) {
    return "--replay: " + option +
           " is not offered in the replay mode (the application offers it for waveform files only)";
}
