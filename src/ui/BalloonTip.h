#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

// A tip in a balloon: an icon, a bold title and a text in a rounded box
// whose point touches the place it explains. One is up at a time; it goes
// away by itself after a few seconds, or at the next mouse press anywhere in
// the program.
class BalloonTip : public QWidget
{
    Q_OBJECT

public:
    // Numbered as the platform's balloon tips number their icons.
    enum Icon { NoIcon = 0, InfoIcon = 1, WarningIcon = 2, ErrorIcon = 3 };
    static constexpr int DefaultHideAfterMs = 5000;

    // Shows a tip owned by parent's window with its point at globalPos, on
    // the screen; a tip still up goes away first.
    static BalloonTip *ShowBalloonTip(QWidget *parent, int icon, const QString &title,
                                      const QString &text, const QPoint &globalPos,
                                      int hideAfterMs = DefaultHideAfterMs);
    // The tip up now, or null.
    static BalloonTip *Current();

    QString Title() const { return m_title; }
    QString Text() const { return m_text; }
    // Where the point touches, in global coordinates.
    QPoint Anchor() const { return m_anchor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BalloonTip(QWidget *parent, int icon, const QString &title, const QString &text,
               const QPoint &globalPos);
    void Place(const QPoint &globalPos);

    QString m_title;
    QString m_text;
    QPixmap m_icon;
    QPoint m_anchor;
    // The box and its point, in the widget's coordinates.
    QPainterPath m_outline;
    QRect m_contents;
};
