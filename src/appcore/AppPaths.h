#pragma once

#include "appcore/Environment.h"

#include <string>

// Folder helpers of the application: joining, creating and finding the CSV export folder. "/" separates the
// components of a path.

// `folder` + "/" (unless it already ends with one) + `name`; the empty text when `folder` is empty or is not
// an existing directory.
std::string JoinPath(const std::string& folder, const std::string& name);

// Creates every missing directory along `path`: for each "/" in turn, the path up to it is created unless it
// already is a directory (the leading "/" of an absolute path is the root and is skipped; a path without a
// trailing "/" counts as if it had one). False for an empty path, a path without any "/", or the first level
// that cannot be created (including one that exists as a file); true otherwise.
bool CreateDirectories(const std::string& path);

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment, else from user-dirs.dirs in
// $XDG_CONFIG_HOME (default $HOME/.config), else $HOME/Documents. A documents folder that does not exist
// falls back to $HOME, as the XDG user directories do. Empty when HOME is not set either.
std::string DocumentsFolder(const EnvironmentLookup& env);

// The folder CSV exports go to by default: "Scopeline/CSV" in the documents folder; empty when the documents
// folder does not exist.
std::string CsvFolder(const EnvironmentLookup& env);

// Whether `path` names an existing directory.
bool IsDirectory(const std::string& path);
