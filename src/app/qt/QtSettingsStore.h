#pragma once

#include "appcore/SettingsStore.h"

// The settings store on QSettings: the application's values under organisation "Local AppWizard-Generated
// Applications", application "Scopeline"; the language under "QRT"/"GB" (read only). On Linux these are
// INI files under ~/.config.
class QtSettingsStore : public SettingsStore {
public:
    std::optional<std::string> GetString(const std::string& section, const std::string& name) const override;
    std::optional<int32_t> GetInt(const std::string& section, const std::string& name) const override;
    bool SetString(const std::string& section, const std::string& name, const std::string& value) override;
    bool SetInt(const std::string& section, const std::string& name, int32_t value) override;
    bool DeleteSection(const std::string& section) override;
    std::optional<std::string> ReadLanguageValue() const override;
};
