#pragma once

#include <string>

// Creates a new file for writing beside `path`, named after it with a random suffix ("<path>.<number>.tmp"),
// so that a file can be written whole and then renamed over its place. The file gets the permissions of any
// newly created file (0666 less the process's umask), which the kernel applies at creation: reading the umask
// would mean changing it, a race with every other thread that creates files. Returns the descriptor
// (closed on exec) and the name, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath);
