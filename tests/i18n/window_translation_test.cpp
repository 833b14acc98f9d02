/*
 * Checks that retranslating a widget tree replaces each tagged text from the chosen language file,
 * taking a section-qualified key first and the bare key second, and that a missing key or language
 * 0 gives back the English text. TaggedDialog builds one dialog whose texts are tagged through
 * TagText, and leaves some widgets untagged. Each test writes language files through the fixture,
 * selects a language by index on Translator(), then calls RetranslateTexts on the dialog. The last
 * test checks that SetLanguage sends LanguageChange to widgets whether or not they are shown, and
 * sends nothing when the language does not change.
 */
#include "tests/i18n/i18n_fixture.h"

#include "i18n/text_tags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// A dialog tagged as the program's dialogs are: caption, labels and buttons by
// key; edits, lists and the quality value left untagged.
class TaggedDialog : public QDialog {
public:
    // Each text is set in English before it is tagged, so the English text is what retranslation
    // falls back to. The tab page has its own section, OPTIONS_CODEC, and its tab text comes from
    // the page's caption.
    TaggedDialog() {
        setWindowTitle("Custom Size");
        TagText(this, "SIZE_DIALOG", "CAPTION");
        edit = new QLineEdit("640", this);
        label = tagged(new QLabel("&Compressor:", this), "COMPRESSOR");
        value = new QLabel("0", this);
        check = tagged(new QCheckBox("&Key Frame Every", this), "KEY_FRAME_CHECKBOX");
        combo = new QComboBox(this);
        combo->addItem("Uncompressed");
        // No language file holds this key, so the label must keep its English text in every
        // language.
        unknown = tagged(new QLabel("no key", this), "NO_SUCH_KEY");
        ok = tagged(new QPushButton("OK", this), "OK");
        cancel = tagged(new QPushButton("Cancel", this), "CANCEL");
        group = tagged(new QGroupBox("Direction", this), "DIRECTION");
        // The radio button sits inside the group box, so translation must reach below the dialog's
        // direct children.
        nested = tagged(new QRadioButton("&Up", group), "SEARCH_UP");
        tabs = new QTabWidget(this);
        // The page is created without a parent; addTab makes the tab widget its parent, so the
        // dialog still deletes it.
        page = new QWidget;
        page->setWindowTitle("Video Compression");
        TagText(page, "OPTIONS_CODEC", "CAPTION");
        tabs->addTab(page, page->windowTitle());
    }
    // Tags the widget under the SIZE_DIALOG section and hands it back, so a widget is created and
    // tagged in one statement.
    template <class T> T* tagged(T* widget, const char* key) {
        TagText(widget, "SIZE_DIALOG", key);
        return widget;
    }
    QLineEdit* edit;
    QLabel *label, *value, *unknown;
    QCheckBox* check;
    QComboBox* combo;
    QPushButton *ok, *cancel;
    QGroupBox* group;
    QRadioButton* nested;
    QTabWidget* tabs;
    QWidget* page;
};

// One key=value per line, and a dotted key names its section. CANCEL has both a bare and a
// SIZE_DIALOG entry to show which wins. QUALITY_VALUE, EDIT1 and COMPRESSOR_COMBOBOX have texts,
// but no widget carries those keys, so value, edit and combo must stay English.
const char kGermanDialog[] = "SIZE_DIALOG.CAPTION=Eigene Größe\n"
                             "OK=Gut\nCANCEL=Abbrechen\nSIZE_DIALOG.CANCEL=Lieber nicht\n"
                             "COMPRESSOR=&Kompressor:\nKEY_FRAME_CHECKBOX=&Schlüsselbild alle\n"
                             "QUALITY_VALUE=X\nEDIT1=x\nCOMPRESSOR_COMBOBOX=x\nDIRECTION=Richtung\n"
                             "SEARCH_UP=&Hoch\nOPTIONS_CODEC.CAPTION=Videokompression\n";

} // namespace

// Trace of the lookup: CANCEL finds SIZE_DIALOG.CANCEL first and gives "Lieber nicht". OK finds no
// SIZE_DIALOG.OK and falls back to the bare OK, giving "Gut".
TEST_F(TranslatorTest, RetranslateTexts_TranslatesTaggedTextsBySectionThenBareKey) {
    WriteLanguageFile("lang_de.txt", kGermanDialog);
    Translator().SetLanguage(1);
    TaggedDialog dialog;
    RetranslateTexts(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Eigene Größe");
    EXPECT_EQ(dialog.label->text(), "&Kompressor:");
    EXPECT_EQ(dialog.check->text(), "&Schlüsselbild alle");
    EXPECT_EQ(dialog.ok->text(), "Gut") << "a bare entry serves every section";
    EXPECT_EQ(dialog.cancel->text(), "Lieber nicht") << "the section's own entry wins";
    EXPECT_EQ(dialog.group->title(), "Richtung");
    EXPECT_EQ(dialog.nested->text(), "&Hoch") << "texts at any depth";
    EXPECT_EQ(dialog.tabs->tabText(0), "Videokompression") << "a page's caption is its tab";
    EXPECT_EQ(dialog.edit->text(), "640") << "untagged widgets are never translated";
    EXPECT_EQ(dialog.combo->currentText(), "Uncompressed");
    EXPECT_EQ(dialog.value->text(), "0");
    EXPECT_EQ(dialog.unknown->text(), "no key") << "a key without a text keeps the English one";
}

// Here index 1 selects the Russian file and 2 the German one. The Russian file has no OK key, so
// after German the button must go back to "OK" rather than keep "Gut". Retranslation must
// therefore start from the English text and not from the text currently shown.
TEST_F(TranslatorTest, RetranslateTexts_BackToEnglishAndToALanguageLackingAKeyShowTheEnglishText) {
    WriteLanguageFile("lang_de.txt", kGermanDialog);
    WriteLanguageFile("lang_ru.txt", "SIZE_DIALOG.CAPTION=Размер изображения\nCOMPRESSOR=Ко&мпрессор:\n");
    CTranslatorImpl& t = Translator();
    TaggedDialog dialog;
    t.SetLanguage(1);
    RetranslateTexts(&dialog);
    EXPECT_EQ(dialog.label->text(), "Ко&мпрессор:");
    t.SetLanguage(2);
    RetranslateTexts(&dialog);
    EXPECT_EQ(dialog.ok->text(), "Gut");
    t.SetLanguage(1);
    RetranslateTexts(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Размер изображения");
    EXPECT_EQ(dialog.ok->text(), "OK") << "Russian here lacks the key: English, not the German text";
    // Language 0 restores every English text, including the tab text taken from the page's
    // caption.
    t.SetLanguage(0);
    RetranslateTexts(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Custom Size");
    EXPECT_EQ(dialog.label->text(), "&Compressor:");
    EXPECT_EQ(dialog.tabs->tabText(0), "Video Compression");
}

TEST_F(TranslatorTest, SetLanguage_TellsEveryWidgetShownOrNot) {
    WriteLanguageFile("lang_de.txt", kGermanDialog);
    struct Listener : QLabel {
        using QLabel::QLabel;
        // Counts only LanguageChange events, then passes every event on so that the label behaves
        // as a normal QLabel.
        void changeEvent(QEvent* event) override {
            if (event->type() == QEvent::LanguageChange)
                ++changes;
            QLabel::changeEvent(event);
        }
        int changes = 0;
    };
    CTranslatorImpl& t = Translator();
    QWidget shown;
    // The shown widget is the parent and deletes this label; the hidden one is a stack object that
    // is never shown.
    auto* inShown = new Listener("shown", &shown);
    shown.show();
    Listener hidden("never shown");
    // Events left over from construction and show() are delivered first, so the counters are
    // zeroed only after them.
    QCoreApplication::processEvents();
    inShown->changes = hidden.changes = 0;
    t.SetLanguage(1);
    // Delivery may be posted, so events are processed before counting. The check uses at least 1
    // because more than one event may arrive.
    QCoreApplication::processEvents();
    EXPECT_GE(inShown->changes, 1);
    EXPECT_GE(hidden.changes, 1);
    inShown->changes = hidden.changes = 0;
    // Selecting the language that is already current must send no event to either widget.
    t.SetLanguage(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(inShown->changes + hidden.changes, 0) << "the same language changes nothing";
    t.SetLanguage(0);
    QCoreApplication::processEvents();
    EXPECT_GE(inShown->changes, 1);
    EXPECT_GE(hidden.changes, 1);
}
