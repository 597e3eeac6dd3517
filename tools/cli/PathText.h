#pragma once

#include <string>

// How scopeline-cli prints a path, in every message and every output, plain or JSON: as it is when it holds
// only printable UTF-8 and does not begin with a double quote; otherwise in double quotes, with a backslash
// before each double quote and backslash, "\n", "\r" and "\t" for those controls, and "\xHH" for every other
// byte of a control character (C0, DEL, C1) or of a malformed UTF-8 sequence. A name with a newline thus
// stays on one line, and a printed text that begins with a double quote is always an escaped one, so a script
// can find the file's bytes again. The empty path prints as "".
std::string PrintablePath(const std::string& path);
