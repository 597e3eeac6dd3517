#pragma once

#include <string>

// How scopeline-cli prints a text that comes from a file or from the user (a path, a model name, an option
// value), in every message and every output, plain or JSON: as it is when it holds only printable UTF-8 and
// does not begin with a double quote; otherwise in double quotes, with a backslash before each double quote
// and backslash, "\n", "\r" and "\t" for those controls, and "\xHH" for every other byte of a control
// character (C0, DEL, C1) or of a malformed UTF-8 sequence. A name with a newline thus stays on one line, no
// escape sequence reaches the terminal, and a printed text that begins with a double quote is always an
// escaped one, so a script can find the bytes again. The empty text prints as "".
std::string PrintableText(const std::string& text);

// A path follows the same rule.
inline std::string PrintablePath(const std::string& path) {
    return PrintableText(path);
}

// The text always in double quotes, escaped as above, for messages that quote what the user typed: "0" is
// not a frame number, "a\nb" is not one either.
std::string QuotedText(const std::string& text);
