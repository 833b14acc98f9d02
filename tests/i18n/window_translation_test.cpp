#include "tests/i18n/i18n_fixture.h"

#include "i18n/text_tags.h"
#include "platform/framework/menu.h"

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

// The document windows' menu in the shape the program has: the Build menu's
// first item is the Image Size popup, the recent files and fixed sizes follow the rules.
const MenuEntry kDocumentMenu[] = {
    {MenuEntry::Popup, "&File"},
    {MenuEntry::Item, "&New\tCtrl+N", 57600},
    {MenuEntry::Item, "&Close", 57602},
    {MenuEntry::Separator},
    {MenuEntry::Item, "Recent File", 57616},
    {MenuEntry::Item, "2 second.qvrb", 57617},
    {MenuEntry::Separator},
    {MenuEntry::Item, "E&xit", 57665},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Build"},
    {MenuEntry::Popup, "&Image Size"},
    {MenuEntry::Item, "&Custom Size", 32764},
    {MenuEntry::Item, "Use &Window Size", 32765},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&100x100", 32750},
    {MenuEntry::End},
    {MenuEntry::Separator},
    {MenuEntry::Item, "&Build Fractal\tF7", 32800},
    {MenuEntry::Item, "&Stop Building\tShift-F7", 32801},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Samples"},
    {MenuEntry::Item, "First Sample", 34000},
    {MenuEntry::End},
    {MenuEntry::Popup, "&Window"},
    {MenuEntry::Item, "&Next Window\tF6", 32830},
    {MenuEntry::Item, "1 Fractal1", 65280},
    {MenuEntry::End},
};
const char* const kKeys[] = {"FILE", "BUILD", "SAMPLES", "WINDOW", nullptr};

const char kRussian[] = "MENU.FILE=&Файл\n"
                        "MENU.BUILD=&Построение\n"
                        "MENU.SAMPLES=&Примеры\n"
                        "MENU.WINDOW=&Окно\n"
                        "MENU.BUILD_IMAGE_SIZE=&Размер изображения\n"
                        "MENU.FILE_NEW=&Создать\n"
                        "MENU.FILE_CLOSE=&Закрыть\n"
                        "MENU.FILE_RECENT=Последний файл\n"
                        "MENU.FILE_EXIT=В&ыход\n"
                        "MENU.BITMAPSIZE_CUSTOM_SIZE=&Другой размер\n"
                        "MENU.BITMAPSIZE_VARIABLE=По размеру &окна\n"
                        "MENU.BITMAPSIZE_100X100=сто\n"
                        "MENU.BUILD_FRACTAL=По&строить\\tПуск\n"
                        "MENU.BUILD_STOP=\n"
                        "MENU.WINDOW_NEXT=&Следующее окно\n"
                        "MENU.SAMPLES_FIRSTSAMPLE=Первый\n";
// German lacks the New command and the Window menu.
const char kGerman[] = "MENU.FILE=&Datei\n"
                       "MENU.BUILD=&Erstellen\n"
                       "MENU.SAMPLES=&Beispiele\n"
                       "MENU.BUILD_IMAGE_SIZE=&Bildgröße\n"
                       "MENU.FILE_CLOSE=&Schließen\n";

QStringList allTexts(CMenu menu) {
    QStringList texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        texts << menu.GetMenuString(i);
        if (CMenu sub = menu.GetSubMenu(i); !sub.IsNull())
            texts << allTexts(sub);
    }
    return texts;
}

class MenuTranslationTest : public TranslatorTest {
protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        WriteLanguageFile("lang_ru.txt", kRussian);
        WriteLanguageFile("lang_de.txt", kGerman);
        menu = CMenu::CreateFromTable(kDocumentMenu);
    }
    void TearDown() override {
        menu.DestroyMenu();
        TranslatorTest::TearDown();
    }
    void Switch(int index) {
        Translator().SetLanguage(index);
        Translator().TranslateMenu(menu, kKeys);
    }
    QString Item(int top, int pos) const { return menu.GetSubMenu(top).GetMenuString(pos); }
    QString SizeItem(int pos) const { return menu.GetSubMenu(1).GetSubMenu(0).GetMenuString(pos); }

    CMenu menu;
};

} // namespace

TEST_F(MenuTranslationTest, TranslateMenu_KeepsTheEnglishAcceleratorsAndTheUntouchedItems) {
    Switch(1);
    EXPECT_EQ(menu.GetMenuString(0), "&Файл");
    EXPECT_EQ(menu.GetMenuString(2), "&Примеры");
    EXPECT_EQ(Item(0, 0), "&Создать\tCtrl+N");
    EXPECT_EQ(Item(0, 3), "Последний файл") << "the first recent-file entry is translated";
    EXPECT_EQ(Item(0, 4), "2 second.qvrb");
    EXPECT_EQ(Item(1, 0), "&Размер изображения");
    EXPECT_EQ(SizeItem(0), "&Другой размер");
    EXPECT_EQ(SizeItem(3), "&100x100") << "fixed sizes never change";
    EXPECT_EQ(Item(1, 2), "По&строить\tПуск\tF7") << "a tab of its own, then the English accelerator";
    EXPECT_EQ(Item(1, 3), "\tShift-F7") << "an empty translation leaves the accelerator";
    EXPECT_EQ(Item(2, 0), "First Sample") << "the Samples menu is built elsewhere";
    EXPECT_EQ(Item(3, 1), "1 Fractal1") << "the window list never changes";
}

TEST_F(MenuTranslationTest, TranslateMenu_BackToEnglishRestoresEveryText) {
    const QStringList english = allTexts(menu);
    Switch(1);
    ASSERT_NE(allTexts(menu), english);
    Switch(0);
    EXPECT_EQ(allTexts(menu), english);
    Switch(1);
    Switch(0);
    EXPECT_EQ(allTexts(menu), english) << "a second round trip keeps the first English texts";
}

TEST_F(MenuTranslationTest, TranslateMenu_MissingKeysShowEnglishCommandsAndKeepTopLevelTexts) {
    Switch(1);
    Switch(2);
    EXPECT_EQ(menu.GetMenuString(0), "&Datei");
    EXPECT_EQ(Item(0, 0), "&New\tCtrl+N") << "a command without a German text shows its English one";
    EXPECT_EQ(Item(0, 1), "&Schließen");
    EXPECT_EQ(menu.GetMenuString(3), "&Окно") << "a top-level item without a German key keeps its text";
    EXPECT_EQ(Item(3, 0), "&Next Window\tF6");
    EXPECT_EQ(Item(1, 0), "&Bildgröße");
}

namespace {

// A dialog tagged as the program's dialogs are: caption, labels and buttons by
// key; edits, lists and the quality value left untagged.
class TaggedDialog : public QDialog {
public:
    TaggedDialog() {
        setWindowTitle("Custom Size");
        TagText(this, "SIZE_DIALOG", "CAPTION");
        edit = new QLineEdit("640", this);
        label = tagged(new QLabel("&Compressor:", this), "COMPRESSOR");
        value = new QLabel("0", this);
        check = tagged(new QCheckBox("&Key Frame Every", this), "KEY_FRAME_CHECKBOX");
        combo = new QComboBox(this);
        combo->addItem("Uncompressed");
        unknown = tagged(new QLabel("no key", this), "NO_SUCH_KEY");
        ok = tagged(new QPushButton("OK", this), "OK");
        cancel = tagged(new QPushButton("Cancel", this), "CANCEL");
        group = tagged(new QGroupBox("Direction", this), "DIRECTION");
        nested = tagged(new QRadioButton("&Up", group), "SEARCH_UP");
        tabs = new QTabWidget(this);
        page = new QWidget;
        page->setWindowTitle("Video Compression");
        TagText(page, "OPTIONS_CODEC", "CAPTION");
        tabs->addTab(page, page->windowTitle());
    }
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

const char kGermanDialog[] = "SIZE_DIALOG.CAPTION=Eigene Größe\n"
                             "OK=Gut\nCANCEL=Abbrechen\nSIZE_DIALOG.CANCEL=Lieber nicht\n"
                             "COMPRESSOR=&Kompressor:\nKEY_FRAME_CHECKBOX=&Schlüsselbild alle\n"
                             "QUALITY_VALUE=X\nEDIT1=x\nCOMPRESSOR_COMBOBOX=x\nDIRECTION=Richtung\n"
                             "SEARCH_UP=&Hoch\nOPTIONS_CODEC.CAPTION=Videokompression\n";

} // namespace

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
        void changeEvent(QEvent* event) override {
            if (event->type() == QEvent::LanguageChange)
                ++changes;
            QLabel::changeEvent(event);
        }
        int changes = 0;
    };
    CTranslatorImpl& t = Translator();
    QWidget shown;
    auto* inShown = new Listener("shown", &shown);
    shown.show();
    Listener hidden("never shown");
    QCoreApplication::processEvents();
    inShown->changes = hidden.changes = 0;
    t.SetLanguage(1);
    QCoreApplication::processEvents();
    EXPECT_GE(inShown->changes, 1);
    EXPECT_GE(hidden.changes, 1);
    inShown->changes = hidden.changes = 0;
    t.SetLanguage(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(inShown->changes + hidden.changes, 0) << "the same language changes nothing";
    t.SetLanguage(0);
    QCoreApplication::processEvents();
    EXPECT_GE(inShown->changes, 1);
    EXPECT_GE(hidden.changes, 1);
}
