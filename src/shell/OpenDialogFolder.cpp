#include "shell/OpenDialogFolder.h"

std::string FolderOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OpenDialogFolder(const std::optional<std::string>& remembered, const std::string& loadedFile,
                             const std::string& currentFolder,
                             const std::function<bool(const std::string&)>& isFolder) {
    if (remembered && !remembered->empty() && isFolder(*remembered)) {
        return *remembered;
    }
    const std::string loadedFolder = FolderOfFile(loadedFile);
    if (!loadedFolder.empty() && isFolder(loadedFolder)) {
        return loadedFolder;
    }
    return currentFolder;
}
