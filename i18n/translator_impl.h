#ifndef QV_I18N_TRANSLATOR_IMPL_H
#define QV_I18N_TRANSLATOR_IMPL_H

#include "i18n/language_file.h"
#include "i18n/qt_translations.h"
#include "i18n/translator.h"

#include <map>
#include <string>
#include <vector>

// The one translator of the process: the languages found beside the program,
// the texts of the loaded one, and the English texts it replaced.
class CTranslatorImpl : public CTranslator {
public:
    using hash_string = LanguageHashString;

    CTranslatorImpl();

    const char16_t* Translate(const char* section, const char* key, const char16_t* defaultText,
                              const char16_t* originalText) override;
    void SetString(const char* key, const char16_t* text) override;
    const std::vector<std::u16string>& GetLanguageNames() override;
    void SetLanguage(int index) override;
    int GetLanguage() override { return m_nCurrentIndex; }

    const char16_t* Lookup(const char* section, const char* key, const char16_t* defaultText,
                           const char16_t* originalText, bool englishMode);

    bool LoadLanguageFile();
    bool ParseLanguageFile(std::FILE* file, LanguageRecord& names);
    void FindLanguages();

    const std::vector<LanguageRecord>& Languages() const { return m_languages; }
    // How many language files were read; tests count the loads with it.
    int FilesRead() const { return m_nFilesRead; }

    LanguageStringMap LanguageStrings;
    LanguageStringMap EnglishOriginals;

private:
    int m_nLoadedLangId = 0;
    std::vector<LanguageRecord> m_languages;
    const LanguageRecord* m_pCurrent = nullptr;
    std::vector<std::u16string> m_names;
    int m_nCurrentIndex = 0;
    int m_nFilesRead = 0;
    // Follows every change of the language, so that Qt's dialogs speak it too.
    QtTranslations m_qtTranslations;
};

#endif
