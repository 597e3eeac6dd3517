/*
 * Supplies the two EnvironmentLookup sources. One calls getenv on every lookup, so later changes
 * to the environment are seen; the other answers from a map owned by the lambda.
 */
#include "appcore/Environment.h"

#include <cstdlib>
#include <utility>

EnvironmentLookup ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // A variable set to the empty text yields an empty string, not nothing.
        if (!value) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

EnvironmentLookup FixedEnvironment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}
