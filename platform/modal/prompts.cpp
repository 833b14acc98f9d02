/*
 * Routes the program's message boxes and file dialogs either to a handler installed for tests or
 * to real Qt dialogs shown on the interface thread. The two handlers, the default owner and the
 * default caption are globals behind one mutex, and HandlerOf copies a value out under that lock
 * so that the handler itself runs unlocked. ChooseFile fills in a title, takes a path from the
 * handler or the dialog, and then appends the chosen file type's extension. Filters come in a
 * pipe-separated form that is converted to Qt's form and searched for extensions. ScriptedDialogs
 * installs all three handlers, including the modal one, while it lives, and answers each from a
 * FIFO queue.
 */
#include "platform/modal/prompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <type_traits>

namespace {

// Guards both handlers, the default owner and the default caption.
QMutex g_handlerMutex;
MessageBoxHandler g_boxHandler;
FileDialogHandler g_fileHandler;

// Returns a copy taken under the lock, so the caller invokes the handler without holding the
// mutex; a handler that sets another handler therefore does not block on the mutex.
template <class Handler> Handler HandlerOf(const Handler& handler) {
    QMutexLocker lock(&g_handlerMutex);
    return handler;
}

// Runs fn on the interface thread and returns its result; a call from another thread waits.
template <class Fn> auto OnGuiThread(Fn fn) -> decltype(fn()) {
    // With no application object the function runs directly. Otherwise a call from another thread
    // needs the interface thread's event loop to be running, and its caller waits until fn has
    // run.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    // The result type must be default-constructible; the lambda can write into this local by
    // reference because the caller waits.
    decltype(fn()) result{};
    QMetaObject::invokeMethod(app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

// A QPointer, so a destroyed owner window reads as null and the box or dialog gets no parent.
QPointer<QWidget> g_owner;
QString g_caption;

QWidget* Owner() {
    return g_owner.data();
}

// A result that is NoButton or a button not offered is mapped to Cancel if offered, else No if
// offered, else Ok. For example, a Yes|No box closed from its title bar gives No.
QMessageBox::StandardButton ShowBox(const MessageBoxRequest& r, QWidget* owner) {
    QMessageBox box(r.icon, r.caption, r.text, r.buttons, owner ? owner : Owner());
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (answer != QMessageBox::NoButton && r.buttons.testFlag(answer))
        return answer;
    if (r.buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
}

// Empty when the request has no default extension, so a filter's extension is added only to
// requests that have one. With filter "Text (*.txt)|*.txt|All Files (*.*)|*.*||" and default
// "txt", index 0 gives "txt", and index 1 ("*.*") also falls back to "txt".
QString ExtensionFor(const FileChoice& r, int filterIndex) {
    if (r.defaultExtension.isEmpty())
        return QString();
    const QString typed = FilterExtension(r.filter, filterIndex);
    return typed.isEmpty() ? r.defaultExtension : typed;
}

std::optional<FileDialogAnswer> ShowFileDialog(const FileChoice& r) {
    QFileDialog dialog(Owner(), r.title);
    dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(r.open && r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = QtFilterFromPipes(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    // The dialog adds the extension itself, so that it asks about overwriting the file really meant.
    dialog.setDefaultSuffix(ExtensionFor(r, 0));
    // Keeps the suffix in step with the type the user picks; an unknown filter gives index -1,
    // which FilterExtension answers with an empty string, so the default extension is used.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        dialog.setDefaultSuffix(ExtensionFor(r, int(filters.indexOf(chosen))));
    });
    if (!r.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileDialogAnswer{dialog.selectedFiles().constFirst(),
                            std::max(0, int(filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    QMutexLocker lock(&g_handlerMutex);
    g_boxHandler = std::move(handler);
}

void SetPromptDefaults(QWidget* owner, const QString& caption) {
    QMutexLocker lock(&g_handlerMutex);
    g_owner = owner;
    g_caption = caption;
}

QMessageBox::StandardButton AskUser(const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon icon, const QString& caption, QWidget* owner) {
    // The default caption is copied under the mutex because SetPromptDefaults may change it from
    // another thread.
    const MessageBoxRequest request{text, caption.isEmpty() ? HandlerOf(g_caption) : caption, buttons, icon};
    // An installed handler answers on the caller's own thread, and no box is built.
    if (const MessageBoxHandler handler = HandlerOf(g_boxHandler))
        return handler(request);
    return OnGuiThread([&] { return ShowBox(request, owner); });
}

void SetFileDialogHandler(FileDialogHandler handler) {
    QMutexLocker lock(&g_handlerMutex);
    g_fileHandler = std::move(handler);
}

// The extension step runs for handler answers as well as for real dialogs. With the filter above,
// "notes" at index 0 becomes "notes.txt", while "archive.tar" (it already has a suffix) and
// "notes." (it ends in a dot) are kept as typed.
std::optional<QString> ChooseFile(const FileChoice& choice) {
    FileChoice request = choice;
    if (request.title.isEmpty())
        request.title = request.open ? QStringLiteral("Open") : QStringLiteral("Save As");
    const FileDialogHandler handler = HandlerOf(g_fileHandler);
    const std::optional<FileDialogAnswer> chosen =
        handler ? handler(request) : OnGuiThread([&] { return ShowFileDialog(request); });
    // An empty path is treated like Cancel.
    if (!chosen || chosen->path.isEmpty())
        return std::nullopt;
    QString path = chosen->path;
    const QString extension = ExtensionFor(request, chosen->filterIndex);
    if (!extension.isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.') + extension;
    return path;
}

// Names sit at the even parts and patterns at the odd parts, so type i's patterns are at part
// 2i+1. With "Text (*.txt)|*.txt|All Files (*.*)|*.*||", index 0 gives "txt", index 1 gives "*"
// and so an empty string, and index 2 reaches the empty trailing part and gives an empty string.
QString FilterExtension(const QString& filter, int index) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (index < 0 || 2 * qsizetype(index) + 1 >= parts.size())
        return QString();
    const QString first = parts[2 * index + 1].split(QLatin1Char(';')).constFirst().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString extension = first.mid(2);
    const bool plain = !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
                       !extension.contains(QLatin1Char('?'));
    return plain ? extension : QString();
}

// The first empty name ends the list, which is how the trailing "||" stops it. "Images
// (*.png;*.jpg)|*.png;*.jpg||" becomes "Images (*.png *.jpg)". A name that already shows its
// patterns is cut back to the text before the parenthesis, and the parenthesis is rebuilt from the
// pattern part.
QString QtFilterFromPipes(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // i + 1 < size makes sure each name has a pattern part after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        // A name that already shows its patterns in parentheses gets Qt's form of them.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// The handlers capture this and overwrite any earlier ones. A second instance therefore takes over
// from the first, and the destruction of either one removes the handlers.
ScriptedDialogs::ScriptedDialogs() {
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        QMutexLocker lock(&m_mutex);
        m_boxes.push_back(request);
        if (m_boxAnswers.empty()) {
            ++m_unexpected;
            // Ok is returned only when the box offers exactly Ok; in every other case Cancel is
            // returned.
            return request.buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
        }
        const QMessageBox::StandardButton answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        return answer;
    });
    SetFileDialogHandler([this](const FileChoice& request) -> std::optional<FileDialogAnswer> {
        QMutexLocker lock(&m_mutex);
        m_files.push_back(request);
        if (m_fileAnswers.empty()) {
            ++m_unexpected;
            return std::nullopt;
        }
        const FileDialogAnswer answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        // A null path, queued by AnswerFileDialog(std::nullopt), reads as Cancel. An empty but
        // non-null path is passed on, and ChooseFile then also treats it as Cancel.
        return answer.path.isNull() ? std::nullopt : std::optional<FileDialogAnswer>(answer);
    });
    SetModalDialogHandler([this](QDialog& dialog) {
        ModalDialogHandler handler;
        {
            QMutexLocker lock(&m_mutex);
            if (m_dialogAnswers.empty()) {
                ++m_unexpected;
                return int(QDialog::Rejected);
            }
            // The answer is moved out and called after the lock is released, so it can queue
            // further answers or open nested dialogs without blocking on m_mutex.
            handler = std::move(m_dialogAnswers.front());
            m_dialogAnswers.pop_front();
        }
        return handler(dialog);
    });
}

// Removing the handlers makes later questions show for real and keeps them from reaching a
// destroyed object.
ScriptedDialogs::~ScriptedDialogs() {
    SetMessageBoxHandler({});
    SetFileDialogHandler({});
    SetModalDialogHandler({});
}

void ScriptedDialogs::AnswerMessageBox(QMessageBox::StandardButton answer) {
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

std::vector<FileChoice> ScriptedDialogs::FileDialogs() const {
    QMutexLocker lock(&m_mutex);
    return m_files;
}

int ScriptedDialogs::Unexpected() const {
    QMutexLocker lock(&m_mutex);
    return m_unexpected;
}

// Empties the queues, the records and the count, but leaves the handlers installed.
void ScriptedDialogs::Clear() {
    QMutexLocker lock(&m_mutex);
    m_boxAnswers.clear();
    m_fileAnswers.clear();
    m_dialogAnswers.clear();
    m_boxes.clear();
    m_files.clear();
    m_unexpected = 0;
}
