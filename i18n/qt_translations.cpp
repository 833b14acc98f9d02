#include "i18n/qt_translations.h"

#include "i18n/translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const char* QtLanguageCode(unsigned langId) {
    switch (langId) {
    case kLangIdRussian:
        return "ru";
    case kLangIdGerman:
        return "de";
    default:
        return nullptr;
    }
}

} // namespace

QtTranslations::QtTranslations() = default;

// The translator takes itself out of the application when deleted.
QtTranslations::~QtTranslations() = default;

void QtTranslations::Apply(unsigned langId) {
    if (langId == m_langId)
        return;
    m_langId = langId;
    m_translator.reset();
    const char* code = QtLanguageCode(langId);
    if (!code || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}
