#include "tests/i18n/i18n_fixture.h"

#include "i18n/id_key_table.h"

#include <QFile>
#include <set>

namespace {

// Every section and key the program looks up: the menus (their top-level keys,
// the Image Size item and each command that a menu shows and translates), and
// the dialogs, the Options sheet and the editor's Find and Replace dialogs with
// the controls that carry text.
std::set<std::string> ProgramLookups() {
    std::set<std::string> keys;
    for (const char* top : {"FILE", "EDIT", "VIEW", "BUILD", "SAMPLES", "WINDOW", "HELP", "BUILD_IMAGE_SIZE"})
        keys.insert(std::string("MENU.") + top);
    for (const IdKeyPair& pair : IdKeyTable) {
        const bool command = pair.id >= 32764 && pair.id < 65280;
        // Not on a menu, or on one that is never translated: the crash test, the
        // Samples placeholder and the status bar's line pane.
        const bool offMenu = pair.id == 32831 || pair.id == 34000 || pair.id == 59446;
        if (command && !offMenu)
            keys.insert(std::string("MENU.") + pair.key);
    }
    for (const char* key : {"OK",
                            "CANCEL",
                            "ABOUTBOX.CAPTION",
                            "SIZE_DIALOG.CAPTION",
                            "OPTIONS_DLG.CAPTION",
                            "OPTIONS_LANGUAGE.CAPTION",
                            "OPTIONS_LANGUAGE.LANGUAGE_LABEL",
                            "OPTIONS_CODEC.CAPTION",
                            "OPTIONS_CODEC.COMPRESSOR",
                            "OPTIONS_CODEC.COMPRESSOR_QUALITY",
                            "OPTIONS_CODEC.KEY_FRAME_CHECKBOX",
                            "OPTIONS_CODEC.FRAMES",
                            "OPTIONS_CODEC.DATA_RATE_CHECKBOX",
                            "OPTIONS_CODEC.KBPS",
                            "OPTIONS_CODEC.CODEC_CONFIGURE",
                            "OPTIONS_CODEC.CODEC_ABOUT",
                            "SCINTILLA_FINDDLGORD.CAPTION",
                            "SCINTILLA_FINDDLGORD.OK",
                            "SCINTILLA_REPLACEDLGORD.CAPTION",
                            "SCINTILLA_REPLACEDLGORD.OK",
                            "FIND_WHAT",
                            "REPLACE_WITH",
                            "MATCH_WHOLE_WORD",
                            "MATCH_CASE",
                            "REGULAR_EXPRESSION",
                            "DIRECTION",
                            "SEARCH_UP",
                            "SEARCH_DOWN",
                            "REPLACE",
                            "REPLACE_ALL"})
        keys.insert(key);
    return keys;
}

std::set<std::string> KeysOfFile(const char* name) {
    QFile file(QStringLiteral(QV_RES_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    std::set<std::string> keys;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (auto entry = ParseLanguageLine(std::string_view(line.constData(), std::size_t(line.size()))))
            keys.insert(entry->key);
    }
    return keys;
}

} // namespace

TEST(LanguageFilesTest, EveryKeyTheProgramLooksUpHasATextInEachLanguage) {
    const std::set<std::string> wanted = ProgramLookups();
    for (const char* name : {"lang_ru.txt", "lang_de.txt"}) {
        SCOPED_TRACE(name);
        std::set<std::string> keys = KeysOfFile(name);
        for (const std::string& key : wanted)
            EXPECT_TRUE(keys.count(key)) << "missing " << key;
        keys.erase("Language");
        keys.erase("Language.Eng");
        for (const std::string& key : keys)
            EXPECT_TRUE(wanted.count(key)) << "never looked up: " << key;
    }
}

TEST_F(TranslatorTest, ShippedFilesGiveTheirNamesAndTexts) {
    CopyShippedLanguageFiles();
    CTranslatorImpl& t = Translator();
    EXPECT_EQ(t.GetLanguageNames(), (std::vector<std::u16string>{u"English", u"Русский", u"Deutsch"}));
    t.SetLanguage(1);
    EXPECT_EQ(std::u16string(t.Translate("MENU", "FILE", nullptr, nullptr)), u"&Файл");
    t.SetLanguage(2);
    EXPECT_EQ(std::u16string(t.Translate("OPTIONS_DLG", "CANCEL", nullptr, nullptr)), u"Abbrechen");
}
