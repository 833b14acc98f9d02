#ifndef QV_I18N_QT_TRANSLATIONS_H
#define QV_I18N_QT_TRANSLATIONS_H

#include <memory>

class QTranslator;

// Qt's own texts (the standard buttons of message boxes, the file, print and
// print preview dialogs) in the interface language, from the translations
// that come with Qt. Installed in the application while this object holds them.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Qt's texts for the LANGID; English, or a language whose Qt translation
    // is missing, leaves Qt's own English texts. A change of language sends
    // QEvent::LanguageChange to the application, which passes it to every widget.
    void Apply(unsigned langId);

private:
    std::unique_ptr<QTranslator> m_translator;
    unsigned m_langId = 0;
};

#endif
