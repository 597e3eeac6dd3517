#pragma once

#include <iosfwd>
#include <string>

// What `-o` names for render and export: a file, a folder (export), or "-" for standard output.

// "-" sends the file to standard output (a file or folder of that name is "./-").
bool IsStandardOutput(const std::string& output);

// Whether the folder a file is to be written in is missing (or is no folder): `message` then says so,
// naming the folder ("the folder out does not exist" for "out/x.png" and for "out/"). False when the folder
// is there; writing may still fail for other reasons, which the writers report.
bool FolderMissing(const std::string& file, std::string& message);

// A private folder under $TMPDIR (or /tmp) where what goes to standard output is written first, by the same
// writers as any file: standard output then receives a whole file or nothing. Removed with everything in it
// when the object goes.
class StagingFolder {
public:
    StagingFolder();
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // False with the reason when the folder could not be made.
    bool Ready(std::string& error) const;
    // The path of a file named `name` in the folder.
    std::string File(const std::string& name) const;

private:
    std::string m_path; // empty when it could not be made
    std::string m_error;
};

// Copies the file's bytes to the stream and flushes it; false with the reason when the file cannot be read
// or the stream takes no more.
bool CopyFileTo(const std::string& path, std::ostream& out, std::string& error);
