/*
 * Plays preview files through QMediaPlayer, building the video widget, audio output and player in
 * Activate on the first Open. Until then m_player is null, so Play, Pause, Stop and Seek do
 * nothing, CurrentState reports Uninitialized, and duration and position read 0. Activate relays
 * the player's playback-state changes as stateChanged, its EndOfMedia status as endOfMedia, and
 * its errors as failed.
 */
#include "QtPreviewEngine.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

QtPreviewEngine::QtPreviewEngine() = default;

QtPreviewEngine::~QtPreviewEngine() = default;

void QtPreviewEngine::SetVideoWindow(QWidget *window)
{
    m_videoWindow = window;
}

void QtPreviewEngine::Activate()
{
    if (m_videoWindow) {
        // The widget and its layout are children of the video window and go with it; once that
        // happens, the QPointer reads null.
        m_videoWidget = new QVideoWidget(m_videoWindow);
        // Black around the picture, like the window it fills.
        m_videoWidget->setAutoFillBackground(true);
        QPalette palette = m_videoWidget->palette();
        palette.setColor(QPalette::Window, Qt::black);
        m_videoWidget->setPalette(palette);
        // The layout makes the widget fill the window at any size, with no margin.
        auto *layout = new QVBoxLayout(m_videoWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_videoWidget);
        m_videoWidget->show();
    }
    m_audioOutput = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    // Without a sound device the output has nowhere to go; the picture
    // plays all the same.
    m_player->setAudioOutput(m_audioOutput.get());
    // Only when a video window was set before the first Open; otherwise no picture is shown.
    if (m_videoWidget)
        m_player->setVideoOutput(m_videoWidget.data());
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
            &PreviewEngine::stateChanged);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    Q_EMIT endOfMedia();
            });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &errorString) {
                // An error signal that carries NoError reports nothing.
                if (error == QMediaPlayer::NoError)
                    return;
                Q_EMIT failed(errorString.isEmpty() ? QStringLiteral("The file cannot be played.")
                                                    : errorString);
            });
}

void QtPreviewEngine::Open(const QString &path)
{
    // The first Open builds the player; later calls reuse it.
    if (!m_player)
        Activate();
    // The player keeps a source it is given again; clearing it first
    // rebuilds the playback for every file, also for the same one after a
    // failure or a change on disk.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtPreviewEngine::Play()
{
    if (m_player)
        m_player->play();
}

void QtPreviewEngine::Pause()
{
    if (m_player)
        m_player->pause();
}

void QtPreviewEngine::Stop()
{
    if (m_player)
        m_player->stop();
}

PreviewEngine::State QtPreviewEngine::CurrentState() const
{
    if (!m_player)
        return State::Uninitialized;
    // StoppedState breaks out to the shared return, so every player state maps to an engine state.
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::Playing;
    case QMediaPlayer::PausedState:
        return State::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::Stopped;
}

qint64 QtPreviewEngine::DurationMs() const
{
    return m_player ? m_player->duration() : 0;
}

qint64 QtPreviewEngine::PositionMs() const
{
    return m_player ? m_player->position() : 0;
}

void QtPreviewEngine::Seek(qint64 positionMs)
{
    if (m_player)
        m_player->setPosition(positionMs);
}
