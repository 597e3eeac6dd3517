/*
 * Installs Qt's Simplified Chinese catalogue for this object's lifetime when the interface
 * language is Chinese; any other language installs nothing.
 */
#include "app/qt/QtTranslations.h"

#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations(uint16_t uiLanguage) {
    if (uiLanguage != kLangChineseSimplified) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // The translator is kept only if both loading and installing succeed; otherwise the unique_ptr
    // deletes it when the constructor ends, and Installed() reports false.
    if (translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        m_translator = std::move(translator);
    }
}

// A translator removes itself from the application when it goes.
QtTranslations::~QtTranslations() = default;
