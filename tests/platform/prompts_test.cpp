/*
 * Tests the prompt layer on its own: AskUser, ChooseFile and RunModal are answered by a
 * ScriptedDialogs object created in each test. That object records each request and counts those
 * it had no answer for. SetPromptDefaults gives message boxes their caption. ChooseFile completes
 * a typed name with the extension of the chosen filter type.
 */
#include "platform/modal/prompts.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <thread>

TEST(Prompts, AMessageBoxFromAWorkerThreadIsAnsweredByTheSeamWithTheProgramsCaption) {
    ScriptedDialogs dialogs;
    // The caption set here is the one the recorded box must carry.
    SetPromptDefaults(nullptr, QStringLiteral("Quorvane v1.7.6"));
    dialogs.AnswerMessageBox(QMessageBox::Yes);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    std::thread worker([&] {
        answer = AskUser("Calculation process does not respond!\nTerminate it?",
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    });
    worker.join();
    EXPECT_EQ(answer, QMessageBox::Yes);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Quorvane v1.7.6");
    EXPECT_EQ(dialogs.MessageBoxes()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST(Prompts, UnansweredQuestionsAreCancelledAndReported) {
    ScriptedDialogs dialogs;
    // Without answers, a question offering Cancel returns Cancel, a plain note returns Ok, a file
    // choice returns nothing and a dialog is rejected: four unexpected requests in all.
    EXPECT_EQ(AskUser("Sure?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), QMessageBox::Cancel);
    EXPECT_EQ(AskUser("Note"), QMessageBox::Ok);
    EXPECT_EQ(ChooseFile(FileChoice{}), std::nullopt);
    QDialog dialog;
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(dialogs.Unexpected(), 4);
}

// Type 1 is Png, so /tmp/a becomes /tmp/a.png, and type 0 gives .bmp. Type 2, All Files, has no
// plain extension, yet the name still ends in .bmp. A name that already carries an extension, even
// just a trailing dot, is kept as typed.
TEST(Prompts, AChosenNameWithoutExtensionGetsThatOfTheChosenType) {
    ScriptedDialogs dialogs;
    const FileChoice save{false, QString(), QStringLiteral("bmp"), QStringLiteral("Tree"),
                          QStringLiteral("Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png|All Files (*.*)|*.*||"),
                          true};
    const struct {
        const char* typed;
        int type;
        const char* path;
    } cases[] = {{"/tmp/a", 1, "/tmp/a.png"},
                 {"/tmp/a", 0, "/tmp/a.bmp"},
                 {"/tmp/a", 2, "/tmp/a.bmp"},
                 {"/tmp/a.jpg", 1, "/tmp/a.jpg"},
                 {"/tmp/a.", 1, "/tmp/a."}};
    for (const auto& c : cases) {
        dialogs.AnswerFileDialog(QString::fromLatin1(c.typed), c.type);
        EXPECT_EQ(ChooseFile(save), QString::fromLatin1(c.path)) << c.typed << " " << c.type;
    }
    ASSERT_EQ(dialogs.FileDialogs().size(), std::size(cases));
    EXPECT_EQ(dialogs.FileDialogs()[0].title, "Save As") << "a save dialog without a title of its own";
}

// The answer reaches the dialog's own child edit through findChild, so the change lands in the
// widget the test holds.
TEST(Prompts, AModalDialogIsAnsweredThroughItsOwnControls) {
    ScriptedDialogs dialogs;
    QDialog dialog;
    // Parented to the dialog, which deletes it.
    auto* edit = new QLineEdit(QStringLiteral("320"), &dialog);
    dialogs.AnswerDialog([](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>();
        EXPECT_EQ(field->text(), "320");
        field->setText(QStringLiteral("640"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "640");
    dialogs.AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
}

// Each pair becomes one Qt filter and the pairs are joined by ";;". A description without a list
// gains its patterns in parentheses, and an empty string stays empty.
TEST(FileDialogFilter, PipeFiltersBecomeQtFilters) {
    const struct {
        const char* pipes;
        const char* qt;
    } cases[] = {
        {"Fractal Document (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*||",
         "Fractal Document (*.qvrb *.ifs);;All Files (*.*)"},
        {"Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png||", "Bitmap Files (*.bmp);;Png Files (*.png)"},
        {"Scripts|*.qvrb||", "Scripts (*.qvrb)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFilterFromPipes(c.pipes), c.qt) << c.pipes;
}

TEST(FileDialogFilter, ExtensionOfAChosenTypeIsItsFirstPlainPattern) {
    const QString filter =
        QStringLiteral("Scripts (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*|Any|*|Logs|log*.txt||");
    const struct {
        int index;
        const char* extension;
    } cases[] = {{0, "qvrb"}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterExtension(filter, c.index), c.extension) << c.index;
}
