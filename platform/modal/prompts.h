#ifndef QV_PLATFORM_MODAL_PROMPTS_H
#define QV_PLATFORM_MODAL_PROMPTS_H

#include "platform/modal/modal.h"

#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The program's questions to the user: message boxes, file dialogs and its own modal dialogs.
// Each may be asked from any thread (the interface thread shows it while the caller waits), and
// each can be answered by a handler in place of the user, which is how the tests answer them.

struct MessageBoxRequest {
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
using MessageBoxHandler = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The window that questions belong to unless they name one, and the caption of message boxes
// that give none: the program's main window and name.
void SetPromptDefaults(QWidget* owner, const QString& caption);

// A message box, captioned with the program's name unless a caption is given. Closing it without
// a button counts as Cancel, or as its only way out (No, OK) when it has none.
QMessageBox::StandardButton AskUser(const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::Icon icon = QMessageBox::NoIcon,
                                    const QString& caption = QString(), QWidget* owner = nullptr);

struct FileChoice {
    bool open = true;
    QString title;
    QString defaultExtension; // without the dot
    QString fileName;
    QString filter; // "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    bool overwritePrompt = false;
    bool mustExist = false;
};
// What the user chose: the path as typed, and the file type picked (0 for the filter's first).
struct FileDialogAnswer {
    QString path;
    int filterIndex = 0;
};
using FileDialogHandler = std::function<std::optional<FileDialogAnswer>(const FileChoice&)>;
void SetFileDialogHandler(FileDialogHandler handler);

// The chosen path, or nothing for Cancel. A name typed without an extension gets that of the
// chosen file type, or the default extension when the type has no single one.
std::optional<QString> ChooseFile(const FileChoice& choice);

// "Name (*.a;*.b)|*.a;*.b|...||" as Qt's "Name (*.a *.b);;...".
QString QtFilterFromPipes(const QString& filter);
// The extension (without the dot) of the filter's file type at the index when its first pattern
// names one ("*.png"); empty for "*.*", for a missing type and the like.
QString FilterExtension(const QString& filter, int index);

// For tests: while it lives, message boxes, file dialogs and modal dialogs are answered from
// queues instead of being shown, and every request is recorded. A request with no queued answer
// is recorded as unexpected and answered with Cancel (OK for a box with only OK; no path for a
// file dialog; Rejected for a dialog).
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void AnswerMessageBox(QMessageBox::StandardButton answer);
    // The path as typed (nothing: Cancel), with the file type chosen in the dialog.
    void AnswerFileDialog(std::optional<QString> path, int filterIndex = 0);
    void AnswerDialog(ModalDialogHandler handler);

    std::vector<MessageBoxRequest> MessageBoxes() const;
    std::vector<FileChoice> FileDialogs() const;
    int Unexpected() const;
    void Clear();

private:
    mutable QMutex m_mutex;
    std::deque<QMessageBox::StandardButton> m_boxAnswers;
    std::deque<FileDialogAnswer> m_fileAnswers;
    std::deque<ModalDialogHandler> m_dialogAnswers;
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<FileChoice> m_files;
    int m_unexpected = 0;
};

#endif
