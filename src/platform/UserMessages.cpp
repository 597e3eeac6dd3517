#include "platform/UserMessages.h"

#include "platform/Language.h"
#include "platform/StringTable.h"

#include <cstdio>
#include <iostream>

namespace {

// String ids of the file layer's own messages (each takes the path and the reason, in that order).
StringId FileErrorStringId(FileOperation operation) {
    switch (operation) {
    case FileOperation::Open:
        return StringId::CannotOpenFile;
    case FileOperation::Read:
        return StringId::CannotReadFile;
    case FileOperation::Write:
        return StringId::CannotWriteFile;
    case FileOperation::Length:
        return StringId::CannotFindFileLength;
    case FileOperation::Close:
        return StringId::CannotCloseFile;
    }
    return StringId::CannotReadFile;
}

// Replaces the first "%1" and "%2" of a template; a template without them gets the values appended.
std::string FillTemplate(std::string text, const std::string& first, const std::string& second) {
    const size_t p1 = text.find("%1");
    if (p1 == std::string::npos) {
        return text + " " + first + ": " + second;
    }
    text.replace(p1, 2, first);
    const size_t p2 = text.find("%2", p1 + first.size());
    if (p2 != std::string::npos) {
        text.replace(p2, 2, second);
    }
    return text;
}

} // namespace

std::string FileErrorText(FileOperation operation, const std::string& path, const std::string& reason) {
    std::string text = LoadString(FileErrorStringId(operation));
    if (text.empty()) {
        text = "Cannot access the file \"%1\": %2.";
    }
    return FillTemplate(text, path, reason);
}

int ShowMessage(UserMessages& messages, const std::string& text, const std::optional<std::string>& caption,
                uint32_t flags) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption ? *caption : LoadString(StringId::AppTitle);
    request.flags = flags | kMbSystemModal;
    request.language = UiLanguage();
    return messages.Show(request);
}

int ShowMessageId(UserMessages& messages, StringId stringId, const std::optional<std::string>& caption,
                  uint32_t flags) {
    return ShowMessage(messages, LoadString(stringId), caption, flags);
}

int RecordingUserMessages::Show(const MessageBoxRequest& request) {
    m_boxes.push_back(request);
    return m_answer;
}

void RecordingUserMessages::FileError(FileOperation operation, const std::string& path,
                                      const std::string& reason) {
    m_fileFailures.push_back({operation, path, reason});
}

void RecordingUserMessages::Clear() {
    m_boxes.clear();
    m_fileFailures.clear();
}

int StderrUserMessages::Show(const MessageBoxRequest& request) {
    std::cerr << request.caption << ": " << request.text << std::endl;
    return kIdOk;
}

void StderrUserMessages::FileError(FileOperation operation, const std::string& path,
                                   const std::string& reason) {
    std::cerr << FileErrorText(operation, path, reason) << std::endl;
}
