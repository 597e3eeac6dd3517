#pragma once

#include <string>

// The extension of a path: the text after the last "." of its file-name component (after the last "/"),
// as typed. Empty when the name has no "." or ends in one.
std::string FindExtension(const std::string& path);

// The file-name component of a path: the text after the last "/", or the whole path when there is none.
std::string FileNameOf(const std::string& path);

// The path a new file takes when `path` (and every lower number) already exists: "_N" before the extension of
// the file-name component ("a/WAV_1.csv", 2 → "a/WAV_1_2.csv"), or at its end when the name has no
// extension. Number 1 is the path itself.
std::string NumberedPath(const std::string& path, int number);
