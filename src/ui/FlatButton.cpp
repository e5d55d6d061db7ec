/*
 * Draws a tool bar button by hand: a rounded light under the mouse or while pressed, a dotted
 * frame for keyboard focus, the icon at the left margin and the caption beside it, both moved a
 * pixel while pressed. The constructor sizes the icon at its picture's natural size and marks the
 * button so the skin leaves it out.
 */
#include "FlatButton.h"

#include "Pictures.h"
#include "Skin.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace {

// Tight: "Move Down" fills its 85 pixels.
constexpr int Margin = 3;
// The gap between picture and caption; paintEvent places the caption with the same Margin and
// Spacing that sizeHint counts, so a change here moves both.
constexpr int Spacing = 3;

} // namespace

FlatButton::FlatButton(const QString &text, const QString &picture, const QColor &captionColour,
                       QWidget *parent)
    : QToolButton(parent), m_picture(picture), m_captionColour(captionColour)
{
    setText(text);
    setIcon(Pictures::Icon(picture));
    setIconSize(Pictures::NaturalSize(picture));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    Skin::Exclude(this);
}

QSize FlatButton::sizeHint() const
{
    const QSize picture = iconSize();
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    // A 16x16 picture and a 60x13 caption give 3+16+3+60+3 = 85 by max(16,13)+6 = 22.
    return QSize(Margin + picture.width() + Spacing + caption.width() + Margin,
                 qMax(picture.height(), caption.height()) + 2 * Margin);
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool enabled = isEnabled();
    // A disabled button is never shown pressed or lit, whatever the mouse does.
    const bool pressed = enabled && isDown();
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pressed || hovered) {
        painter.setPen(Skin::Colour("flatBorder"));
        painter.setBrush(Skin::Colour(pressed ? "flatPressed" : "flatHover"));
        // The half-pixel inset puts the one-pixel antialiased outline on pixel centres, wholly
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

    // Reached with the keyboard: a dotted frame shows where the focus is.
    if (hasFocus() && (option.state & QStyle::State_HasFocus)) {
        painter.setPen(QPen(m_captionColour, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }

    const int shift = pressed ? 1 : 0;
    const QSize pictureSize = iconSize();
    const QRect pictureRect(Margin + shift, (height() - pictureSize.height()) / 2 + shift,
                            pictureSize.width(), pictureSize.height());
    // Active is the brightened picture and Disabled the greyed one that Pictures::Icon adds to the
    // icon.
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : hovered ? QIcon::Active : QIcon::Normal;
    icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);

    // The caption starts after the shifted picture, so it moves right with it, and its top moves
    // down by the same shift.
    const QRect captionRect(pictureRect.right() + 1 + Spacing, shift,
                            width() - pictureRect.right() - 1 - Spacing, height());
    painter.setPen(enabled ? m_captionColour : Skin::Colour("disabledText"));
    painter.setFont(font());
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}
