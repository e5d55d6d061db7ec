#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>

// A button made of three pictures: normal, hover and pressed. It changes
// picture only as the mouse moves onto it, presses and releases; moving
// away is noticed by the widgets around it (WatchSurroundings), which return
// it to normal.
class PictureButton : public QWidget
{
    Q_OBJECT

public:
    enum { Normal = 0, Hover = 1, Pressed = 2 };

    PictureButton(const std::array<QPixmap, 3> &pictures, QWidget *parent = nullptr);

    int State() const { return m_state; }
    // Mouse moves over these widgets, or over any control inside them, show
    // the normal picture again while this button is visible.
    void WatchSurroundings(const QList<QWidget *> &widgets);

    // Plain generated pictures with a caption, for buttons without drawn ones.
    static std::array<QPixmap, 3> MakePictures(const QString &caption, const QColor &base,
                                               const QSize &size);

Q_SIGNALS:
    // A left button pressed and released over the button.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowState(int state);
    void Watch(QWidget *widget);

    std::array<QPixmap, 3> m_pictures;
    int m_state = Normal;
};
