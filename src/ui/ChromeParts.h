#pragma once

#include <QRect>
#include <QString>

class FlatButton;
class PicturePanel;
class QColor;
class QLabel;
class QPushButton;
class QWidget;

// The pieces the windows are built of, each named and placed at once.
namespace ChromeParts {

QWidget *Panel(QWidget *parent, const char *name, const QRect &geometry);
// A region whose look is the named picture.
PicturePanel *Picture(QWidget *parent, const char *name, const QString &picture,
                      const QRect &geometry);
// A white margin strip between the regions; the skin leaves it alone.
QWidget *Strip(QWidget *parent, const char *name, const QRect &geometry);
// name may be null for a label no code refers to.
QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
FlatButton *Flat(QWidget *parent, const char *name, const QString &text, const QString &picture,
                 const QColor &captionColour, const QRect &geometry);

} // namespace ChromeParts
