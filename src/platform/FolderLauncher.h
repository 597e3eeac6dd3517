#pragma once

#include <string>

// What came of asking the desktop to show a folder. `error` is the system's error number when the folder
// cannot be reached or the launcher could not be started (0 when there is none to tell).
struct FolderLaunch {
    enum class Outcome {
        Started,  // the desktop was asked
        NoOpener, // there is no program to ask (xdg-open is not installed)
        Failed,   // see `error`
    };
    Outcome outcome = Outcome::Started;
    int error = 0;

    bool Ok() const { return outcome == Outcome::Started; }
};

// Asks the desktop to show a folder in its file manager ("Open folder" of the export dialog). An interface,
// so tests and headless tools can stand in for the desktop without starting anything.
class FolderLauncher {
public:
    virtual ~FolderLauncher() = default;

    // Shows the folder; says why not when the request could not be handed to the desktop.
    virtual FolderLaunch ShowFolder(const std::string& folder) = 0;
};

// Hands the folder to xdg-open, the freedesktop.org way to open a path with the user's preferred program.
// xdg-open runs in the background (some desktops keep it alive as long as the file manager), so the caller
// never waits for the file manager; the folder travels as an argument, never through a shell's parser.
class XdgOpenLauncher : public FolderLauncher {
public:
    // NoOpener when xdg-open is not installed; Failed when the folder is not an existing folder or the
    // process could not be started.
    FolderLaunch ShowFolder(const std::string& folder) override;
};
