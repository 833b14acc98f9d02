#include "tests/i18n/i18n_fixture.h"

#include "platform/framework/controls.h"
#include "platform/framework/dialog.h"
#include "platform/framework/menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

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

class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(136) {
        setWindowTitle("Custom Size");
        CreateControls();
    }
    void CreateControls() override {
        edit = AddControl(1011, new QLineEdit("640"));
        label = AddControl(1032, new QLabel("&Compressor:"));
        picture = AddControl(1042, new QLabel);
        picture->setPixmap(QPixmap(4, 4));
        hidden = AddControl(1040, new QLabel("frames"));
        hidden->hide();
        value = AddControl(1038, new QLabel("0"));
        check = AddControl(1036, new QCheckBox("&Key Frame Every"));
        combo = AddControl(1033, new QComboBox);
        combo->addItem("Uncompressed");
        unknown = AddControl(4242, new QLabel("no key"));
        ok = AddButton(IDOK, "OK");
        cancel = AddButton(IDCANCEL, "Cancel");
        auto* box = new QWidget;
        AddControl(7, box);
        nested = new QLabel("nested", box);
        SetControlId(nested, 1034);
    }
    QLineEdit* edit;
    QLabel *label, *picture, *hidden, *value, *unknown, *nested;
    QCheckBox* check;
    QComboBox* combo;
    QPushButton *ok, *cancel;
};

} // namespace

TEST_F(TranslatorTest, TranslateDialog_TranslatesCaptionLabelsAndButtonsById) {
    WriteLanguageFile("lang_de.txt", "SIZE_DIALOG.CAPTION=Eigene Größe\n"
                                     "OK=Gut\nCANCEL=Abbrechen\nSIZE_DIALOG.CANCEL=Lieber nicht\n"
                                     "COMPRESSOR=&Kompressor:\nKEY_FRAME_CHECKBOX=&Schlüsselbild alle\n"
                                     "FRAMES=Bilder\nQUALITY_VALUE=X\nKBPS=KB/s\nEDIT1=x\n"
                                     "COMPRESSOR_COMBOBOX=x\nCOMPRESSOR_QUALITY=tief\n");
    CTranslatorImpl& t = Translator();
    t.SetLanguage(1);
    TestDialog dialog;
    t.TranslateDialog(&dialog, 136);
    EXPECT_EQ(dialog.windowTitle(), "Eigene Größe");
    EXPECT_EQ(dialog.label->text(), "&Kompressor:");
    EXPECT_EQ(dialog.check->text(), "&Schlüsselbild alle");
    EXPECT_EQ(dialog.ok->text(), "Gut");
    EXPECT_EQ(dialog.cancel->text(), "Lieber nicht") << "the section's own entry wins";
    EXPECT_EQ(dialog.edit->text(), "640") << "edit fields are not translated";
    EXPECT_EQ(dialog.combo->currentText(), "Uncompressed");
    EXPECT_EQ(dialog.hidden->text(), "frames") << "hidden controls are skipped";
    EXPECT_EQ(dialog.value->text(), "0") << "the quality value is never translated";
    EXPECT_EQ(dialog.unknown->text(), "no key");
    EXPECT_FALSE(dialog.picture->pixmap().isNull()) << "a picture is not a text";
    EXPECT_EQ(dialog.nested->text(), "nested") << "only direct children are visited";

    t.SetLanguage(0);
    TestDialog again;
    again.setWindowTitle("Eigene Größe");
    t.TranslateDialog(&again, 136);
    EXPECT_EQ(again.windowTitle(), "Custom Size") << "English comes back from the remembered originals";
    t.TranslateDialog(&again, 9999);
    EXPECT_EQ(again.windowTitle(), "Custom Size") << "a dialog id without a key is left alone";
}
