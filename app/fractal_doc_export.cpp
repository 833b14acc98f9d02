#include "app/fractal_doc.h"

#include "engine/atomic_file.h"
#include "engine/build_context.h"
#include "platform/modal/prompts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kBitmapFilter = QStringLiteral("Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png||");

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error)).left(200);
}

// BMP and ICO files come from the build context; the result is the reason of a failure, or empty.
QString WriteContextFile(const BuildContext& context, const QString& path, bool icon) {
    const int error = WriteFileAtomically(QFile::encodeName(path).toStdString(), [&](std::FILE* file) {
        if (!icon)
            return context.WriteBmp(file);
        context.WriteIcon(file);
        return true;
    });
    return error ? SystemErrorText(error) : QString();
}

// The pixel buffer upright, with its alpha channel when the background was half transparent.
QImage ContextImage(const BuildContext& context) {
    const bool wide = context.bitsPerPixel == 32;
    const QImage::Format format =
        wide ? (context.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32) : QImage::Format_BGR888;
    const int width = static_cast<int>(context.width);
    const int height = static_cast<int>(context.height);
    QImage image(width, height, format);
    if (image.isNull() || !context.pixels)
        return QImage();
    // Both keep blue, green, red (, alpha) in memory order; the buffer's rows are bottom-up.
    const qsizetype rowBytes = qsizetype(width) * (wide ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), context.pixels + qsizetype(height - 1 - y) * context.stride,
                    static_cast<size_t>(rowBytes));
    return image;
}

QString WritePng(const BuildContext& context, const QString& path) {
    const QImage image = ContextImage(context);
    if (image.isNull())
        return SystemErrorText(ENOMEM);
    // Encoded in memory first, so that the file is written like every other one.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    if (!writer.write(image))
        return writer.errorString().left(200);
    const QByteArray& bytes = encoded.data();
    const int error = WriteFileAtomically(QFile::encodeName(path).toStdString(), [&bytes](std::FILE* file) {
        return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file) ==
               static_cast<size_t>(bytes.size());
    });
    return error ? SystemErrorText(error) : QString();
}

} // namespace

QString AddIconFilter(const QString& filter, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, filter.size());
    return filter.left(position) + QStringLiteral("Icon Files (*.ico)|*.ico|") + filter.mid(position);
}

QString DefaultImageName(const QString& title) {
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? title.left(dot) : title;
}

void CFractalDoc::OnSaveBitmapAs() {
    if (!context->imageComplete || IsBuilding()) {
        AskUser(QStringLiteral("Build Fractal First!"), QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Error"));
        return;
    }
    const bool iconAllowed = context->CanSaveIcon();
    const QString filter =
        iconAllowed ? AddIconFilter(kBitmapFilter, kBitmapFilter.size() - 1) : kBitmapFilter;
    const std::optional<QString> chosen =
        ChooseFile(FileChoice{false, QString(), QStringLiteral("bmp"), DefaultImageName(GetTitle()), filter, true});
    if (!chosen)
        return;
    const QString path = *chosen;
    const QString extension = path.right(4).toLower();

    SetStatus("Saving...", true);
    QString failure;
    if (extension == QLatin1String(".png"))
        failure = WritePng(*context, path);
    else
        // Any other name gets a BMP file, and so does an icon name for a picture too large for one.
        failure = WriteContextFile(*context, path, extension == QLatin1String(".ico") && iconAllowed);
    if (!failure.isEmpty())
        AskUser(QStringLiteral("Error occurred while saving \"") + path + QStringLiteral("\":\n") + failure,
                QMessageBox::Ok, QMessageBox::Critical);
    SetStatus("Ready", false);
}
