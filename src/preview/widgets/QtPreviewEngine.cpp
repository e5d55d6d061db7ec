#include "QtPreviewEngine.h"

#include "MediaFrameworkWarmUp.h"
#include "PreviewEngine.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// What WarmUp waits for: the video surface and player, and the decoders.
constexpr int WarmUpParts = 2;

} // namespace

QtPreviewEngine::QtPreviewEngine(QObject *parent) : QObject(parent) {}

QtPreviewEngine::~QtPreviewEngine()
{
    // Plugins still loading must not be unloaded under the thread.
    if (m_decoderLoading) {
        m_decoderLoading->wait();
        delete m_decoderLoading;
    }
    // The player goes before the output it plays to, a child.
    m_player.reset();
}

void QtPreviewEngine::SetVideoWindow(QWidget *window)
{
    m_videoWindow = window;
}

void QtPreviewEngine::CreateVideoWidget()
{
    if (m_videoWidget || !m_videoWindow)
        return;
    m_videoWidget = new QVideoWidget(m_videoWindow);
    // Black around the picture, like the window it fills.
    m_videoWidget->setAutoFillBackground(true);
    QPalette palette = m_videoWidget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_videoWidget->setPalette(palette);
    auto *layout = new QVBoxLayout(m_videoWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_videoWidget);
}

void QtPreviewEngine::CreatePlayer()
{
    if (m_player)
        return;
    CreateVideoWidget();
    if (m_videoWidget)
        m_videoWidget->show();
    m_player = std::make_unique<QMediaPlayer>();
    if (m_videoWidget)
        m_player->setVideoOutput(m_videoWidget.data());
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
            &QtPreviewEngine::stateChanged);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    Q_EMIT endOfMedia();
            });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &errorString) {
                if (error == QMediaPlayer::NoError)
                    return;
                Q_EMIT failed(errorString.isEmpty() ? QStringLiteral("The file cannot be played.")
                                                    : errorString);
            });
}

void QtPreviewEngine::WarmUp()
{
    if (m_warming || m_player) {
        if (!m_warming)
            Q_EMIT warmedUp();
        return;
    }
    m_warming = true;
    m_warmUpParts = WarmUpParts;
    m_decoderLoading = QThread::create(&MediaFrameworkWarmUp::LoadDecoders);
    connect(m_decoderLoading, &QThread::finished, this, &QtPreviewEngine::FinishWarmUp);
    m_decoderLoading->start(QThread::LowPriority);
    // One step per turn of the event loop, so the window goes on answering
    // between them: the framework with the video widget, then its surface
    // and the player.
    QTimer::singleShot(0, this, [this] {
        CreateVideoWidget();
        QTimer::singleShot(0, this, [this] {
            CreatePlayer();
            FinishWarmUp();
        });
    });
}

void QtPreviewEngine::FinishWarmUp()
{
    if (--m_warmUpParts > 0)
        return;
    m_warming = false;
    Q_EMIT warmedUp();
}

void QtPreviewEngine::Open(const QString &path)
{
    CreatePlayer();
    // The sound output opens the sound device: only when a file is to play.
    // Without a sound device the output has nowhere to go; the picture plays
    // all the same.
    if (!m_audioOutput) {
        m_audioOutput = new QAudioOutput(this);
        m_player->setAudioOutput(m_audioOutput);
    }
    // The player keeps a source it is given again; clearing it first
    // rebuilds the playback for every file, also for the same one after a
    // failure or a change on disk.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(path));
}

// A player made by WarmUp has no file yet: it acts only once opened.
void QtPreviewEngine::Play()
{
    if (m_audioOutput)
        m_player->play();
}

void QtPreviewEngine::Pause()
{
    if (m_audioOutput)
        m_player->pause();
}

void QtPreviewEngine::Stop()
{
    if (m_audioOutput)
        m_player->stop();
}

int QtPreviewEngine::CurrentState() const
{
    // Not opened yet, although the player may be warmed up.
    if (!m_audioOutput)
        return int(PreviewEngine::State::Uninitialized);
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return int(PreviewEngine::State::Playing);
    case QMediaPlayer::PausedState:
        return int(PreviewEngine::State::Paused);
    case QMediaPlayer::StoppedState:
        break;
    }
    return int(PreviewEngine::State::Stopped);
}

qint64 QtPreviewEngine::DurationMs() const
{
    return m_audioOutput ? m_player->duration() : 0;
}

qint64 QtPreviewEngine::PositionMs() const
{
    return m_audioOutput ? m_player->position() : 0;
}

void QtPreviewEngine::Seek(qint64 positionMs)
{
    if (m_audioOutput)
        m_player->setPosition(positionMs);
}
