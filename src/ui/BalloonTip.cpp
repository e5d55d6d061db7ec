/*
 * Draws one balloon-shaped tip window at a time. ShowBalloonTip closes the tip tracked in
 * s_current, creates the new one on the owner's top-level window, shows it and schedules its
 * close. The constructor loads the icon and calls Place. Place measures title and text, positions
 * the window above or below the anchor, builds the outline of the rounded box and its point, and
 * masks the window to it. paintEvent draws that outline and lays out the icon, title and text in
 * m_contents. An application-wide event filter closes the tip at a mouse press, and
 * WA_DeleteOnClose then deletes it.
 */
#include "BalloonTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int Margin = 8;
constexpr int Gap = 6;
constexpr int IconSize = 16;
constexpr int MaxTextWidth = 300;
constexpr int Radius = 6;
constexpr int PointHeight = 12;
constexpr int PointWidth = 14;
// How far left of the point the box begins, where the screen allows.
constexpr int PointInset = 18;

// Reads null once the tip is deleted, so a closed tip is never touched afterwards.
QPointer<BalloonTip> s_current;

// InfoIcon and any unlisted value give the information pixmap.
QStyle::StandardPixmap standardPixmap(int icon)
{
    switch (icon) {
    case BalloonTip::WarningIcon:
        return QStyle::SP_MessageBoxWarning;
    case BalloonTip::ErrorIcon:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

BalloonTip *BalloonTip::ShowBalloonTip(QWidget *parent, int icon, const QString &title,
                                       const QString &text, const QPoint &globalPos,
                                       int hideAfterMs)
{
    if (s_current)
        s_current->close();
    auto *tip = new BalloonTip(parent ? parent->window() : nullptr, icon, title, text, globalPos);
    s_current = tip;
    tip->show();
    // The timer's context is the tip, so the timer is dropped if the tip is deleted before it
    // fires.
    QTimer::singleShot(hideAfterMs, tip, &QWidget::close);
    return tip;
}

BalloonTip *BalloonTip::Current()
{
    // Checks visibility too, because a closed tip may not be deleted yet.
    return s_current && s_current->isVisible() ? s_current.data() : nullptr;
}

BalloonTip::BalloonTip(QWidget *parent, int icon, const QString &title, const QString &text,
                       const QPoint &globalPos)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_title(title), m_text(text)
{
    setObjectName(QStringLiteral("BalloonTip"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The tool tip palette gives the same colours as ordinary tips.
    setPalette(QToolTip::palette());
    // With NoIcon, m_icon stays null; Place and paintEvent then leave out the icon and its gap.
    if (icon != NoIcon)
        m_icon = style()->standardIcon(standardPixmap(icon)).pixmap(IconSize, IconSize);
    Place(globalPos);
    // Any press closes the tip, the one that showed it excepted: that one
    // has passed the application's filters already.
    qApp->installEventFilter(this);
}

void BalloonTip::Place(const QPoint &globalPos)
{
    // The title is measured in bold, the font paintEvent draws it in.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QRect titleRect = titleMetrics.boundingRect(m_title);
    const QRect textRect =
        fontMetrics().boundingRect(QRect(0, 0, MaxTextWidth, 1000), Qt::TextWordWrap, m_text);
    const int iconWidth = m_icon.isNull() ? 0 : IconSize + Gap;
    const int headHeight = std::max(titleMetrics.height(), m_icon.isNull() ? 0 : IconSize);
    // Margins on both sides, plus the wider of the head line and the wrapped text, plus 1. For
    // example, with no icon, a 120-pixel title and a 300-pixel text: 16 + 300 + 1 = 317.
    const int boxWidth = 2 * Margin + std::max(iconWidth + titleRect.width(), textRect.width()) + 1;
    const int boxHeight = 2 * Margin + headHeight + Gap + textRect.height();

    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a one-pixel area at the point stands in as the screen, and the clamps
    // below then use it.
    const QRect area = screen ? screen->availableGeometry() : QRect(globalPos, QSize(1, 1));
    // Below the pointer with the point up, unless the screen ends first.
    const bool below = globalPos.y() + PointHeight + boxHeight <= area.bottom();
    // The box starts PointInset left of the pointer, but not so far right that it leaves the
    // screen, and never left of its left edge. For example, x = 1000 on a screen 1920 wide with a
    // 317-pixel box gives left = min(982, 1602) = 982.
    const int left =
        std::max(area.left(), std::min(globalPos.x() - PointInset, area.right() - boxWidth));
    const int top = below ? globalPos.y() : globalPos.y() - PointHeight - boxHeight;
    // One extra pixel each way holds the half-pixel offset border, and the point's height is added
    // above or below the box.
    setGeometry(left, top, boxWidth + 1, boxHeight + PointHeight + 1);
    m_anchor = globalPos;

    const int boxTop = below ? PointHeight : 0;
    // The 0.5 offsets put the 1-pixel pen on pixel centres.
    const QRectF box(0.5, boxTop + 0.5, boxWidth, boxHeight);
    // Keeps the point on the straight part of the edge, clear of the rounded corners. Usually
    // globalPos.x() - left is PointInset, so the point's vertical side sits at the pointer's x.
    const qreal pointX =
        std::clamp<qreal>(globalPos.x() - left, Radius + 1, boxWidth - Radius - PointWidth - 1);
    const qreal baseY = below ? box.top() : box.bottom();
    const qreal tipY = below ? 0.5 : boxTop + boxHeight + PointHeight + 0.5;
    QPainterPath point;
    point.moveTo(pointX, baseY);
    point.lineTo(pointX, tipY);
    point.lineTo(pointX + PointWidth, baseY);
    point.closeSubpath();
    QPainterPath rounded;
    rounded.addRoundedRect(box, Radius, Radius);
    // The union drops the line where the point meets the box, leaving one outline.
    m_outline = rounded.united(point).simplified();
    m_contents =
        QRect(Margin + 1, boxTop + Margin + 1, boxWidth - 2 * Margin, boxHeight - 2 * Margin);

    // Without a compositor a translucent window would show black corners.
    // The outline is drawn without smoothing, so that every pixel the mask
    // lets through is painted.
    QPainterPath shape = m_outline;
    // The stroke widens the mask by the pen's width, so the border line is not cut off.
    // WindingFill lets the overlapping paths add up.
    shape.addPath(QPainterPathStroker().createStroke(m_outline));
    setMask(QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The few pixels the mask lets through beyond the outline.
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(m_outline);

    QFont bold = font();
    bold.setBold(true);
    // Must match Place's head height, or the text would not fit the measured box.
    const int headHeight = std::max(QFontMetrics(bold).height(), m_icon.isNull() ? 0 : IconSize);
    QRect head(m_contents.topLeft(), QSize(m_contents.width(), headHeight));
    if (!m_icon.isNull()) {
        // The icon is centred vertically within the head line.
        painter.drawPixmap(head.left(), head.top() + (headHeight - IconSize) / 2, m_icon);
        head.setLeft(head.left() + IconSize + Gap);
    }
    painter.setFont(bold);
    painter.drawText(head, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    painter.setFont(font());
    const QRect body = m_contents.adjusted(0, headHeight + Gap, 0, 0);
    painter.drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

bool BalloonTip::eventFilter(QObject *watched, QEvent *event)
{
    // Any press anywhere, on the tip itself included, closes it. The event is not consumed and
    // still reaches its target.
    if (event->type() == QEvent::MouseButtonPress ||
        event->type() == QEvent::NonClientAreaMouseButtonPress)
        close();
    return QWidget::eventFilter(watched, event);
}
