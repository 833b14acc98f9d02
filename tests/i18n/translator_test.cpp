/*
 * Tests the process-wide translator: its creation on first use, how it finds the language files in
 * the program folder and honours the saved id, when SetLanguage reads a file, how Translate looks
 * a text up, and that Qt's own dialog texts follow the language. kRussian and kGerman are short
 * files the tests write. text turns a null result into <null> so that it can be compared.
 */
#include "tests/i18n/i18n_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char kRussian[] = "Language.Eng=Russian\nLanguage=Русский\nOK=Да\nMENU.FILE=&Файл\n";
const char kGerman[] = "Language.Eng=German\nLanguage=Deutsch\nOK=Gut\nSIZE_DIALOG.OK=Übernehmen\n";

std::u16string text(const char16_t* t) {
    return t ? std::u16string(t) : u"<null>";
}

} // namespace

TEST_F(TranslatorTest, GetTranslator_CreatesOneTranslatorOnFirstUse) {
    EXPECT_EQ(g_pTranslator, nullptr);
    CTranslator* t = GetTranslator();
    EXPECT_EQ(g_pTranslator, t);
    EXPECT_EQ(g_nLangID, 1033u) << "after construction English is stored as 1033";
}

TEST_F(TranslatorTest, FindLanguages_ListsTheFilesBesideTheProgramInTableOrder) {
    struct Case {
        bool russian, german;
        unsigned savedId;
        std::vector<std::u16string> names;
        int index;
        unsigned langId;
    };
    // In the second case only German exists and its saved id 1031 is found, so it is index 1 and
    // read at once. In the last case the saved German is missing, so English, index 0, is chosen
    // and 1033 stored.
    const Case cases[] = {
        {false, false, 1049, {u"English"}, 0, 1033},
        {false, true, 1031, {u"English", u"Deutsch"}, 1, 1031},
        {true, true, 1031, {u"English", u"Русский", u"Deutsch"}, 2, 1031},
        {true, false, 1031, {u"English", u"Русский"}, 0, 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedId);
        // The folder is emptied each pass so no file from the previous case is found.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (c.russian)
            WriteLanguageFile("lang_ru.txt", kRussian);
        if (c.german)
            WriteLanguageFile("lang_de.txt", kGerman);
        g_nLangID = c.savedId;
        CTranslatorImpl& t = Translator();
        EXPECT_EQ(t.GetLanguageNames(), c.names);
        EXPECT_EQ(t.GetLanguage(), c.index);
        EXPECT_EQ(g_nLangID, c.langId);
        EXPECT_EQ(t.FilesRead(), c.langId == 1033 ? 0 : 1) << "the saved language is loaded at once";
        // TearDown deletes the translator so the next case builds one, but it also resets the
        // program folder, which is set back here.
        TearDown();
        g_strProgramFolder = dir.path();
    }
}

TEST_F(TranslatorTest, SetLanguage_ReadsAFileOnlyWhenTheLanguageChanges) {
    WriteLanguageFile("lang_ru.txt", kRussian);
    WriteLanguageFile("lang_de.txt", kGerman);
    CTranslatorImpl& t = Translator();
    for (int index : {1, 0, 1})
        t.SetLanguage(index);
    EXPECT_EQ(t.FilesRead(), 1) << "English, Russian, English, Russian reads the Russian file once";
    EXPECT_EQ(g_nLangID, 1049u);
    t.SetLanguage(2);
    t.SetLanguage(1);
    EXPECT_EQ(t.FilesRead(), 3) << "only one language is held at a time";

    // An index past the list is kept as given, yet the stored id and the UI are English.
    t.SetLanguage(5);
    EXPECT_EQ(t.GetLanguage(), 5);
    EXPECT_EQ(g_nLangID, 1033u);
    EXPECT_TRUE(IsEnglishUI());
}

TEST_F(TranslatorTest, SetLanguage_KeepsTheLanguageAndItsTextsWhenAFileFails) {
    WriteLanguageFile("lang_ru.txt", kRussian);
    QDir(dir.path()).mkdir("lang_de.txt"); // present, but every read fails
    CTranslatorImpl& t = Translator();
    t.SetLanguage(1);
    t.SetLanguage(2);
    EXPECT_EQ(t.GetLanguage(), 1);
    EXPECT_EQ(g_nLangID, 1049u);
    EXPECT_EQ(text(t.Translate("MENU", "FILE", nullptr, nullptr)), u"&Файл")
        << "the Russian texts stay while Russian stays selected";
}

TEST_F(TranslatorTest, Lookup_TriesSectionAndKeyThenTheKeyAlone) {
    WriteLanguageFile("lang_de.txt", kGerman);
    CTranslatorImpl& t = Translator();
    t.SetLanguage(1);
    // SIZE_DIALOG.OK is found by section and key; ABOUTBOX.OK is not, so the key OK alone gives
    // Gut.
    EXPECT_EQ(text(t.Translate("SIZE_DIALOG", "OK", u"OK", u"OK")), u"Übernehmen");
    EXPECT_EQ(text(t.Translate("ABOUTBOX", "OK", u"OK", u"OK")), u"Gut");
    EXPECT_EQ(text(t.Translate("ABOUTBOX", "ok", u"dflt", nullptr)), u"dflt") << "keys are case-sensitive";
    EXPECT_EQ(text(t.Translate("ABOUTBOX", "CANCEL", nullptr, nullptr)), u"<null>");

    t.SetLanguage(0);
    EXPECT_EQ(text(t.Translate("ABOUTBOX", "OK", nullptr, nullptr)), u"OK")
        << "English gives back the original remembered under the key that matched";
    EXPECT_EQ(text(t.Translate("SIZE_DIALOG", "OK", nullptr, nullptr)), u"OK");
    // With no key, the given default comes back unchanged.
    EXPECT_EQ(text(t.Translate("X", nullptr, u"untouched", nullptr)), u"untouched");
}

TEST_F(TranslatorTest, SetLanguage_PutsQtsOwnDialogTextsIntoTheLanguageAndTakesThemOutWithTheTranslator) {
    WriteLanguageFile("lang_ru.txt", kRussian);
    WriteLanguageFile("lang_de.txt", kGerman);
    const auto cancelText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    const auto openText = [] { return QCoreApplication::translate("QFileDialog", "&Open"); };
    const struct {
        int index;
        const char* cancel;
        const char* open;
    } cases[] = {{1, "Отмена", "&Открыть"}, {2, "Abbrechen", "&Öffnen"}, {0, "Cancel", "&Open"}};
    CTranslatorImpl& t = Translator();
    for (const auto& c : cases) {
        t.SetLanguage(c.index);
        EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.index;
        EXPECT_EQ(openText(), QString::fromUtf8(c.open)) << c.index;
    }

    t.SetLanguage(1);
    // TearDown run early deletes the translator mid-test; the fixture runs it again at the end,
    // when the pointer is already null.
    TearDown();
    EXPECT_EQ(cancelText(), "Cancel") << "no translator, no translated Qt texts";
}
