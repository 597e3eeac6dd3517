#include "CommonOptions.h"

#include "ArgumentParsing.h"
#include "PathText.h"

#include "platform/Language.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <strings.h>

bool CommonOptions::FrameGiven() const {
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
    if (!language.empty() && ::strcasecmp(language.c_str(), "en") != 0) {
        err << "--lang: warning: " << PrintablePath(language)
            << " is not a language of the tool (zh-Hans or en); using English\n";
    }
}

std::string ReplayRefusal(const std::string& option) {
    return "--replay: " + option +
           " is not offered in the replay mode (the application offers it for waveform files only)";
}
