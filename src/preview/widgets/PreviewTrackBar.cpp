/*
 * Turns a horizontal slider into the preview's seek bar. A left press marks the bar held and jumps
 * the thumb to the click before the normal drag begins. The release clears the hold and asks for a
 * seek at the value. A key that changes the value asks for one at once.
 */
#include "PreviewTrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

PreviewTrackBar::PreviewTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksAbove);
    // Empty until the pane sets the range from the engine; a page step of 1 moves one second.
    setRange(0, 0);
    setPageStep(1);
}

void PreviewTrackBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_held = true;
        // A click beside the thumb puts the thumb there, as media players
        // do, rather than stepping towards the click; the press then goes
        // on as a drag of the thumb.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            const QRect groove =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            // For example, a groove 200 wide at x 0 with a 20-wide handle gives a span of 180, and
            // a click at 110 gives x 100, so a 0 to 90 range yields 50.
            const int span = groove.width() - handle.width();
            const int x = event->position().toPoint().x() - groove.x() - handle.width() / 2;
            setValue(
                QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown));
        }
    }
    QSlider::mousePressEvent(event);
}

void PreviewTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handles the release first, so the value sent is final.
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_held) {
        m_held = false;
        Q_EMIT seekRequested(value());
    }
}

void PreviewTrackBar::keyPressEvent(QKeyEvent *event)
{
    const int before = value();
    QSlider::keyPressEvent(event);
    if (value() != before)
        Q_EMIT seekRequested(value());
}
