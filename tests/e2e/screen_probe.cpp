// Looks at the X screen for the desktop test: grabs it, and finds a text on a
// grabbed picture by drawing that text as the program's widgets draw it (same
// Qt, same fonts, same display) and searching for its shape. This reads what
// the user sees without any help from the program.
//
//   screen_probe grab OUT.png               the whole screen into a PNG file
//   screen_probe find SHOT.png TEXT [CLASS [X Y W H]]
//                                           "x y" of the text's centre on the
//                                           picture (or within the rectangle),
//                                           drawn in CLASS's font (QMenuBar,
//                                           QPushButton, ...; "&" marks a
//                                           mnemonic); exit 1 when absent
//   screen_probe size IMAGE                 "WIDTHxHEIGHT" of an image file

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <optional>

namespace {

// Glyph pixels drawn at nearly full cover must be dark on the screen, pixels the
// text leaves untouched must be light; a few may differ where edges blend.
constexpr int kInkAlpha = 200;
constexpr int kDarkLimit = 110;
constexpr int kLightLimit = 150;
constexpr double kAllowedMisses = 0.04;

struct Mask {
    QList<QPoint> ink;
    QList<QPoint> clear;
    QSize size;
};

// Widgets centre their texts, so a text may start between two pixels; it is
// drawn at quarter-pixel offsets, one mask each.
Mask TextMask(const QString& text, const QFont& font, QPointF offset) {
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 4000, 400), Qt::TextShowMnemonic, text);
    QImage picture(bounds.size() + QSize(3, 3), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(1, 1) + offset, QSizeF(bounds.size())), Qt::TextShowMnemonic, text);
    }
    Mask mask;
    mask.size = picture.size();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            if (alpha >= kInkAlpha)
                mask.ink.append({x, y});
            else if (alpha == 0)
                mask.clear.append({x, y});
        }
    return mask;
}

bool Matches(const QImage& shot, const Mask& mask, int left, int top) {
    const auto allowed = [](qsizetype n) { return qsizetype(double(n) * kAllowedMisses); };
    qsizetype misses = 0;
    for (const QPoint& p : mask.ink)
        if (qGray(shot.pixel(left + p.x(), top + p.y())) > kDarkLimit && ++misses > allowed(mask.ink.size()))
            return false;
    misses = 0;
    for (const QPoint& p : mask.clear)
        if (qGray(shot.pixel(left + p.x(), top + p.y())) < kLightLimit &&
            ++misses > allowed(mask.clear.size()))
            return false;
    return true;
}

std::optional<QPoint> FindText(const QImage& shot, QRect area, const QString& text, const char* widgetClass) {
    const QFont font = QApplication::font(widgetClass);
    QList<Mask> masks;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
            masks.append(TextMask(text, font, QPointF(dx / 4.0, dy / 4.0)));
    if (masks.front().ink.isEmpty())
        return std::nullopt;
    area &= shot.rect();
    const QSize size = masks.front().size;
    for (int top = area.top(); top + size.height() <= area.bottom() + 1; ++top)
        for (int left = area.left(); left + size.width() <= area.right() + 1; ++left)
            for (const Mask& mask : masks)
                if (Matches(shot, mask, left, top))
                    return QPoint(left + size.width() / 2, top + size.height() / 2);
    return std::nullopt;
}

int Usage() {
    std::fputs("usage: screen_probe grab OUT.png | find SHOT.png TEXT [CLASS [X Y W H]] | size IMAGE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return Usage();
    const QString& command = args[1];
    if (command == QLatin1String("grab")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(args[2], "PNG")) {
            std::fprintf(stderr, "screen_probe: cannot grab the screen into %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("size")) {
        const QSize size = QImageReader(args[2]).size();
        if (!size.isValid()) {
            std::fprintf(stderr, "screen_probe: %s is no readable image\n", qPrintable(args[2]));
            return 1;
        }
        std::printf("%dx%d\n", size.width(), size.height());
        return 0;
    }
    if (command == QLatin1String("find") && args.size() >= 4) {
        const QImage shot = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        if (shot.isNull()) {
            std::fprintf(stderr, "screen_probe: cannot read %s\n", qPrintable(args[2]));
            return 2;
        }
        const QByteArray widgetClass = args.size() > 4 ? args[4].toLatin1() : QByteArray("QWidget");
        QRect area = shot.rect();
        if (args.size() >= 9)
            area = QRect(args[5].toInt(), args[6].toInt(), args[7].toInt(), args[8].toInt());
        const std::optional<QPoint> at = FindText(shot, area, args[3], widgetClass.constData());
        if (!at)
            return 1;
        std::printf("%d %d\n", at->x(), at->y());
        return 0;
    }
    return Usage();
}
