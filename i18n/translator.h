#ifndef QV_I18N_TRANSLATOR_H
#define QV_I18N_TRANSLATOR_H


#include <QString>
#include <vector>

// Shows the user interface in the chosen language. Sections and keys are
// narrow texts; texts are UTF-16 and returned texts stay owned by the
// translator until its key store changes.
class CTranslator {
public:
    virtual ~CTranslator() = default;

    virtual const char16_t* Translate(const char* section, const char* key, const char16_t* defaultText,
                                      const char16_t* originalText) = 0;
    virtual void SetString(const char* key, const char16_t* text) = 0;
    virtual const std::vector<std::u16string>& GetLanguageNames() = 0;
    // Every widget then gets a QEvent::LanguageChange.
    virtual void SetLanguage(int index) = 0;
    virtual int GetLanguage() = 0;
};

// Null until the first user calls GetTranslator; the application deletes it.
extern CTranslator* g_pTranslator;
CTranslator* GetTranslator();
// The translator, made on first use; while it is being made (its first choice
// of language already tells the windows), the one being made.
CTranslator* TheTranslator();

// The UI language: 0 or 1033 for English, else the chosen language's LANGID.
extern unsigned g_nLangID;
bool IsEnglishUI();

// The program's folder, where the language files lie; "." until start-up sets it.
extern QString g_strProgramFolder;

constexpr int kLangIdEnglish = 1033;
constexpr int kLangIdRussian = 1049;
constexpr int kLangIdGerman = 1031;

// Qt's strings and the translator's texts.
inline const char16_t* Utf16Of(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}
inline QString QStringOf(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

#endif
