/*
 * Interprets the target of -o: "-" means standard output, and for a file the folder part of its
 * path is checked with stat so a missing folder or a non-folder gets a readable message before
 * writing.
 */
#include "OutputTarget.h"

#include "PathText.h"

#include <sys/stat.h>

#include <cerrno>

bool IsStandardOutput(const std::string& output) {
    return output == "-";
}

bool FolderMissing(const std::string& file, std::string& message) {
    // Only '/' separates folders. "out/" gives the folder "out", and "/x" gives "/".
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
    // A failed stat leaves its reason in errno. Any reason other than ENOENT or ENOTDIR returns
    // false and is left to the writer to report.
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
