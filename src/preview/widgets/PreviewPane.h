#pragma once

#include "PreviewEngine.h"

#include <QWidget>

#include <memory>

class QLabel;
class QTimer;
class QToolButton;
class PreviewTrackBar;

// The preview pane: the engine's video window, the position bar, the play,
// pause / resume and stop buttons and the position label. Which file plays
// is the main window's business; the pane plays what it is given.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    // Plays through engine, or through the program's playback plugin when
    // none is given.
    explicit PreviewPane(QWidget *parent = nullptr, std::unique_ptr<PreviewEngine> engine = {});
    ~PreviewPane() override;

    PreviewEngine &Engine() { return *m_engine; }

    // Plays the file from its beginning, whatever played before.
    void PlayFile(const QString &path);
    // Pauses while playing, plays on while paused; otherwise nothing.
    void PauseOrResume();
    void Stop();

    // Warms the engine up (PreviewEngine::WarmUp) as soon as the pane has
    // been drawn once.
    void WarmUpWhenDrawn();

    // The bar's timer, once a second while playing: the range and the
    // position from the engine, then TrackBarTimer. Nothing while the user
    // holds the bar.
    void UpdateTrackBar();
    // The label from the bar's position.
    void TrackBarTimer();

    QWidget *VideoWindow1 = nullptr;
    PreviewTrackBar *TrackBar = nullptr;
    QToolButton *sbtnPlay = nullptr;
    QToolButton *sbtnPause = nullptr;
    QToolButton *sbtnStop = nullptr;
    QLabel *labPreviewTime = nullptr;
    QTimer *timerTrackBar = nullptr;

Q_SIGNALS:
    // The engine cannot play the file given last: once per file, after the
    // engine has been stopped.
    void playbackFailed(const QString &errorText);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void CreateControls();
    void EngineStateChanged();
    void EngineFailed(const QString &errorText);
    void Seek(int position);

    std::unique_ptr<PreviewEngine> m_engine;
    // Counts the files given, so that a late failure stops only its own.
    quint64 m_fileNumber = 0;
    // Whether the file given last has already been reported as unplayable.
    bool m_failureReported = false;
    bool m_warmUpWhenDrawn = false;
};
