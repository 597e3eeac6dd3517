#include "platform/FailureMessage.h"

#include "platform/StringTable.h"

#include <optional>

std::string FailureMessage::Text() const {
    std::string text = LoadString(textId);
    for (const std::string& detail : details) {
        text += "\n" + detail;
    }
    return text;
}

int ShowFailure(UserMessages& messages, const FailureMessage& failure) {
    return ShowMessage(messages, failure.Text(), std::nullopt, failure.boxFlags);
}
