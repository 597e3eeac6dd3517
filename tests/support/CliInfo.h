#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// What `scopeline-cli info --json --codes <flags> <path>` prints, parsed. Nothing when the tool fails or
// prints no JSON; `error` then says why.
std::optional<nlohmann::json> CliInfo(const std::string& path, const std::string& flags, std::string& error);
