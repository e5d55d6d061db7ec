/*
 * Paints its named picture stretched over the whole panel, rendered at the widget's current size
 * and pixel ratio on each paint.
 */
#include "PicturePanel.h"

#include "Pictures.h"

#include <QPainter>

PicturePanel::PicturePanel(const QString &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture)
{
    Q_ASSERT_X(Pictures::Exists(picture), "PicturePanel", qPrintable(picture));
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), Pictures::Picture(m_picture, size(), devicePixelRatioF()));
}
