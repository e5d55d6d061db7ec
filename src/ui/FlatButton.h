#pragma once

#include <QColor>
#include <QToolButton>

// A flat picture button of the main window's tool bars: its picture with the
// caption beside it, a soft light under the mouse, sunk while pressed and
// greyed when disabled. It draws itself and carries the skin's marker, so
// the skin leaves it alone whatever bar it sits on.
class FlatButton : public QToolButton
{
    Q_OBJECT

public:
    // picture: the name of the button's picture; captionColour: the
    // caption's colour over the bar's picture.
    FlatButton(const QString &text, const QString &picture, const QColor &captionColour,
               QWidget *parent = nullptr);

    const QString &PictureName() const { return m_picture; }
    QColor CaptionColour() const { return m_captionColour; }
    // The room the picture and the whole caption need.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_picture;
    QColor m_captionColour;
};
