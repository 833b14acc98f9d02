#ifndef QV_PLATFORM_FRAMEWORK_DIALOG_SCRIPT_H
#define QV_PLATFORM_FRAMEWORK_DIALOG_SCRIPT_H

#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/modal/modal.h"

#include <QMutex>
#include <deque>
#include <optional>
#include <vector>

// For tests: while it lives, message boxes, file dialogs and modal dialogs are
// answered from queues instead of being shown, and every request is recorded.
//   ScriptedDialogs dialogs;
//   dialogs.AnswerMessageBox(IDNO);
//   dialogs.AnswerFileDialog("/tmp/out.qvrb");
//   ... run the command ...
//   EXPECT_EQ(dialogs.MessageBoxes().at(0).text, "Save changes to Fractal1?");
// A request with no queued answer is recorded as unexpected and answered with
// Cancel (OK for a box with only OK; no path for a file dialog).
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void AnswerMessageBox(int answer);
    // The path as typed, with the file type chosen in the dialog (0: the first).
    void AnswerFileDialog(std::optional<QString> path, int filterIndex = 0);
    void AnswerDialog(ModalDialogHandler handler);

    std::vector<MessageBoxRequest> MessageBoxes() const;
    std::vector<FileDialogRequest> FileDialogs() const;
    int Unexpected() const;
    void Clear();

private:
    mutable QMutex m_mutex;
    std::deque<int> m_boxAnswers;
    std::deque<FileDialogAnswer> m_fileAnswers;
    std::deque<ModalDialogHandler> m_dialogAnswers;
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<FileDialogRequest> m_files;
    int m_unexpected = 0;
};

#endif
