#include "i18n/qt_translations.h"

#include "i18n/translator.h"

#include <QCoreApplication>
#include <QEvent>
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
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Removing or installing a translation tells every window that the language
    // changed; when neither happens the windows are told all the same.
    bool told = m_translator != nullptr;
    m_translator.reset();
    if (const char* code = QtLanguageCode(langId)) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_") + QLatin1String(code),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
            told = true;
        }
    }
    if (!told) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &change);
    }
}
