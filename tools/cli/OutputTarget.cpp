#include "OutputTarget.h"

#include "PathText.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

bool IsStandardOutput(const std::string& output) {
    return output == "-";
}

bool FolderMissing(const std::string& file, std::string& message) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) {
        return false; // the current folder
    }
    const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return false;
        }
        message = PrintablePath(folder) + " is not a folder";
        return true;
    }
    if (errno == ENOENT) {
        message = "the folder " + PrintablePath(folder) + " does not exist";
        return true;
    }
    if (errno == ENOTDIR) {
        message = PrintablePath(folder) + " is not a folder";
        return true;
    }
    return false;
}

StagingFolder::StagingFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/scopeline-cli.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        m_error = "cannot make a temporary folder in " +
                  PrintablePath(pattern.substr(0, pattern.rfind('/'))) + ": " + std::strerror(errno);
        return;
    }
    m_path = name.data();
}

StagingFolder::~StagingFolder() {
    if (m_path.empty()) {
        return;
    }
    if (DIR* dir = ::opendir(m_path.c_str())) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            ::unlink(File(name).c_str());
        }
    }
    ::rmdir(m_path.c_str());
}

bool StagingFolder::Ready(std::string& error) const {
    if (m_path.empty()) {
        error = m_error;
        return false;
    }
    return true;
}

std::string StagingFolder::File(const std::string& name) const {
    return m_path + "/" + name;
}

bool CopyFileTo(const std::string& path, std::ostream& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + PrintablePath(path) + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> block(size_t{1} << 16);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        out.write(block.data(), in.gcount());
    }
    if (in.bad()) {
        error = "cannot read " + PrintablePath(path);
        return false;
    }
    out.flush();
    if (!out) {
        error = "standard output takes no more";
        return false;
    }
    return true;
}
