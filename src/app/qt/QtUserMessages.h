#pragma once

#include "platform/UserMessages.h"

class QWidget;

// Message boxes on QMessageBox, application-modal, over the given parent window.
class QtUserMessages : public UserMessages {
public:
    void SetParent(QWidget* parent) { m_parent = parent; }
    int Show(const MessageBoxRequest& request) override;
    void FileError(FileOperation operation, const std::string& path, const std::string& reason) override;

private:
    QWidget* m_parent = nullptr; // not owned
};
