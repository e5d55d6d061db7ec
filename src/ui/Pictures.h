#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>

// The program's pictures: drawings kept as SVG resources under
// ":/pictures/", rendered at the size they are shown at, so they stay sharp
// on any screen.
class Pictures
{
public:
    // The picture called name ("toolbar" for ":/pictures/toolbar.svg") at
    // size in device-independent pixels; a null pixmap when there is none.
    static QPixmap Picture(const QString &name, const QSize &size, qreal devicePixelRatio = 1.0);
    // The picture at the size it was drawn for.
    static QSize NaturalSize(const QString &name);
    static bool Exists(const QString &name);
    static QString Path(const QString &name);

    // An icon for a flat button: the picture in its normal mode, brightened
    // for the mouse over it (the Active mode) and greyed when disabled.
    static QIcon Icon(const QString &name);

    // The three pictures of a picture button, normal, hover and pressed:
    // name + "_normal", "_hover" and "_pressed" at their drawn size.
    static std::array<QPixmap, 3> ButtonStates(const QString &name);
};
