/*
 * InMemorySettingsStore keeps a map from section name to a name-value map, where each value is a
 * string or a 32-bit integer; the language value sits apart in its own optional. Reads look up the
 * section, then the name, and return nothing when either is missing or the value has the other
 * type. Writes create what is missing and overwrite a value of either type.
 */
#include "appcore/SettingsStore.h"

#include <utility>

std::optional<std::string> InMemorySettingsStore::GetString(const std::string& section,
                                                            const std::string& name) const {
    const auto s = m_sections.find(section);
    if (s == m_sections.end()) {
        return std::nullopt;
    }
    const auto v = s->second.find(name);
    // A value stored with SetInt reads as nothing here; it is never turned into text.
    if (v == s->second.end() || !std::holds_alternative<std::string>(v->second)) {
        return std::nullopt;
    }
    return std::get<std::string>(v->second);
}

std::optional<int32_t> InMemorySettingsStore::GetInt(const std::string& section,
                                                     const std::string& name) const {
    const auto s = m_sections.find(section);
    if (s == m_sections.end()) {
        return std::nullopt;
    }
    const auto v = s->second.find(name);
    if (v == s->second.end() || !std::holds_alternative<int32_t>(v->second)) {
        return std::nullopt;
    }
    return std::get<int32_t>(v->second);
}

bool InMemorySettingsStore::SetString(const std::string& section, const std::string& name,
                                      const std::string& value) {
    // operator[] creates the section and the name on first write; a later SetInt under the same
    // name replaces this string.
    m_sections[section][name] = value;
    return true;
}

bool InMemorySettingsStore::SetInt(const std::string& section, const std::string& name, int32_t value) {
    m_sections[section][name] = value;
    return true;
}

bool InMemorySettingsStore::DeleteSection(const std::string& section) {
    const std::string prefix = section + "/";
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        // Deleting "Workspace" also removes "Workspace/Toolbars" but not "Workspaces", because the
        // prefix includes the slash.
        if (it->first == section || it->first.compare(0, prefix.size(), prefix) == 0) {
            it = m_sections.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

// Out of line on purpose: inlined into callers, GCC 12 warns (falsely) that the optional string may be used
// uninitialised.
std::optional<std::string> InMemorySettingsStore::ReadLanguageValue() const {
    return m_language;
}

void InMemorySettingsStore::SetLanguageValue(std::optional<std::string> value) {
    m_language = std::move(value);
}
