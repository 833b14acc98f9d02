/*
 * Shows open and save dialogs, or hands them to a replaceable handler. DoModal fills in the title,
 * takes a copy of the handler under a lock, and then either calls the handler on the calling
 * thread or runs the real Qt dialog on the interface thread. The answer's path then gets an
 * extension taken from the chosen file type when it has none. FilterExtension and
 * QtFilterFromPipes read the pipe-separated filter format used by the rest of the framework.
 */
#include "platform/framework/file_dialog.h"

#include "platform/framework/gui_thread.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>

namespace {

// The handler is shared by every thread that may call DoModal, so it is only read or replaced
// under this mutex.
QMutex g_handlerMutex;
FileDialogHandler g_handler;

QString ExtensionFor(const FileDialogRequest& r, int filterIndex) {
    // Without a default extension no extension is ever added, whatever the filter says. Otherwise
    // the chosen type's extension wins, for example "txt" for "*.txt", and types such as "*.*"
    // fall back to the default.
    if (r.defaultExtension.isEmpty())
        return QString();
    const QString typed = FilterExtension(r.filter, filterIndex);
    return typed.isEmpty() ? r.defaultExtension : typed;
}

std::optional<FileDialogAnswer> showReal(const FileDialogRequest& r) {
    QFileDialog dialog(r.owner, r.title);
    dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST forces an existing file.
    dialog.setFileMode(r.open && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    const QStringList filters = QtFilterFromPipes(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    // The dialog adds the extension itself, so that it asks about overwriting the file really meant.
    dialog.setDefaultSuffix(ExtensionFor(r, 0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        // A filter name that is not found gives index -1. FilterExtension returns empty for it, so
        // the default extension applies.
        dialog.setDefaultSuffix(ExtensionFor(r, int(filters.indexOf(chosen))));
    });
    if (!(r.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    // A rejected dialog, or one with no selection, counts as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileDialogAnswer{dialog.selectedFiles().constFirst(),
                            std::max(0, int(filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

void AfxSetFileDialogHandler(FileDialogHandler handler) {
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(handler);
}

QString FilterExtension(const QString& filter, int index) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Type n has its patterns at part 2n+1. In "Text (*.txt)|*.txt|All (*.*)|*.*||", type 0 reads
    // "*.txt" and type 1 reads "*.*".
    if (index < 0 || 2 * qsizetype(index) + 1 >= parts.size())
        return QString();
    const QString first = parts[2 * index + 1].split(QLatin1Char(';')).constFirst().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString extension = first.mid(2);
    // Wildcards are rejected, so "*.*" (extension "*") and "*.tx?" both give empty, while "*.txt"
    // gives "txt".
    const bool plain = !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
                       !extension.contains(QLatin1Char('?'));
    return plain ? extension : QString();
}

QString QtFilterFromPipes(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        // An empty name ends the list, which is how the trailing "||" stops the loop.
        if (name.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        // A name that already shows its patterns in parentheses gets Qt's form of them.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // open > 0 keeps a name that starts with "(" as it is. For "Text (*.txt)", the name is cut
        // back to "Text".
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        // The filter "Text (*.txt)|*.txt|All (*.*)|*.*||" becomes "Text (*.txt);;All (*.*)".
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

CFileDialog::CFileDialog(bool open, const QString& defaultExtension, const QString& fileName, UINT flags,
                         const QString& filter, QWidget* owner) {
    m_request.open = open;
    m_request.defaultExtension = defaultExtension;
    m_request.fileName = fileName;
    m_request.flags = flags;
    m_request.filter = filter;
    m_request.owner = owner;
}

int CFileDialog::DoModal() {
    m_request.title =
        m_title.isEmpty() ? (m_request.open ? QStringLiteral("Open") : QStringLiteral("Save As")) : m_title;
    FileDialogHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        // The handler is copied under the lock and called after the lock is released. A handler
        // that sets a new handler therefore does not block on this mutex.
        handler = g_handler;
    }
    std::optional<FileDialogAnswer> chosen =
        handler ? handler(m_request) : RunOnGuiThread([this] { return showReal(m_request); });
    // An answer with an empty path counts as Cancel.
    if (!chosen || chosen->path.isEmpty())
        return IDCANCEL;
    m_path = chosen->path;
    const QString extension = ExtensionFor(m_request, chosen->filterIndex);
    // For example, "/tmp/out" with the type "*.txt" becomes "/tmp/out.txt". "/tmp/out.dat" and
    // "/tmp/out." are left as they are.
    if (!extension.isEmpty() && QFileInfo(m_path).suffix().isEmpty() && !m_path.endsWith(QLatin1Char('.')))
        m_path += QLatin1Char('.') + extension;
    return IDOK;
}

QString CFileDialog::GetFileName() const {
    // Both this and GetFileExt are derived from m_path, which stays empty unless DoModal returned
    // IDOK.
    return QFileInfo(m_path).fileName();
}
QString CFileDialog::GetFileExt() const {
    return QFileInfo(m_path).suffix();
}
