#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

// Where the application's per-user settings live. On Windows these were registry keys; here they are the same
// names under an organisation and application, so the desktop shell can map them onto its settings file.
namespace settings {

// The application's own settings: organisation and application of the per-user key.
inline constexpr const char* kOrganisation = "Local AppWizard-Generated Applications";
inline constexpr const char* kApplication = "Scopeline";

// The section cleared at every start, and the values the program writes into it.
inline constexpr const char* kWorkspaceSection = "Workspace";
inline constexpr const char* kCsvSavePath = "SL_CSV_SAV_PATH";     // string: the last export folder
inline constexpr const char* kApplicationLook = "ApplicationLook"; // int: the visual style

// Kept between runs (not in the cleared section): the folder the Open dialog last took a file from.
inline constexpr const char* kRecentSection = "Recent";
inline constexpr const char* kOpenFolder = "OpenFolder"; // string

// The user-interface language, kept by another program under its own key and only read here.
inline constexpr const char* kLanguageOrganisation = "QRT";
inline constexpr const char* kLanguageApplication = "GB";
inline constexpr const char* kLanguageValue = "LANG";

} // namespace settings

// Per-user settings: named string and integer values grouped in sections. A section name may hold "/" to
// name a subsection ("Workspace/Toolbars"); deleting a section deletes its subsections too. Failures are
// results: a value that is missing or of the other type reads as nothing.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<std::string> GetString(const std::string& section,
                                                 const std::string& name) const = 0;
    virtual std::optional<int32_t> GetInt(const std::string& section, const std::string& name) const = 0;
    virtual bool SetString(const std::string& section, const std::string& name, const std::string& value) = 0;
    virtual bool SetInt(const std::string& section, const std::string& name, int32_t value) = 0;

    // Removes the section with all its values and subsections. Deleting a missing section succeeds.
    virtual bool DeleteSection(const std::string& section) = 0;

    // The string value "LANG" of the language key (settings::kLanguage*), read only; nothing when the key or
    // the value is missing or unreadable.
    virtual std::optional<std::string> ReadLanguageValue() const = 0;
};

// Keeps everything in memory: the headless tools' store and the tests' fake.
class InMemorySettingsStore : public SettingsStore {
public:
    std::optional<std::string> GetString(const std::string& section, const std::string& name) const override;
    std::optional<int32_t> GetInt(const std::string& section, const std::string& name) const override;
    bool SetString(const std::string& section, const std::string& name, const std::string& value) override;
    bool SetInt(const std::string& section, const std::string& name, int32_t value) override;
    bool DeleteSection(const std::string& section) override;
    std::optional<std::string> ReadLanguageValue() const override;

    // Sets or removes (std::nullopt) the language value that ReadLanguageValue reports.
    void SetLanguageValue(std::optional<std::string> value);

    // Whether the section (not counting its subsections) holds any value.
    bool HasSection(const std::string& section) const { return m_sections.count(section) != 0; }

private:
    using Value = std::variant<std::string, int32_t>;

    std::map<std::string, std::map<std::string, Value>> m_sections;
    std::optional<std::string> m_language;
};
