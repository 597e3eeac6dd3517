#pragma once

#include "platform/StringIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Message-box flags, with the platform's numeric values so callers and stored behaviour keep their meaning.
enum : uint32_t {
    kMbOk = 0x0000,
    kMbOkCancel = 0x0001,
    kMbYesNo = 0x0004,
    kMbIconError = 0x0010,
    kMbIconQuestion = 0x0020,
    kMbIconExclamation = 0x0030, // also the warning icon
    kMbIconInformation = 0x0040,
    kMbSystemModal = 0x1000,
};

// Buttons a message box can return.
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// One message box as the system shows it: text, caption, flags and the language of its buttons.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    uint32_t flags = 0;
    uint16_t language = 0;
};

// What the file layer tried to do when it failed.
enum class FileOperation { Open, Read, Write, Length, Close };

// Where user-facing failures go: a message box in the application, a recorder in tests, standard error in
// the command-line tools. The core never shows anything itself.
class UserMessages {
public:
    virtual ~UserMessages() = default;

    // Shows a message box and returns the button pressed.
    virtual int Show(const MessageBoxRequest& request) = 0;

    // Reports a failure of the file layer: which file, what was attempted and the system's reason.
    virtual void FileError(FileOperation operation, const std::string& path, const std::string& reason) = 0;
};

// The text of a file-layer failure in the user-interface language, naming the file and the reason.
std::string FileErrorText(FileOperation operation, const std::string& path, const std::string& reason);

// Shows a text captioned with the given caption or, without one, the application title (StringId::AppTitle).
// The box is always system-modal and uses the user-interface language for its buttons.
int ShowMessage(UserMessages& messages, const std::string& text, const std::optional<std::string>& caption,
                uint32_t flags);

// As ShowMessage, with the text taken from the string table.
int ShowMessageId(UserMessages& messages, StringId stringId, const std::optional<std::string>& caption,
                  uint32_t flags);

// Keeps every message for tests to inspect; answers every box with a fixed button.
class RecordingUserMessages : public UserMessages {
public:
    struct FileFailure {
        FileOperation operation;
        std::string path;
        std::string reason;
    };

    explicit RecordingUserMessages(int answer = kIdOk) : m_answer(answer) {}

    int Show(const MessageBoxRequest& request) override;
    void FileError(FileOperation operation, const std::string& path, const std::string& reason) override;

    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }
    const std::vector<FileFailure>& FileFailures() const { return m_fileFailures; }
    bool Empty() const { return m_boxes.empty() && m_fileFailures.empty(); }
    void Clear();

private:
    int m_answer;
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<FileFailure> m_fileFailures;
};

// Writes every message to standard error, for the command-line tools; answers boxes with OK.
class StderrUserMessages : public UserMessages {
public:
    int Show(const MessageBoxRequest& request) override;
    void FileError(FileOperation operation, const std::string& path, const std::string& reason) override;
};
