#include "LoadErrors.h"

#include "platform/UserMessages.h"

std::string LoadErrorText(const LoadFailure& failure, const std::string& systemReason) {
    const std::string message = LoadFailureMessage(failure);
    std::string text = LoadFailureText(failure);
    if (!message.empty()) {
        text = message + " (" + text + ")";
    }
    if (!systemReason.empty()) {
        text += " (" + systemReason + ")";
    }
    return text;
}

bool LoadQuietly(LoadedWaveform& loaded, const std::string& path, bool asReplay, std::string& error) {
    RecordingUserMessages messages;
    LoadFailure failure;
    if (LoadFile(loaded, path, asReplay, messages, &failure)) {
        return true;
    }
    error = LoadErrorText(failure, messages.FileFailures().empty() ? std::string()
                                                                   : messages.FileFailures().back().reason);
    return false;
}
