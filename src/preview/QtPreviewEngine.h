#pragma once

#include "PreviewEngine.h"

#include <QPointer>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// Playback through Qt Multimedia (GStreamer on Linux). The player, its
// audio output and the video widget are made on the first Open: starting
// the media framework and a video surface takes the better part of a second,
// which a program that never previews should not spend at start-up.
class QtPreviewEngine : public PreviewEngine
{
    Q_OBJECT

public:
    QtPreviewEngine();
    ~QtPreviewEngine() override;

    void SetVideoWindow(QWidget *window) override;
    void Open(const QString &path) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    State CurrentState() const override;
    qint64 DurationMs() const override;
    qint64 PositionMs() const override;
    void Seek(qint64 positionMs) override;

private:
    void Activate();

    // The pane's window, and the video widget made inside it.
    QPointer<QWidget> m_videoWindow;
    QPointer<QVideoWidget> m_videoWidget;
    // The player goes before the output it plays to.
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
};
