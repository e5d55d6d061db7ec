/*
 * Renders SVG resources into pixmaps and icons at the size and pixel ratio they are shown at.
 * Picture keeps each rendering in the shared pixmap cache under a key of name, size and ratio;
 * Icon renders the natural size at ratios 1 and 2 and derives brightened and greyed modes from
 * each; ButtonStates loads a picture button's three pictures.
 */
#include "Pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

QImage render(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(Pictures::Path(name));
    // A missing or unreadable resource, or an empty size, gives a null image, which callers treat
    // as no picture.
    if (!renderer.isValid() || size.isEmpty())
        return QImage();
    // 16x16 at ratio 2 makes a 32x32 image; setting the ratio after painting makes it count as
    // 16x16 again.
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// The mouse-over picture: the same drawing with a light sheen over it.
QImage brightened(QImage image)
{
    QPainter painter(&image);
    // SourceAtop paints only where the drawing already has colour, so its transparent surroundings
    // stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()),
                     QColor(255, 255, 255, 70));
    return image;
}

// The disabled picture: grey and faint, keeping the outline's transparency.
QImage greyed(QImage image)
{
    // The premultiplied image is converted first, so qGray sees true colours and qRgba may set a
    // lower alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // An opaque pixel keeps 255*45/100 = 114 of its alpha.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 45 / 100);
        }
    }
    return image;
}

} // namespace

QString Pictures::Path(const QString &name)
{
    return QStringLiteral(":/pictures/") + name + QStringLiteral(".svg");
}

bool Pictures::Exists(const QString &name)
{
    return QFile::exists(Path(name));
}

QSize Pictures::NaturalSize(const QString &name)
{
    return QSvgRenderer(Path(name)).defaultSize();
}

QPixmap Pictures::Picture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    const QString key = QStringLiteral("korvel:%1:%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(render(name, size, devicePixelRatio));
    // A null rendering is not cached, so a missing picture is tried again on every request.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon Pictures::Icon(const QString &name)
{
    QIcon icon;
    const QSize size = NaturalSize(name);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage normal = render(name, size, ratio);
        // A failed rendering gives an empty icon, never one with only some sizes.
        if (normal.isNull())
            return QIcon();
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(brightened(normal)), QIcon::Active);
        icon.addPixmap(QPixmap::fromImage(greyed(normal)), QIcon::Disabled);
    }
    return icon;
}

std::array<QPixmap, 3> Pictures::ButtonStates(const QString &name)
{
    std::array<QPixmap, 3> states;
    const char *suffixes[3] = {"_normal", "_hover", "_pressed"};
    for (int state = 0; state < 3; ++state) {
        const QString picture = name + QLatin1String(suffixes[state]);
        // No ratio is given, so button pictures render at ratio 1.
        states[state] = Picture(picture, NaturalSize(picture));
    }
    return states;
}
