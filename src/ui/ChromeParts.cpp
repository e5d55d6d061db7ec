/*
 * Creates a child widget of one kind under parent, gives it an object name and a geometry, and
 * returns it; parent owns each result through Qt's parent–child ownership. Strip goes further: it
 * fills its background with the skin's "strip" colour and excludes itself from the skin.
 */
#include "ChromeParts.h"

#include "FlatButton.h"
#include "PicturePanel.h"
#include "Skin.h"

#include <QLabel>
#include <QPushButton>

namespace ChromeParts {

QWidget *Panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    return panel;
}

PicturePanel *Picture(QWidget *parent, const char *name, const QString &picture,
                      const QRect &geometry)
{
    auto *panel = new PicturePanel(picture, parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    return panel;
}

QWidget *Strip(QWidget *parent, const char *name, const QRect &geometry)
{
    QWidget *strip = Panel(parent, name, geometry);
    // Needed so the Window colour set below is actually painted behind the strip.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Skin::Colour("strip"));
    strip->setPalette(palette);
    Skin::Exclude(strip);
    return strip;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    // With a null name, the label keeps an empty object name.
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

FlatButton *Flat(QWidget *parent, const char *name, const QString &text, const QString &picture,
                 const QColor &captionColour, const QRect &geometry)
{
    auto *button = new FlatButton(text, picture, captionColour, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace ChromeParts
