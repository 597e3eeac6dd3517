/*
 * Runs shell commands for tests and finds the built command-line tools. RunCommand reads standard
 * output through popen and sends standard error to a file in a temporary folder, read back once
 * the command ends. Quote wraps each argument so the shell keeps it as one word. CliPath and
 * WavegenPath choose between an environment override and paths fixed at build time, and RunCli
 * joins them.
 */
#include "support/ToolRunner.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool IsExecutable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace

RunResult RunCommand(const std::string& command) {
    RunResult result;
    const TempDir dir;
    const std::string errPath = dir.File("stderr.txt");
    // popen gives only standard output, so standard error is redirected into a file of its own.
    std::FILE* pipe = ::popen((command + " 2>" + Quote(errPath)).c_str(), "r");
    // When popen fails, the result keeps status -1 and empty texts.
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A command ended by a signal gives -1 rather than an exit code.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A single quote cannot appear inside single quotes: close them, add an escaped quote, reopen.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ToolsDir() {
    const char* dir = std::getenv("SCOPELINE_TOOLS_DIR");
    return dir == nullptr || *dir == '\0' ? std::string(SCOPELINE_BUILT_TOOLS_DIR) : std::string(dir);
}

bool ToolsAreBuilt() {
    return IsExecutable(CliPath()) && IsExecutable(WavegenPath());
}

std::string CliPath() {
    const std::string dir = ToolsDir();
    // An override folder without an executable CLI falls back to the path the build gave.
    if (!dir.empty() && IsExecutable(dir + "/scopeline-cli")) {
        return dir + "/scopeline-cli";
    }
    return SCOPELINE_CLI_PATH;
}

std::string WavegenPath() {
    if (IsExecutable(SCOPELINE_WAVEGEN_PATH)) {
        return SCOPELINE_WAVEGEN_PATH;
    }
    // When the built path is not executable, the tool is looked for next to the CLI's folder.
    return ToolsDir() + "/../wavegen/scopeline-wavegen";
}

RunResult RunCli(const std::string& arguments) {
    return RunCommand(Quote(CliPath()) + " " + arguments);
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        // Every comma splits, quotes included; a line ending in a comma gives no empty last cell,
        // since getline stops at the end.
        while (std::getline(fields, cell, ',')) {
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}
