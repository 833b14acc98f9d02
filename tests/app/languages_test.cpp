/*
 * Checks that the interface language can be switched while the program runs and when it starts.
 * Menus, the Options sheet, the find/replace dialog, and the About and custom-size dialogs must
 * take the chosen language's texts, and texts that no language touches must stay as they were.
 * Before each test the fixture copies the language files into its folder. It reads menu texts from
 * the frame's main and document popups, and it drives the Options sheet through F4 with a scripted
 * answer. One test installs a translator that records every lookup falling back to its default
 * text, so that any key missing from either language fails.
 */
#include "tests/app/app_fixture.h"

#include "app/about_dlg.h"
#include "app/language_page.h"
#include "app/log_bar.h"
#include "app/options_sheet.h"
#include "i18n/translator_impl.h"
#include "platform/scintilla/find_replace_dlg.h"
#include "platform/scintilla/scintilla_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// Every item text of menus and their popups, depth first.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions) {
        texts << a->text();
        // The recursion puts a popup's items right after the item that opens it, so comparing two
        // lists checks both the texts and their order.
        if (a->menu())
            texts << Texts(a->menu()->actions());
    }
    return texts;
}

// Turns each popup into the action that stands for it on a menu bar, so that Texts and
// CollectFixedItems see each popup's title before its contents.
QList<QAction*> BarItems(const std::vector<QMenu*>& popups) {
    QList<QAction*> items;
    for (QMenu* popup : popups)
        items << popup->menuAction();
    return items;
}

// Items that no language touches: recent files, fixed image sizes, samples and the window list;
// by kind.
void CollectFixedItems(const QList<QAction*>& actions, std::multimap<std::string, QString>& items) {
    for (QAction* a : actions) {
        const std::string name = a->objectName().toStdString();
        // The checks run in order and the first match wins. An item flagged as both a recent file
        // and a window-list entry counts only as recent, and any other item with valid data counts
        // as a sample.
        if (a->property("qv_recent_file").toBool())
            items.emplace("recent", a->text());
        else if (a->property("qv_window_list").toBool())
            items.emplace("window", a->text());
        else if (a->data().isValid())
            items.emplace("sample", a->text());
        else if (name.rfind("Size", 0) == 0 && name != "SizeCustom" && name != "SizeUseWindow")
            items.emplace("size", a->text());
        // This runs for every item whatever its kind, so the contents of nested popups are
        // collected too.
        if (a->menu())
            CollectFixedItems(a->menu()->actions(), items);
    }
}

// A translator that notes every lookup the program makes that its language has no text for.
class RecordingTranslator : public CTranslatorImpl {
public:
    // The set is only pointed to, so it must stay alive for as long as Translate can be called.
    explicit RecordingTranslator(std::set<std::string>* misses) : m_misses(misses) {}
    const char16_t* Translate(const char* section, const char* key, const char16_t* defaultText,
                              const char16_t* originalText) override {
        const char16_t* text = CTranslatorImpl::Translate(section, key, defaultText, originalText);
        // A lookup counts as a miss only when the returned pointer is defaultText itself. A null
        // section becomes empty and a null key is recorded as CAPTION, giving entries such as
        // MENU.FILE_NEW.
        if (text == defaultText)
            m_misses->insert(std::string(section ? section : "") + "." + (key ? key : "CAPTION"));
        return text;
    }

private:
    std::set<std::string>* m_misses;
};

class LanguagesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // This fills the fixture folder with language files such as lang_de.txt, which one test
        // edits before it chooses German.
        CopyLanguageFiles();
    }

    // Menus are read from the frame's popup lists rather than from the menu bar, so the menu not
    // currently on the bar is checked as well.
    QList<QAction*> MainMenu() const { return BarItems(frame->MainMenuPopups()); }
    QList<QAction*> DocumentMenu() const { return BarItems(frame->DocumentMenuPopups()); }
    QStringList AllMenuTexts() const { return Texts(MainMenu()) + Texts(DocumentMenu()); }
    // Both menus go into one multimap keyed by kind. Two results compare equal only when each kind
    // has the same texts in the same order.
    std::multimap<std::string, QString> FixedItems() const {
        std::multimap<std::string, QString> items;
        CollectFixedItems(MainMenu(), items);
        CollectFixedItems(DocumentMenu(), items);
        return items;
    }
    // Opens every popup of the menu bar, so that the window list and the Samples menu are filled.
    void OpenAllPopups() const {
        // Emitting aboutToShow lets each popup fill itself without being shown. Only popups placed
        // directly on the bar get the signal.
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu())
                emit a->menu()->aboutToShow();
    }

    // Runs the Options sheet with F4; answer returns the button.
    void RunOptions(std::function<int(COptionsDialog&)> answer) {
        // answer is captured by reference, so the sheet must be answered before RunOptions
        // returns.
        dialogs.AnswerDialog([&](QDialog& d) { return answer(dynamic_cast<COptionsDialog&>(d)); });
        PressShortcut(Qt::Key_F4);
    }
    void ChooseLanguage(int index) {
        // Tab 0 holds the language combo box, and accepting the sheet applies the choice. The
        // tests show that index 0 gives 1033 with English texts, 1 gives 1049 with Russian and 2
        // gives 1031 with German.
        RunOptions([&](COptionsDialog& sheet) {
            sheet.Tabs()->setCurrentIndex(0);
            sheet.LanguagePage()->ComboBox()->setCurrentIndex(index);
            return int(QDialog::Accepted);
        });
        // The windows hear of the change through Qt's language-change event.
        ProcessEvents();
    }
    QStringList OptionsTabs() {
        QStringList tabs;
        // The sheet is rejected, so reading the tab captions leaves the language setting
        // unchanged.
        RunOptions([&](COptionsDialog& sheet) {
            tabs << sheet.Tabs()->tabText(0) << sheet.Tabs()->tabText(1);
            return int(QDialog::Rejected);
        });
        return tabs;
    }
    // Restarts the program with this interface language saved.
    void RestartIn(unsigned langId) {
        g_nLangID = langId;
        StopApp();
        ASSERT_TRUE(StartApp());
        // A fixed window size gives every screenshot the same dimensions.
        frame->resize(900, 700);
    }
    void SaveScreenshot(const QString& name) {
        // Two log lines make the output bar show text in the screenshot. The length -1 takes the
        // whole string.
        g_pLogBar->AppendText(L"building: First\nfinished: 1 sec 500 ms\n", -1);
        frame->ActiveChild()->showMaximized();
        ProcessEvents();
        const QImage shot = frame->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString folder = QStringLiteral(QV_OUTPUT_DIR "/../test-artefacts");
        // The artefact folder sits beside the build output and is created when it is missing.
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/" + name));
    }
};

} // namespace

TEST_F(LanguagesTest, EnglishRussianEnglishRestoresEveryMenuItemAndTheOptionsTabs) {
    // Two opened files give at least two recent-file entries and a filled window list. This
    // snapshot of fixed items must come through the switch to Russian unchanged.
    app->OpenDocumentFile(WriteFile("one.qvrb", "// one\n"));
    app->OpenDocumentFile(WriteFile("two.qvrb", "// two\n"));
    OpenAllPopups();
    const QStringList english = AllMenuTexts();
    const auto fixed = FixedItems();
    ASSERT_GE(fixed.count("recent"), 2u) << "two recent files are listed";
    ASSERT_GE(fixed.count("window"), 1u) << "the window list is filled";
    ASSERT_GE(fixed.count("sample"), 1u) << "the Samples menu is built";
    const QStringList englishTabs = OptionsTabs();
    EXPECT_EQ(englishTabs, (QStringList{"Select &Language", "Video Compression"}));

    ChooseLanguage(1);
    EXPECT_EQ(g_nLangID, 1049u);
    EXPECT_EQ(MainMenu().at(0)->text(), "&Файл");
    EXPECT_EQ(DocumentMenu().at(3)->text(), "П&остроение");
    EXPECT_EQ(frame->menuBar()->actions().at(0)->text(), "&Файл") << "the menu bar shows the new texts";
    // The Build popup must still hold the shared BuildFractal action, and the translated text must
    // keep its tab-separated F7 column.
    const QList<QAction*> build = DocumentMenu().at(3)->menu()->actions();
    EXPECT_EQ(build.at(0)->text(), "&Размер изображения");
    EXPECT_TRUE(build.contains(frame->Action(CommandId::BuildFractal)));
    EXPECT_TRUE(frame->Action(CommandId::BuildFractal)->text().endsWith("\tF7"))
        << frame->Action(CommandId::BuildFractal)->text().toStdString();
    EXPECT_EQ(FixedItems(), fixed);
    EXPECT_EQ(OptionsTabs(), (QStringList{"Выбор &языка", "Сжатие видео"}));

    ChooseLanguage(0);
    EXPECT_EQ(g_nLangID, 1033u);
    OpenAllPopups(); // the recent-file list writes its first entry again
    // After the switch back to English, every text collected at the start must return in the same
    // order.
    EXPECT_EQ(AllMenuTexts(), english);
    EXPECT_EQ(OptionsTabs(), englishTabs);
}

TEST_F(LanguagesTest, RussianThenGermanShowsTheEnglishTextOfACommandGermanLacks) {
    QFile german(dir.filePath("lang_de.txt"));
    ASSERT_TRUE(german.open(QIODevice::ReadOnly));
    QByteArray text = german.readAll();
    german.close();
    const qsizetype start = text.indexOf("MENU.FILE_NEW ");
    ASSERT_GE(start, 0);
    // This removes the whole MENU.FILE_NEW line, newline included, because the length runs from
    // start to the next break plus one. The trailing space in the search keeps a longer key with
    // the same prefix from matching.
    text.remove(start, text.indexOf('\n', start) - start + 1);
    WriteFile("lang_de.txt", text);

    ChooseLanguage(1);
    // file holds the same QAction objects through both switches, so the texts are checked on items
    // changed in place. Russian first replaces the New text, and German, which lacks the key, must
    // bring back the English one.
    const QList<QAction*> file = DocumentMenu().at(0)->menu()->actions();
    EXPECT_NE(file.at(0)->text(), "&New\tCtrl+N");
    ChooseLanguage(2);
    EXPECT_EQ(g_nLangID, 1031u);
    EXPECT_EQ(DocumentMenu().at(0)->text(), "&Datei");
    EXPECT_EQ(file.at(0)->text(), "&New\tCtrl+N");
    EXPECT_EQ(file.at(1)->text().section('\t', 0, 0), "Ö&ffnen...");
}

TEST_F(LanguagesTest, SavedLanguageTranslatesBothMenusAtStartUpAndScreenshotsShowIt) {
    // With no saved language no translator exists. After each restart both menus must come up
    // directly in the saved language.
    EXPECT_EQ(g_pTranslator, nullptr) << "English needs no translator";
    EXPECT_EQ(MainMenu().at(0)->text(), "&File");

    RestartIn(1049);
    EXPECT_EQ(MainMenu().at(0)->text(), "&Файл");
    EXPECT_EQ(MainMenu().at(1)->text(), "&Вид");
    EXPECT_EQ(DocumentMenu().at(1)->text(), "&Правка");
    SaveScreenshot("main_window_ru.png");

    RestartIn(1031);
    EXPECT_EQ(MainMenu().at(0)->text(), "&Datei");
    EXPECT_EQ(DocumentMenu().at(1)->text(), "&Bearbeiten");
    SaveScreenshot("main_window_de.png");

    StopApp();
    EXPECT_EQ(g_pTranslator, nullptr) << "the application deletes the translator";
}

TEST_F(LanguagesTest, EveryLookupOfTheProgramFindsATextInBothLanguages) {
    for (unsigned langId : {1049u, 1031u}) {
        SCOPED_TRACE(langId);
        g_nLangID = langId;
        StopApp();
        std::set<std::string> misses;
        g_strProgramFolder = dir.path();
        // The recording translator is installed before StartApp, so every lookup made while
        // starting, showing About, switching tabs and opening Find and Replace is recorded.
        g_pTranslator = new RecordingTranslator(&misses);
        ASSERT_TRUE(StartApp());
        EXPECT_EQ(g_nLangID, langId);

        dialogs.AnswerDialog([](QDialog&) { return int(QDialog::Accepted); });
        frame->Run(CommandId::HelpAbout);
        RunOptions([](COptionsDialog& sheet) {
            // 1 - index toggles between tabs 0 and 1, so the page that was not current is shown
            // and its texts are looked up.
            sheet.Tabs()->setCurrentIndex(1 - sheet.Tabs()->currentIndex());
            return int(QDialog::Rejected);
        });
        for (CommandId command : {CommandId::EditFind, CommandId::EditReplace})
            frame->Run(command);
        // Closing the shared find/replace dialog keeps it from staying open into the next language
        // round.
        CScintillaView::GetFindReplaceDialog()->close();
        QStringList missing;
        for (const std::string& key : misses)
            missing << QString::fromStdString(key);
        // The missing keys appear in the failure message in the set's sorted order.
        EXPECT_TRUE(misses.empty()) << missing.join(", ").toStdString();
    }
}

TEST_F(LanguagesTest, FindAndReplaceDialogsSpeakTheInterfaceLanguageEachTimeTheyShow) {
    using Dialog = CScintillaFindReplaceDlg;
    // The text of a label, a button or a group box, by the widget's name.
    const auto textOf = [](const QWidget* widget) {
        // Anything that is neither a label nor a button is cast to a group box without a check, so
        // every listed name must be one of these three kinds.
        if (auto* label = qobject_cast<const QLabel*>(widget))
            return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text();
        return static_cast<const QGroupBox*>(widget)->title();
    };
    const auto expectTexts = [&](const char* title, std::initializer_list<std::pair<const char*, const char*>> texts) {
        // Find and Replace are checked through the same GetFindReplaceDialog call. Only the listed
        // widgets are compared, and their names are Latin-1 object names.
        Dialog* dialog = CScintillaView::GetFindReplaceDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(title));
        for (const auto& [name, text] : texts) {
            const QWidget* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(textOf(widget), QString::fromUtf8(text)) << name;
        }
    };
    ChooseLanguage(1);
    frame->Run(CommandId::EditFind);
    expectTexts("Найти", {{"findWhatLabel", "&Что искать:"},
                          {"wholeWord", "Только слово &целиком"},
                          {"matchCase", "С учётом &регистра"},
                          {"regularExpression", "Ре&гулярное выражение"},
                          {"direction", "Направление"},
                          {"up", "&Вверх"},
                          {"down", "Вн&из"},
                          {"findNext", "Найти &далее"},
                          {"cancel", "Отмена"}});

    // An open dialog follows the change of language at once.
    ChooseLanguage(2);
    // The extra event pass lets the open dialog handle the language change before its texts are
    // read.
    ProcessEvents();
    expectTexts("Suchen", {{"findWhatLabel", "Suchen &nach:"}, {"findNext", "&Weitersuchen"}});
    frame->Run(CommandId::EditReplace);
    expectTexts("Ersetzen", {{"findWhatLabel", "Suchen &nach:"},
                             {"replaceWithLabel", "Ersetzen &durch:"},
                             {"replace", "&Ersetzen"},
                             {"replaceAll", "Alle erse&tzen"},
                             {"findNext", "&Weitersuchen"}});

    // The same dialog shown again after a change of language.
    CScintillaView::GetFindReplaceDialog()->hide();
    ChooseLanguage(0);
    // Hidden before the switch to English, the dialog must take the new texts when it is shown
    // again.
    frame->Run(CommandId::EditReplace);
    expectTexts("Replace", {{"replaceWithLabel", "Re&place with:"},
                            {"replaceAll", "Replace &All"},
                            {"findNext", "&Find Next"},
                            {"cancel", "Cancel"}});
    CScintillaView::GetFindReplaceDialog()->close();
}

TEST_F(LanguagesTest, AboutAndCustomSizeDialogsSpeakTheInterfaceLanguage) {
    RestartIn(1049);
    QString caption, authors;
    // The caption and the authors line are read inside the answer, while the About dialog is still
    // open.
    dialogs.AnswerDialog([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        authors = dynamic_cast<CAboutDlg&>(dialog).AuthorsText();
        return int(QDialog::Accepted);
    });
    frame->Run(CommandId::HelpAbout);
    EXPECT_EQ(caption, "О программе Quorvane");
    EXPECT_EQ(authors, "Авторы: разработчики Quorvane");

    QStringList texts;
    dialogs.AnswerDialog([&](QDialog& dialog) {
        texts << dialog.windowTitle();
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        return int(QDialog::Rejected);
    });
    frame->Run(CommandId::SizeCustom);
    // The order is the window title, then the buttons, then the labels, as findChildren returns
    // them.
    EXPECT_EQ(texts, (QStringList{"Размер изображения", "ОК", "Отмена", "X"}));
}

TEST_F(LanguagesTest, RussianHelpPageIsBesideTheProgramWithTheSectionsOfTheEnglishOne) {
    // Only counts of structural tags are compared, so the Russian page must have as many headings,
    // tables, rows, code blocks and list items as the English one. The wording itself is not
    // compared.
    const QByteArray english = ReadFile(QStringLiteral(QV_OUTPUT_DIR "/Quorvane.html"));
    const QByteArray russian = ReadFile(QStringLiteral(QV_OUTPUT_DIR "/Quorvane.ru.html"));
    // Only the Russian page is required to have content. An empty English page would still give
    // counts to compare.
    ASSERT_FALSE(russian.isEmpty());
    EXPECT_TRUE(russian.contains("<html lang=\"ru\">"));
    for (const char* tag : {"<h2>", "<h3>", "<table>", "<tr>", "<pre>", "<li>"})
        EXPECT_EQ(russian.count(tag), english.count(tag)) << tag;
}
