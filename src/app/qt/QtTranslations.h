#pragma once

#include <cstdint>
#include <memory>

class QTranslator;

// Qt's own texts (the standard buttons of message boxes, the file and folder dialogs) in the user-interface
// language. In Chinese mode Qt's catalogue for Simplified Chinese ("qtbase_zh_CN", from Debian's
// qt6-translations-l10n) is installed into the application while this object lives; English needs none.
// A missing catalogue leaves Qt's texts in English.
class QtTranslations {
public:
    explicit QtTranslations(uint16_t uiLanguage);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Whether a catalogue is installed.
    bool Installed() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
};
