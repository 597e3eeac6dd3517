#pragma once

#include <string>
#include <vector>

// What a command did: its exit status (-1 when it did not exit normally) and what it printed.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command, capturing its standard output and standard error.
RunResult RunCommand(const std::string& command);

// The text in single quotes, for a shell command line.
std::string Quote(const std::string& text);

// The folder of scopeline-cli: the SCOPELINE_TOOLS_DIR environment variable, or where the build put it.
std::string ToolsDir();

// Whether the built command-line tools can be run (a test that needs them fails without them).
bool ToolsAreBuilt();

// The built command-line tools. SCOPELINE_TOOLS_DIR takes precedence for scopeline-cli; the path compiled
// in at build time takes precedence for scopeline-wavegen, with the folder next to the CLI's as fallback.
std::string CliPath();
std::string WavegenPath();

// Runs scopeline-cli with the arguments (already quoted where they need it).
RunResult RunCli(const std::string& arguments);

// The rows of a CSV text the tools printed, each split at its commas.
std::vector<std::vector<std::string>> CsvRows(const std::string& text);
