/*
 * Runs the CLI's info command with JSON and codes output and parses what it prints, giving nothing
 * and a message when that fails.
 */
#include "support/CliInfo.h"

#include "support/ToolRunner.h"

std::optional<nlohmann::json> CliInfo(const std::string& path, const std::string& flags, std::string& error) {
    const RunResult run = RunCommand(Quote(CliPath()) + " info --json --codes " + flags + " " + Quote(path));
    if (run.status != 0) {
        error = "exit status " + std::to_string(run.status) + ": " + run.err;
        return std::nullopt;
    }
    // This parse throws nothing: text that is no JSON gives a discarded value, checked next.
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    if (json.is_discarded()) {
        error = "no JSON: " + run.out;
        return std::nullopt;
    }
    return json;
}
