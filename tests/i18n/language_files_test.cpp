/*
 * Copies the shipped Russian and German files into the test folder and checks the listed names and
 * one translated text from each.
 */
#include "tests/i18n/i18n_fixture.h"

TEST_F(TranslatorTest, ShippedFilesGiveTheirNamesAndTexts) {
    CopyShippedLanguageFiles();
    CTranslatorImpl& t = Translator();
    EXPECT_EQ(t.GetLanguageNames(), (std::vector<std::u16string>{u"English", u"Русский", u"Deutsch"}));
    t.SetLanguage(1);
    EXPECT_EQ(std::u16string(t.Translate("MENU", "FILE", nullptr, nullptr)), u"&Файл");
    t.SetLanguage(2);
    EXPECT_EQ(std::u16string(t.Translate("OPTIONS_DLG", "CANCEL", nullptr, nullptr)), u"Abbrechen");
}
