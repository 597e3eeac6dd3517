#pragma once

#include "loader/FileLoader.h"

#include <string>

// Why a file did not load, as every command prints it after the file's name: the application's own message
// in the user-interface language, then the loader's reason in parentheses ("Incorrect file! (not a file of
// this format: wrong tag or magic number)", "Waveform data is error! (damaged or truncated data)"). Where the
// application has no message of its own the reason stands alone, with the system's reason for a file that
// could not be read ("the file cannot be opened or read (No such file or directory)").
std::string LoadErrorText(const LoadFailure& failure, const std::string& systemReason);

// Loads the file as the application does, keeping its message boxes and the file layer's reports back:
// false with LoadErrorText in `error` (and what failed in `failure` when given).
bool LoadQuietly(LoadedWaveform& loaded, const std::string& path, bool asReplay, std::string& error,
                 LoadFailure* failure = nullptr);
