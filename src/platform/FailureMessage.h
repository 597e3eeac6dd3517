#pragma once

#include "platform/StringIds.h"
#include "platform/UserMessages.h"

#include <cstdint>
#include <string>
#include <vector>

// A failure to tell the user, as data: the string-table text that says it, the lines that follow it (each
// on a line of its own, such as the reason a file cannot be shown) and the flags of the message box it is
// shown in. Core operations return it with their result; the application shows it in its box
// (ShowFailure), the command-line tool prints its Text().
struct FailureMessage {
    StringId textId{};
    std::vector<std::string> details;
    uint32_t boxFlags = kMbOk;

    // The text in the user-interface language: the string, then each detail on a line of its own.
    std::string Text() const;

    friend bool operator==(const FailureMessage& a, const FailureMessage& b) {
        return a.textId == b.textId && a.details == b.details && a.boxFlags == b.boxFlags;
    }
    friend bool operator!=(const FailureMessage& a, const FailureMessage& b) { return !(a == b); }
};

// Shows the failure's text in a message box with its flags, captioned with the application title.
int ShowFailure(UserMessages& messages, const FailureMessage& failure);
