#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QThread;
class QVideoWidget;
class QWidget;

// Playback through Qt Multimedia (GStreamer on Linux), the engine of the
// program's playback plugin. It offers what PreviewEngine asks of an engine
// as invokable methods and signals of the same names, which the program's
// PluginPreviewEngine calls.
//
// The player and the video widget are made on the first Open or by
// WarmUp: starting the media framework and a video surface takes the better
// part of a second, which the program's start should not spend. The sound
// output is set on the first Open only: setting it opens a sound device.
class QtPreviewEngine : public QObject
{
    Q_OBJECT

public:
    explicit QtPreviewEngine(QObject *parent = nullptr);
    ~QtPreviewEngine() override;

    Q_INVOKABLE void SetVideoWindow(QWidget *window);
    Q_INVOKABLE void Open(const QString &path);
    Q_INVOKABLE void Play();
    Q_INVOKABLE void Pause();
    Q_INVOKABLE void Stop();
    // A PreviewEngine::State.
    Q_INVOKABLE int CurrentState() const;
    Q_INVOKABLE qint64 DurationMs() const;
    Q_INVOKABLE qint64 PositionMs() const;
    Q_INVOKABLE void Seek(qint64 positionMs);
    // Starts the media framework and its video surface in short steps while
    // the program idles, and loads the decoders meanwhile on a thread of its
    // own; warmedUp() follows when both are done.
    Q_INVOKABLE void WarmUp();

Q_SIGNALS:
    void stateChanged();
    void endOfMedia();
    void failed(const QString &errorText);
    void warmedUp();

private:
    void CreateVideoWidget();
    void CreatePlayer();
    void FinishWarmUp();

    // The pane's window, and the video widget made inside it.
    QPointer<QWidget> m_videoWindow;
    QPointer<QVideoWidget> m_videoWidget;
    std::unique_ptr<QMediaPlayer> m_player;
    // Made by the first Open; until then the engine has opened no file.
    QAudioOutput *m_audioOutput = nullptr;
    // Loads the decoders while the window idles; waited for on destruction.
    QThread *m_decoderLoading = nullptr;
    bool m_warming = false;
    int m_warmUpParts = 0;
};
