/*
 * Loads a file while recording its user messages instead of showing them, and turns a failure into
 * the one line every command prints, taking the system's reason from the last file failure the
 * recording kept.
 */
#include "LoadErrors.h"

#include "platform/UserMessages.h"

std::string LoadErrorText(const LoadFailure& failure, const std::string& systemReason) {
    const std::string message = LoadFailureMessage(failure);
    std::string text = LoadFailureText(failure);
    // With no message of the application's own, the loader's reason stands alone.
    if (!message.empty()) {
        text = message + " (" + text + ")";
    }
    if (!systemReason.empty()) {
        text += " (" + systemReason + ")";
    }
    return text;
}

bool LoadQuietly(LoadedWaveform& loaded, const std::string& path, bool asReplay, std::string& error,
                 LoadFailure* failure) {
    RecordingUserMessages messages;
    LoadFailure failed;
    if (LoadFile(loaded, path, asReplay, messages, &failed)) {
        return true;
    }
    // No recorded file failure gives an empty reason, so LoadErrorText appends no parentheses.
    error = LoadErrorText(failed, messages.FileFailures().empty() ? std::string()
                                                                  : messages.FileFailures().back().reason);
    if (failure != nullptr) {
        *failure = failed;
    }
    return false;
}
