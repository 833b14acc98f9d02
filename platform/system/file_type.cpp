#include "platform/system/file_type.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString baseName(const FileTypeInfo& info) {
    return info.typeId.toLower().replace(QLatin1Char('.'), QLatin1Char('-'));
}

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Desktop-entry Exec values quote arguments that hold blanks or special characters.
QString execQuoted(const QString& path) {
    QString escaped = path;
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        escaped.replace(c, QStringLiteral("\\") + c);
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The database tools may hang on a broken folder; start-up waits this long for each.
constexpr int kToolTimeoutMs = 10000;

enum class Written { Unchanged, Changed, Failed };

Written writeIfChanged(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return Written::Unchanged;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Written::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Written::Failed;
    // Qt 6.4's commit() misses a failed flush and would put an empty file in place of the old one.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return Written::Failed;
    }
    return file.commit() ? Written::Changed : Written::Failed;
}

bool fileContains(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

// File managers know a type only from the desktop's databases, which these tools rebuild from
// the files written here. Where a tool is not installed, whatever runs it later does the same.
void runIfInstalled(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (process.waitForStarted() && !process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

QString MimeTypeOf(const FileTypeInfo& info) {
    return QStringLiteral("application/x-") + baseName(info);
}

bool RegisterFileType(const FileTypeInfo& info) {
    if (info.typeId.isEmpty() || info.extension.isEmpty())
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString mime = MimeTypeOf(info);
    const QString glob =
        QLatin1Char('*') +
        (info.extension.startsWith(QLatin1Char('.')) ? info.extension : QLatin1Char('.') + info.extension);

    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mime, xmlEscaped(info.description), xmlEscaped(glob));
    QString desktop = QStringLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=%1\n"
                                     "Comment=%2\n"
                                     "Exec=%3 %f\n"
                                     "MimeType=%4;\n"
                                     "Terminal=false\n")
                          .arg(info.applicationName, info.description, execQuoted(info.executable), mime);
    if (!info.iconName.isEmpty())
        desktop += QStringLiteral("Icon=") + info.iconName + QLatin1Char('\n');

    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString applications = dataHome + QStringLiteral("/applications");
    const Written mimeFile = writeIfChanged(
        mimeFolder + QStringLiteral("/packages/") + baseName(info) + QStringLiteral(".xml"), xml.toUtf8());
    const Written desktopFile = writeIfChanged(
        applications + QLatin1Char('/') + baseName(info) + QStringLiteral(".desktop"), desktop.toUtf8());
    // The databases are rebuilt when a file changed or they do not hold the type yet.
    if (mimeFile == Written::Changed ||
        !QFile::exists(mimeFolder + QLatin1Char('/') + mime + QStringLiteral(".xml")))
        runIfInstalled(QStringLiteral("update-mime-database"), mimeFolder);
    if (desktopFile == Written::Changed ||
        !fileContains(applications + QStringLiteral("/mimeinfo.cache"),
                      (baseName(info) + QStringLiteral(".desktop")).toUtf8()))
        runIfInstalled(QStringLiteral("update-desktop-database"), applications);
    return mimeFile != Written::Failed && desktopFile != Written::Failed;
}
