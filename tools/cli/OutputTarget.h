#pragma once

#include <string>

// What `-o` names for render and export: a file, a folder (export), or "-" for standard output.

// "-" sends the file to standard output (a file or folder of that name is "./-").
bool IsStandardOutput(const std::string& output);

// Whether the folder a file is to be written in is missing (or is no folder): `message` then says so,
// naming the folder ("the folder out does not exist" for "out/x.png" and for "out/"). False when the folder
// is there; writing may still fail for other reasons, which the writers report.
bool FolderMissing(const std::string& file, std::string& message);
