/*
 * Finds the user's documents folder by the XDG user-directory rules and builds paths in it.
 * DocumentsFolder tries the XDG_DOCUMENTS_DIR variable, then the user-dirs.dirs file, then
 * $HOME/Documents, expanding "$HOME" forms through ExpandUserDir. If the result is not a
 * directory, it falls back to $HOME. CsvFolder appends the export subfolder only when the
 * documents folder exists, and CreateDirectories makes each missing level with mkdir.
 */
#include "appcore/AppPaths.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace {

// Expands a value of user-dirs.dirs: "$HOME/..." or an absolute path, as the XDG format allows.
std::string ExpandUserDir(const std::string& value, const std::string& home) {
    if (value == "$HOME") {
        return home;
    }
    // With home "/home/u", "$HOME/Docs" becomes "/home/u" + "/Docs"; substr(5) keeps the slash.
    // Without a home the result is empty, as it is for relative paths and for any other variable.
    if (value.compare(0, 6, "$HOME/") == 0) {
        return home.empty() ? std::string() : home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') {
        return value;
    }
    return {};
}

// The XDG_DOCUMENTS_DIR line of a user-dirs.dirs file; empty when the file or the line is missing.
std::string ReadUserDirsFile(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Spaces and tabs before the key are skipped for both the comment check and the key match.
        // The first matching line wins, even if its value expands to nothing.
        if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return ExpandUserDir(value, home);
    }
    return {};
}

std::string WithoutTrailingSlash(std::string path) {
    // The size check keeps a lone "/" as the root instead of emptying it.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || !IsDirectory(folder)) {
        return {};
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool CreateDirectories(const std::string& path) {
    if (path.empty() || path.find('/') == std::string::npos) {
        return false;
    }
    const std::string full = path.back() == '/' ? path : path + "/";
    // The leading "/" of an absolute path is the root, which always exists.
    size_t pos = full[0] == '/' ? full.find('/', 1) : full.find('/');
    while (pos != std::string::npos) {
        const std::string level = full.substr(0, pos + 1);
        if (!IsDirectory(level)) {
            // EEXIST on a directory means it appeared between the check and mkdir, so this counts
            // as success. Any other failure, or EEXIST on a file, stops the walk.
            if (::mkdir(level.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(level))) {
                return false;
            }
        }
        pos = full.find('/', pos + 1);
    }
    return true;
}

std::string DocumentsFolder(const EnvironmentLookup& env) {
    const std::string home = env("HOME").value_or("");
    std::string documents;
    if (const auto fromEnv = env("XDG_DOCUMENTS_DIR"); fromEnv && !fromEnv->empty()) {
        documents = ExpandUserDir(*fromEnv, home);
    }
    if (documents.empty()) {
        std::string config = env("XDG_CONFIG_HOME").value_or("");
        if (config.empty() && !home.empty()) {
            config = home + "/.config";
        }
        if (!config.empty()) {
            documents = ReadUserDirsFile(config + "/user-dirs.dirs", home);
        }
    }
    if (documents.empty() && !home.empty()) {
        documents = home + "/Documents";
    }
    documents = WithoutTrailingSlash(documents);
    // An empty value also fails IsDirectory, so every failed lookup ends at $HOME without trailing
    // slashes. This is empty when HOME is unset.
    if (!IsDirectory(documents)) {
        documents = WithoutTrailingSlash(home);
    }
    return documents;
}

std::string CsvFolder(const EnvironmentLookup& env) {
    return JoinPath(DocumentsFolder(env), "Scopeline/CSV");
}
