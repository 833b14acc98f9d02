/*
 * Checks the shipped language files in the build's output folder against every key the program
 * looks up. ProgramLookups gathers the wanted keys from the menu layout, the command table and a
 * fixed list of dialog keys. KeysOfFile parses each file line by line with ParseLanguageLine and
 * skips the lines it rejects. The test then checks both directions: every wanted key has an entry
 * in each file, and, apart from the two Language header keys, every entry in a file is a wanted
 * key.
 */
#include "app/commands.h"
#include "i18n/language_file.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Every section and key the program looks up: the menus (their popups, the recent-file placeholder
// and each command of the table that has a key), and the dialogs, the Options dialog and the
// editor's Find and Replace dialogs with the controls that carry text.
std::set<std::string> ProgramLookups() {
    // The recent-file placeholder is neither a popup nor a command, so its key is added by hand.
    std::set<std::string> keys{"MENU.FILE_RECENT"};
    for (const MenuItem& item : MenuLayout())
        if (item.kind == MenuItem::Popup)
            keys.insert(std::string("MENU.") + item.key);
    // Commands without a key have no translated text and are skipped.
    for (const Command& command : Commands())
        if (command.key)
            keys.insert(std::string("MENU.") + command.key);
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
    QFile file(QStringLiteral(QV_OUTPUT_DIR "/") + QLatin1String(name));
    // A file that fails to open is reported as a failure but returns an empty set, so each wanted
    // key is then also reported missing.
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
        // These header keys describe the language file itself, so they are removed before checking
        // for entries the program never looks up.
        keys.erase("Language");
        keys.erase("Language.Eng");
        for (const std::string& key : keys)
            EXPECT_TRUE(wanted.count(key)) << "never looked up: " << key;
    }
}
