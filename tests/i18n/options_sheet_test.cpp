/*
 * Drives the options sheet through the translator. The fixture writes short Russian and German
 * files, and most tests run the sheet modally with an answer that inspects and changes it, then
 * check what closing it left in g_nLangID, g_nOptionsTab and the translator. Choosing a language
 * retranslates the open sheet at once, while the stored id changes only on OK. The last tests
 * check the layout and, for each shipped language, that every text fits, saving a picture of each
 * tab.
 */
#include "tests/i18n/i18n_fixture.h"

#include "app/language_page.h"
#include "app/options_sheet.h"
#include "platform/modal/prompts.h"
#include "video/options/video_codec_options_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Only the texts the tests look at; German lacks the page captions and the label, so those stay
// English when German is chosen.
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
    }

    // Runs the sheet; the answer sees it after its initialisation, as the user would.
    int Run(std::function<int(COptionsDialog&)> answer) {
        ScriptedDialogs dialogs;
        // The cast throws std::bad_cast if the dialog answered is not an options sheet.
        dialogs.AnswerDialog([&](QDialog& d) { return answer(dynamic_cast<COptionsDialog&>(d)); });
        COptionsDialog sheet(nullptr);
        // Tests close the sheet by returning Accepted or Rejected from the answer.
        return RunModal(sheet);
    }

    static void Choose(COptionsDialog& sheet, int index) {
        // Changed through the combo box itself, so the page reacts as it does to the user's
        // choice.
        sheet.LanguagePage()->ComboBox()->setCurrentIndex(index);
    }
};

QString labelText(COptionsDialog& sheet) {
    return sheet.LanguagePage()->Label()->text();
}

QString tabText(COptionsDialog& sheet, int index) {
    return sheet.Tabs()->tabText(index);
}

} // namespace

TEST_F(OptionsSheetTest, ChoosingALanguageTranslatesTheSheetAtOnceAndOkCarriesItToTheMenus) {
    Run([&](COptionsDialog& sheet) {
        QComboBox* combo = sheet.LanguagePage()->ComboBox();
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(1), "Русский");
        EXPECT_EQ(combo->currentIndex(), 0);
        QStringList buttons;
        for (QAbstractButton* button : sheet.findChild<QDialogButtonBox*>()->buttons())
            buttons << button->text();
        EXPECT_EQ(buttons, (QStringList{"OK", "Cancel"})) << "no Apply, no Help";
        EXPECT_EQ(sheet.windowTitle(), "Options");

        // Index 1 is Russian, as the list holds English, Russian and German in that order.
        Choose(sheet, 1);
        EXPECT_EQ(sheet.windowTitle(), "Параметры");
        EXPECT_EQ(sheet.OkButton()->text(), "ОК");
        EXPECT_EQ(sheet.CancelButton()->text(), "Отмена");
        EXPECT_EQ(tabText(sheet, 0), "Язык");
        EXPECT_EQ(tabText(sheet, 1), "Сжатие видео");
        EXPECT_EQ(labelText(sheet), "Язык интерфейса");
        return int(QDialog::Accepted);
    });
    // 1049 is the id the translator stores for Russian, 1033 the one for English.
    EXPECT_EQ(g_nLangID, 1049u);
}

TEST_F(OptionsSheetTest, BackToTheStartingLanguageBeforeOkKeepsEnglish) {
    Run([&](COptionsDialog& sheet) {
        Choose(sheet, 1);
        Choose(sheet, 0);
        EXPECT_EQ(sheet.windowTitle(), "Options");
        EXPECT_EQ(tabText(sheet, 0), "Select &Language");
        EXPECT_EQ(labelText(sheet), "Language");
        EXPECT_EQ(sheet.CancelButton()->text(), "Cancel");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(g_nLangID, 1033u);
}

TEST_F(OptionsSheetTest, CancelTakesTheLanguageBack) {
    // Russian is saved before the translator exists, so the sheet opens in Russian.
    g_nLangID = 1049;
    Run([&](COptionsDialog& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Параметры") << "the sheet opens in the current language";
        Choose(sheet, 2);
        EXPECT_EQ(sheet.windowTitle(), "Optionen");
        EXPECT_EQ(labelText(sheet), "Language") << "a text German lacks is the English one";
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(g_nLangID, 1049u);
    // Cancel puts back the translator's own language too, not only the stored id.
    EXPECT_EQ(g_pTranslator->GetLanguage(), 1);
}

TEST_F(OptionsSheetTest, TheSheetReopensOnThePageLastClosed) {
    Run([](COptionsDialog& sheet) {
        sheet.Tabs()->setCurrentIndex(1);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(g_nOptionsTab, 1) << "also after Cancel";

    delete g_pTranslator; // a saved Russian, as at the next start
    g_pTranslator = nullptr;
    g_nLangID = 1049;
    Run([&](COptionsDialog& sheet) {
        // The tab closed last in the first run, 1, is where the second run opens.
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
        EXPECT_EQ(tabText(sheet, 0), "Язык");
        EXPECT_EQ(labelText(sheet), "Язык интерфейса") << "a page not shown yet is translated too";
        sheet.Tabs()->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(g_nOptionsTab, 0);
}

TEST_F(OptionsSheetTest, ConfirmingWithoutTheLanguagePageChangesNoLanguage) {
    // The sheet opens on the codec page and is confirmed at once.
    g_nOptionsTab = 1;
    Run([](COptionsDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(g_nLangID, 1033u);
}

TEST_F(OptionsSheetTest, TheSheetHoldsItsLargestPageAndTheLanguageListStaysUnderItsLabel) {
    Run([&](COptionsDialog& sheet) {
        sheet.show();
        QCoreApplication::processEvents();
        CVideoCodecOptionsPage* codecPage = sheet.CodecPage();
        EXPECT_FALSE(codecPage->IsInitialised()) << "sized for, but not yet filled";
        const QSize room = sheet.LanguagePage()->size();
        EXPECT_GE(room.width(), codecPage->minimumSizeHint().width());
        EXPECT_GE(room.height(), codecPage->minimumSizeHint().height());

        // The language page keeps its label at the top and the list right under it.
        QWidget* label = sheet.LanguagePage()->Label();
        QWidget* combo = sheet.LanguagePage()->ComboBox();
        const int spacing = sheet.LanguagePage()->layout()->spacing();
        EXPECT_LE(label->y(), sheet.LanguagePage()->layout()->contentsMargins().top());
        // QRect::bottom is one row above top + height, so a gap of exactly spacing gives spacing +
        // 1. A label at y 10 that is 20 high ends at 29, and with spacing 6 the list at 36 gives
        // 7.
        EXPECT_LE(combo->y() - label->geometry().bottom(), spacing + 1);
        // The list ends in the upper half of the page: for a page 300 high its bottom must be at
        // most 150.
        EXPECT_LT(combo->geometry().bottom(), room.height() / 2 + 1);
        sheet.hide();
        return int(QDialog::Rejected);
    });
}

TEST_F(OptionsSheetTest, EnterInTheLanguageListConfirmsTheDialog) {
    // Shown for real, not through Run, so the key press reaches a focused widget in a visible
    // sheet.
    COptionsDialog sheet(nullptr);
    sheet.show();
    QCoreApplication::processEvents();
    QComboBox* combo = sheet.LanguagePage()->ComboBox();
    combo->setFocus();
    combo->setCurrentIndex(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &enter);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(OptionsSheetTest, EachLanguageShowsEveryTextOfBothPagesWhole) {
    // The fixture's short files give way to the shipped ones, whose full texts are what must fit.
    for (const char* name : {"lang_ru.txt", "lang_de.txt"})
        QFile::remove(dir.filePath(QLatin1String(name)));
    CopyShippedLanguageFiles();
    const char* const names[] = {"en", "ru", "de"};
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(names[language]);
        Translator().SetLanguage(language);
        g_nOptionsTab = 1; // the codec page filled, as the user sees it
        COptionsDialog sheet(nullptr);
        sheet.show();
        QCoreApplication::processEvents();
        // The index into this list follows names: English, Russian, German.
        EXPECT_EQ(sheet.CodecPage()->findChild<QLabel*>()->text(),
                  (QStringList{"&Compressor:", "Ко&мпрессор:", "&Kompressor:"}[language]));
        for (QWidget* page :
             {static_cast<QWidget*>(sheet.LanguagePage()), static_cast<QWidget*>(sheet.CodecPage())}) {
            EXPECT_GE(page->width(), page->minimumSizeHint().width());
            EXPECT_GE(page->height(), page->minimumSizeHint().height());
        }
        // Every text fits its widget: nothing is cut off in any language.
        for (QLabel* label : sheet.CodecPage()->findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
        for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>()) {
            // Hidden buttons are skipped; only what is on screen has to fit.
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
            }
        }
        for (int tab = 0; tab < 2; ++tab) {
            sheet.Tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            // Saved beside the build output, one picture per language and tab: options_ru_1.png is
            // the Russian codec tab.
            const QString folder = QStringLiteral(QV_OUTPUT_DIR "/../test-artefacts");
            QDir().mkpath(folder);
            EXPECT_TRUE(sheet.grab().save(
                folder + QStringLiteral("/options_%1_%2.png").arg(names[language]).arg(tab)));
        }
        // Closes this sheet before the next language builds a new one.
        sheet.reject();
    }
}
