#pragma once

#include <functional>
#include <optional>
#include <string>

// Where the Open dialog starts: the folder it last took a file from (kept between runs), else the folder of
// the file on screen, else the current folder. A folder that no longer exists is passed over. The dialog
// keeps its own folder, apart from the export dialog's, which the file dialogs would otherwise share.
std::string OpenDialogFolder(const std::optional<std::string>& remembered, const std::string& loadedFile,
                             const std::string& currentFolder,
                             const std::function<bool(const std::string&)>& isFolder);

// The folder part of a file path ("/" for a file in the root, empty for a bare name).
std::string FolderOfFile(const std::string& path);
