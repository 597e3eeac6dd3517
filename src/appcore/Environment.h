#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

// Reads an environment variable by name; nothing when it is not set. Start-up code takes one of these instead
// of calling getenv, so tests can give it a made-up environment.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
EnvironmentLookup ProcessEnvironment();

// A fixed environment, for tests and tools.
EnvironmentLookup FixedEnvironment(std::map<std::string, std::string> variables);
