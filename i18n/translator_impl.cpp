/*
 * Implements the translator. FindLanguages lists the table's language files that are present in
 * the program folder. SetLanguage selects one by index, loads its file into LanguageStrings, and
 * updates g_nLangID and Qt's translations. Lookup answers keys from the store. Index 0 is English
 * and index n is the nth language found. Each non-English answer also records, under its key, the
 * English text the caller passed, if any, in EnglishOriginals, which English-mode lookups read.
 */
#include "i18n/translator_impl.h"


#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <utility>

namespace {

struct LanguageFileRow {
    const char16_t* fileName;
    int langId;
    const char16_t* nativeName;
};

const LanguageFileRow LanguageFileTable[] = {
    {u"lang_ru.txt", kLangIdRussian, u"Русский"},
    {u"lang_de.txt", kLangIdGerman, u"Deutsch"},
};

QString languagePath(const std::u16string& fileName) {
    // Sets the global folder itself when start-up has not.
    if (g_strProgramFolder.isEmpty())
        g_strProgramFolder = QStringLiteral(".");
    return g_strProgramFolder + u'/' + QString::fromStdU16String(fileName);
}

} // namespace

CTranslator* g_pTranslator = nullptr;

namespace {
CTranslator* g_pBeingMade = nullptr;
}

CTranslator* GetTranslator() {
    g_pTranslator = new CTranslatorImpl;
    return g_pTranslator;
}

CTranslator* TheTranslator() {
    if (g_pTranslator)
        return g_pTranslator;
    // The finished translator comes first, then the one under construction, and only then a new
    // one.
    return g_pBeingMade ? g_pBeingMade : GetTranslator();
}

bool IsEnglishUI() {
    return g_nLangID == 0 || g_nLangID == unsigned(kLangIdEnglish);
}

CTranslatorImpl::CTranslatorImpl() {
    // Windows that retranslate on the language change this sends ask for this translator.
    CTranslator* outer = std::exchange(g_pBeingMade, this);
    FindLanguages();
    SetLanguage(m_nCurrentIndex);
    g_pBeingMade = outer;
}

void CTranslatorImpl::FindLanguages() {
    m_languages.clear();
    m_pCurrent = nullptr;
    for (const LanguageFileRow& row : LanguageFileTable) {
        if (!QFileInfo::exists(languagePath(row.fileName)))
            continue;
        m_languages.push_back({row.fileName, std::u16string(), row.nativeName, row.langId});
        // Indices start at 1, the size after push_back: if only lang_de.txt exists, German is
        // index 1.
        if (unsigned(row.langId) == g_nLangID)
            m_nCurrentIndex = int(m_languages.size());
    }
}

void CTranslatorImpl::SetLanguage(int index) {
    m_pCurrent = nullptr;
    // Any index outside 1 to the count, 0 included, selects English.
    if (index >= 1 && index <= int(m_languages.size()))
        m_pCurrent = &m_languages[std::size_t(index) - 1];
    if (!m_pCurrent) {
        m_nCurrentIndex = index;
        g_nLangID = kLangIdEnglish;
    } else if (m_pCurrent->langId == m_nLoadedLangId || LoadLanguageFile()) {
        m_nCurrentIndex = index;
        g_nLangID = unsigned(m_pCurrent->langId);
    }
    // Apply returns at once when the LANGID is unchanged.
    m_qtTranslations.Apply(g_nLangID);
}

bool CTranslatorImpl::LoadLanguageFile() {
    const QByteArray path = QFile::encodeName(languagePath(m_pCurrent->fileName));
    std::FILE* file = std::fopen(path.constData(), "r");
    if (!file)
        return false;
    ++m_nFilesRead;
    LanguageRecord scratch{m_pCurrent->fileName, {}, {}, 0};
    // A file that fails half-way must not leave its lines under the language
    // that stays selected: the previous texts are kept then. With nothing
    // loaded before, the lines read are all there is and are used.
    LanguageStringMap previous;
    // Parsing starts from an empty store, and previous holds the old texts in case they must come
    // back.
    previous.swap(LanguageStrings);
    const bool ok = ParseLanguageFile(file, scratch);
    std::fclose(file);
    if (ok) {
        m_nLoadedLangId = m_pCurrent->langId;
        g_nLangID = unsigned(m_pCurrent->langId);
    } else if (m_nLoadedLangId != 0) {
        LanguageStrings.swap(previous);
    }
    return ok;
}

bool CTranslatorImpl::ParseLanguageFile(std::FILE* file, LanguageRecord& names) {
    return ParseLanguageStream(file, LanguageStrings, names);
}

const std::vector<std::u16string>& CTranslatorImpl::GetLanguageNames() {
    m_names.clear();
    // The names follow the indices SetLanguage takes: English at 0, then m_languages in order.
    m_names.push_back(u"English");
    for (const LanguageRecord& record : m_languages)
        m_names.push_back(record.nativeName.empty() ? record.englishName : record.nativeName);
    return m_names;
}

void CTranslatorImpl::SetString(const char* key, const char16_t* text) {
    // A null text is stored as an empty string.
    LanguageStrings.insert_or_assign(hash_string(key), std::u16string(text ? text : u""));
}

const char16_t* CTranslatorImpl::Translate(const char* section, const char* key, const char16_t* defaultText,
                                           const char16_t* originalText) {
    return Lookup(section, key, defaultText, originalText, IsEnglishUI());
}

const char16_t* CTranslatorImpl::Lookup(const char* section, const char* key, const char16_t* defaultText,
                                        const char16_t* originalText, bool englishMode) {
    LanguageStringMap& store = englishMode ? EnglishOriginals : LanguageStrings;
    if (!key)
        key = "CAPTION";
    auto it = store.end();
    if (section) {
        // Example: section "Main" and key "Open" try "Main.Open" first, then "Open".
        const std::string qualified = std::string(section) + '.' + key;
        it = store.find(hash_string(qualified.c_str()));
    }
    if (it == store.end())
        it = store.find(hash_string(key));
    if (it == store.end())
        return defaultText;
    if (!englishMode && originalText)
        EnglishOriginals.try_emplace(it->first, originalText);
    return it->second.c_str();
}
