#include "PictureButton.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PictureButton::PictureButton(const std::array<QPixmap, 3> &pictures, QWidget *parent)
    : QWidget(parent), m_pictures(pictures)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(m_pictures[Normal].deviceIndependentSize().toSize());
}

void PictureButton::WatchSurroundings(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets)
        Watch(widget);
}

// A region's controls are part of it: a move over the settings bar inside
// panBottomRight is a move over panBottomRight. Picture buttons are not
// surroundings; they keep their own state.
void PictureButton::Watch(QWidget *widget)
{
    if (qobject_cast<PictureButton *>(widget))
        return;
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        Watch(child);
}

void PictureButton::ShowState(int state)
{
    m_state = state;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_pictures[m_state]);
}

void PictureButton::mouseMoveEvent(QMouseEvent *)
{
    if (m_state == Normal)
        ShowState(Hover);
}

void PictureButton::mousePressEvent(QMouseEvent *)
{
    if (m_state != Pressed)
        ShowState(Pressed);
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The button holds the mouse from press to release, so the release
    // arrives here even outside it; only a release over it is a click.
    if (m_state == Pressed)
        ShowState(Hover);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

bool PictureButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && isVisible() && m_state != Normal)
        ShowState(Normal);
    // Controls added to a watched region later are watched as well, once
    // they are whole.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            Watch(child);
    }
    return QWidget::eventFilter(watched, event);
}

std::array<QPixmap, 3> PictureButton::MakePictures(const QString &caption, const QColor &base,
                                                   const QSize &size)
{
    const QColor faces[3] = {base, base.lighter(125), base.darker(130)};
    std::array<QPixmap, 3> pictures;
    for (int state = 0; state < 3; ++state) {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face = QRectF(picture.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QLinearGradient gradient(face.topLeft(), face.bottomLeft());
        gradient.setColorAt(0, faces[state].lighter(140));
        gradient.setColorAt(1, faces[state]);
        QPainterPath outline;
        outline.addRoundedRect(face, 12, 12);
        painter.fillPath(outline, gradient);
        painter.setPen(QPen(faces[state].darker(160), 2));
        painter.drawPath(outline);
        QFont font = painter.font();
        font.setPixelSize(size.height() / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The pressed picture sinks by a pixel.
        const int shift = state == Pressed ? 1 : 0;
        painter.drawText(face.translated(shift, shift), Qt::AlignCenter, caption);
        pictures[state] = picture;
    }
    return pictures;
}
