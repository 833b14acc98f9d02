#include "platform/system/file_type.h"

#include <QDir>
#include <QFile>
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

bool writeIfChanged(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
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

    const bool mimeOk = writeIfChanged(
        dataHome + QStringLiteral("/mime/packages/") + baseName(info) + QStringLiteral(".xml"), xml.toUtf8());
    const bool desktopOk = writeIfChanged(dataHome + QStringLiteral("/applications/") + baseName(info) +
                                              QStringLiteral(".desktop"),
                                          desktop.toUtf8());
    return mimeOk && desktopOk;
}
