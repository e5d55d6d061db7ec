#pragma once

#include <QSlider>

// The preview's position bar in whole seconds. It knows when the user holds
// it, so that playback does not pull the thumb from under the mouse, and
// asks for a seek when the user lets go or moves it with the keys.
class PreviewTrackBar : public QSlider
{
    Q_OBJECT

public:
    explicit PreviewTrackBar(QWidget *parent = nullptr);

    // The left mouse button went down on the bar and is not yet released.
    bool Held() const { return m_held; }

Q_SIGNALS:
    // The user put the thumb at position.
    void seekRequested(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_held = false;
};
