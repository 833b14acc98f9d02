#include "tests/i18n/i18n_fixture.h"

#include "app/language_page.h"
#include "app/options_sheet.h"
#include "platform/framework/dialog_script.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

namespace {

const char kRussian[] = "OPTIONS_DLG.CAPTION=Параметры\nOK=ОК\nCANCEL=Отмена\n"
                        "OPTIONS_LANGUAGE.CAPTION=Язык\nOPTIONS_LANGUAGE.LANGUAGE_LABEL=Язык интерфейса\n"
                        "OPTIONS_CODEC.CAPTION=Сжатие видео\n";
const char kGerman[] = "OPTIONS_DLG.CAPTION=Optionen\nOK=OK\nCANCEL=Abbrechen\n";

class OptionsSheetTest : public TranslatorTest {
protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        WriteLanguageFile("lang_ru.txt", kRussian);
        WriteLanguageFile("lang_de.txt", kGerman);
        g_translateMenus = [this] { ++menuTranslations; };
    }

    // Runs the sheet; the answer sees it after its initialisation, as the user would.
    int Run(std::function<int(COptionsPropertySheet&)> answer) {
        ScriptedDialogs dialogs;
        dialogs.AnswerDialog([&](CDialog& d) { return answer(dynamic_cast<COptionsPropertySheet&>(d)); });
        COptionsPropertySheet sheet(nullptr);
        return sheet.DoModal();
    }

    static void Choose(COptionsPropertySheet& sheet, int index) {
        sheet.LanguagePage()->ComboBox()->setCurrentIndex(index);
    }

    int menuTranslations = 0;
};

QString labelText(COptionsPropertySheet& sheet) {
    return sheet.LanguagePage()->GetDlgItemText(CLanguagePage::IDC_LANGUAGE_LABEL);
}

} // namespace

TEST_F(OptionsSheetTest, ChoosingALanguageTranslatesTheSheetAtOnceAndOkCarriesItToTheMenus) {
    Run([&](COptionsPropertySheet& sheet) {
        QComboBox* combo = sheet.LanguagePage()->ComboBox();
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(1), "Русский");
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_FALSE(sheet.GetDlgItem(CPropertySheet::ID_APPLY_NOW)->isVisibleTo(&sheet));
        EXPECT_EQ(sheet.windowTitle(), "Options");

        Choose(sheet, 1);
        EXPECT_EQ(sheet.windowTitle(), "Параметры");
        EXPECT_EQ(sheet.GetDlgItemText(IDCANCEL), "Отмена");
        EXPECT_EQ(sheet.GetTabText(0), "Язык");
        EXPECT_EQ(sheet.GetTabText(1), "Сжатие видео");
        EXPECT_EQ(labelText(sheet), "Язык интерфейса");
        EXPECT_EQ(menuTranslations, 0) << "the menus wait for OK";
        return IDOK;
    });
    EXPECT_EQ(g_nLangID, 1049u);
    EXPECT_EQ(menuTranslations, 1);
}

TEST_F(OptionsSheetTest, BackToTheStartingLanguageBeforeOkLeavesTheMenus) {
    Run([&](COptionsPropertySheet& sheet) {
        Choose(sheet, 1);
        Choose(sheet, 0);
        EXPECT_EQ(sheet.windowTitle(), "Options");
        EXPECT_EQ(sheet.GetTabText(0), "Select &Language");
        EXPECT_EQ(labelText(sheet), "Language");
        return IDOK;
    });
    EXPECT_EQ(menuTranslations, 0);
    EXPECT_EQ(g_nLangID, 1033u);
}

TEST_F(OptionsSheetTest, CancelTakesTheLanguageBack) {
    g_nLangID = 1049;
    Run([&](COptionsPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Параметры") << "the sheet opens in the current language";
        Choose(sheet, 2);
        EXPECT_EQ(sheet.windowTitle(), "Optionen");
        return IDCANCEL;
    });
    EXPECT_EQ(g_nLangID, 1049u);
    EXPECT_EQ(g_pTranslator->GetLanguage(), 1);
    EXPECT_EQ(menuTranslations, 0);
}

TEST_F(OptionsSheetTest, TheSheetReopensOnThePageLastClosed) {
    Run([](COptionsPropertySheet& sheet) {
        sheet.SetActivePage(1);
        return IDCANCEL;
    });
    EXPECT_EQ(g_nOptionsTab, 1) << "also after Cancel";

    delete g_pTranslator; // a saved Russian, as at the next start
    g_pTranslator = nullptr;
    g_nLangID = 1049;
    Run([&](COptionsPropertySheet& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(sheet.LanguagePage()->IsCreated());
        EXPECT_EQ(sheet.GetTabText(0), "Язык") << "the tabs are translated before their pages exist";
        sheet.SetActivePage(0);
        EXPECT_EQ(labelText(sheet), "Язык интерфейса") << "the page translates itself when first shown";
        return IDOK;
    });
    EXPECT_EQ(g_nOptionsTab, 0);
    EXPECT_EQ(menuTranslations, 0);
}

TEST_F(OptionsSheetTest, ConfirmingWithoutTheLanguagePageChangesNoLanguage) {
    g_nOptionsTab = 1;
    Run([](COptionsPropertySheet&) { return IDOK; });
    EXPECT_EQ(g_nLangID, 1033u);
    EXPECT_EQ(menuTranslations, 0);
}

TEST_F(OptionsSheetTest, TheSheetHoldsItsLargestPageAndTheLanguageListStaysUnderItsLabel) {
    Run([&](COptionsPropertySheet& sheet) {
        sheet.show();
        QCoreApplication::processEvents();
        CPropertyPage* codecPage = sheet.GetPage(1);
        EXPECT_FALSE(codecPage->IsCreated()) << "sized for, but not yet initialised";
        const QSize room = sheet.LanguagePage()->size();
        EXPECT_GE(room.width(), codecPage->minimumSizeHint().width());
        EXPECT_GE(room.height(), codecPage->minimumSizeHint().height());

        // The language page keeps its label at the top and the list right under it.
        QWidget* label = sheet.LanguagePage()->GetDlgItem(CLanguagePage::IDC_LANGUAGE_LABEL);
        QWidget* combo = sheet.LanguagePage()->ComboBox();
        const int spacing = sheet.LanguagePage()->layout()->spacing();
        EXPECT_LE(label->y(), sheet.LanguagePage()->layout()->contentsMargins().top());
        EXPECT_LE(combo->y() - label->geometry().bottom(), spacing + 1);
        EXPECT_LT(combo->geometry().bottom(), room.height() / 2 + 1);
        sheet.hide();
        return IDCANCEL;
    });
}
