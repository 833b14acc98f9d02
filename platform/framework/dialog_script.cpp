/*
 * Answers message boxes, file dialogs and modal dialogs for tests while the object exists, taking
 * each answer from a queue in FIFO order. Each request is also recorded. A request that finds its
 * queue empty gets a default answer and adds one to Unexpected. All state is guarded by m_mutex,
 * and the destructor removes the handlers.
 */
#include "platform/framework/dialog_script.h"

#include <QDialog>

ScriptedDialogs::ScriptedDialogs() {
    AfxSetMessageBoxHandler([this](const MessageBoxRequest& request) {
        QMutexLocker lock(&m_mutex);
        m_boxes.push_back(request);
        if (m_boxAnswers.empty()) {
            ++m_unexpected;
            // The default answer is IDOK for a plain OK box and IDCANCEL for every other type.
            return (request.type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        }
        const int answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        return answer;
    });
    AfxSetFileDialogHandler([this](const FileDialogRequest& request) -> std::optional<FileDialogAnswer> {
        QMutexLocker lock(&m_mutex);
        m_files.push_back(request);
        if (m_fileAnswers.empty()) {
            ++m_unexpected;
            return std::nullopt;
        }
        const FileDialogAnswer answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        // A queued null path turns into nullopt, which stands for Cancel.
        return answer.path.isNull() ? std::nullopt : std::optional<FileDialogAnswer>(answer);
    });
    SetModalDialogHandler([this](QDialog& dialog) {
        // The handler is taken out under the lock but runs after unlocking. It may then queue
        // answers or open nested dialogs without deadlocking on the non-recursive mutex.
        ModalDialogHandler handler;
        {
            QMutexLocker lock(&m_mutex);
            if (m_dialogAnswers.empty()) {
                ++m_unexpected;
                // A dialog with no queued answer is rejected.
                return int(QDialog::Rejected);
            }
            handler = std::move(m_dialogAnswers.front());
            m_dialogAnswers.pop_front();
        }
        return handler(dialog);
    });
}

ScriptedDialogs::~ScriptedDialogs() {
    // Removing the handlers keeps them from calling into this object after it is gone.
    AfxSetMessageBoxHandler({});
    AfxSetFileDialogHandler({});
    SetModalDialogHandler({});
}

void ScriptedDialogs::AnswerMessageBox(int answer) {
    QMutexLocker lock(&m_mutex);
    m_boxAnswers.push_back(answer);
}

void ScriptedDialogs::AnswerFileDialog(std::optional<QString> path, int filterIndex) {
    QMutexLocker lock(&m_mutex);
    // A null path stands for Cancel.
    m_fileAnswers.push_back({path ? *path : QString(), filterIndex});
}

void ScriptedDialogs::AnswerDialog(ModalDialogHandler handler) {
    QMutexLocker lock(&m_mutex);
    m_dialogAnswers.push_back(std::move(handler));
}

std::vector<MessageBoxRequest> ScriptedDialogs::MessageBoxes() const {
    QMutexLocker lock(&m_mutex);
    return m_boxes;
}

std::vector<FileDialogRequest> ScriptedDialogs::FileDialogs() const {
    QMutexLocker lock(&m_mutex);
    return m_files;
}

int ScriptedDialogs::Unexpected() const {
    QMutexLocker lock(&m_mutex);
    return m_unexpected;
}

// Drops both the queued answers and the recorded requests, and resets the count.
void ScriptedDialogs::Clear() {
    QMutexLocker lock(&m_mutex);
    m_boxAnswers.clear();
    m_fileAnswers.clear();
    m_dialogAnswers.clear();
    m_boxes.clear();
    m_files.clear();
    m_unexpected = 0;
}
