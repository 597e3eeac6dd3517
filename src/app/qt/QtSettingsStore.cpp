#include "app/qt/QtSettingsStore.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

QSettings AppSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::kOrganisation,
                     settings::kApplication);
}

QString Key(const std::string& section, const std::string& name) {
    return QString::fromStdString(section + "/" + name);
}

} // namespace

std::optional<std::string> QtSettingsStore::GetString(const std::string& section,
                                                      const std::string& name) const {
    QSettings store = AppSettings();
    const QVariant value = store.value(Key(section, name));
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

std::optional<int32_t> QtSettingsStore::GetInt(const std::string& section, const std::string& name) const {
    QSettings store = AppSettings();
    const QVariant value = store.value(Key(section, name));
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!value.isValid() || !ok) {
        return std::nullopt;
    }
    return number;
}

bool QtSettingsStore::SetString(const std::string& section, const std::string& name,
                                const std::string& value) {
    QSettings store = AppSettings();
    store.setValue(Key(section, name), QString::fromStdString(value));
    store.sync();
    return store.status() == QSettings::NoError;
}

bool QtSettingsStore::SetInt(const std::string& section, const std::string& name, int32_t value) {
    QSettings store = AppSettings();
    store.setValue(Key(section, name), value);
    store.sync();
    return store.status() == QSettings::NoError;
}

bool QtSettingsStore::DeleteSection(const std::string& section) {
    QSettings store = AppSettings();
    store.remove(QString::fromStdString(section));
    store.sync();
    return store.status() == QSettings::NoError;
}

std::optional<std::string> QtSettingsStore::ReadLanguageValue() const {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::kLanguageOrganisation,
                    settings::kLanguageApplication);
    const QVariant value = store.value(settings::kLanguageValue);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}
