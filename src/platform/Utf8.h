#pragma once

#include <cstddef>
#include <string>

// UTF-8, the encoding of every text the program shows, stores and draws.

// Decodes one character at `pos` and advances `pos` past it. A malformed sequence (a stray continuation
// byte, a cut-short, overlong or surrogate sequence, a value beyond U+10FFFF) gives U+FFFD and advances one
// byte, so the bytes after it are decoded again. At or past the end it gives U+FFFD and moves `pos` past
// the end.
char32_t DecodeUtf8(const std::string& text, size_t& pos);

// Appends the character in UTF-8; a surrogate or a value beyond U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
