#include "PreviewPane.h"

#include "PluginPreviewEngine.h"
#include "PreviewTrackBar.h"
#include "preview/PreviewTimeline.h"
#include "tasks/TimeText.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor PaneColour(38, 48, 61);
const QColor SymbolColour(235, 235, 235);
// The face a button shows under the mouse: lighter than the pane, still dark
// enough for the light symbol on it.
const QColor ButtonFaceColour(70, 86, 107);

enum class Symbol { Play, Pause, Stop };

QIcon symbolIcon(Symbol symbol)
{
    constexpr int Size = 16;
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SymbolColour);
    switch (symbol) {
    case Symbol::Play: {
        QPainterPath triangle;
        triangle.moveTo(4, 2);
        triangle.lineTo(14, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    case Symbol::Pause:
        painter.drawRect(QRectF(3.5, 2.5, 3.5, 11));
        painter.drawRect(QRectF(9, 2.5, 3.5, 11));
        break;
    case Symbol::Stop:
        painter.drawRect(QRectF(3, 3, 10, 10));
        break;
    }
    return QIcon(picture);
}

QToolButton *makeButton(QWidget *parent, const char *name, const QString &hint, Symbol symbol,
                        const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // A picture without text reads out as its hint.
    button->setAccessibleName(hint);
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Its own colours: under a style sheet it takes none from the pane, and
    // the style's light face under the mouse would swallow the symbol.
    QPalette colours = button->palette();
    colours.setColor(QPalette::Button, ButtonFaceColour);
    colours.setColor(QPalette::ButtonText, SymbolColour);
    colours.setColor(QPalette::Window, PaneColour);
    colours.setColor(QPalette::WindowText, SymbolColour);
    button->setPalette(colours);
    button->setGeometry(geometry);
    return button;
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent, std::unique_ptr<PreviewEngine> engine)
    : QWidget(parent),
      m_engine(engine ? std::move(engine) : std::make_unique<PluginPreviewEngine>())
{
    setObjectName(QStringLiteral("panPreview"));
    resize(260, 225);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PaneColour);
    palette.setColor(QPalette::WindowText, SymbolColour);
    setPalette(palette);
    CreateControls();

    connect(m_engine.get(), &PreviewEngine::stateChanged, this, &PreviewPane::EngineStateChanged);
    // At the end the engine stops by itself; one last look shows the bar at
    // the end and the label at the file's length, as a player that kept
    // running would.
    connect(m_engine.get(), &PreviewEngine::endOfMedia, this, &PreviewPane::UpdateTrackBar);
    connect(m_engine.get(), &PreviewEngine::failed, this, &PreviewPane::EngineFailed);
    connect(TrackBar, &PreviewTrackBar::seekRequested, this, &PreviewPane::Seek);
    connect(timerTrackBar, &QTimer::timeout, this, &PreviewPane::UpdateTrackBar);
}

// The engine goes before the video window it draws into, which is one of
// the pane's children.
PreviewPane::~PreviewPane()
{
    m_engine.reset();
}

void PreviewPane::CreateControls()
{
    VideoWindow1 = new QWidget(this);
    VideoWindow1->setObjectName(QStringLiteral("VideoWindow1"));
    VideoWindow1->setGeometry(0, 21, 233, 140);
    VideoWindow1->setAutoFillBackground(true);
    QPalette black = VideoWindow1->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoWindow1->setPalette(black);
    m_engine->SetVideoWindow(VideoWindow1);

    TrackBar = new PreviewTrackBar(this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setGeometry(3, 170, 227, 21);
    TrackBar->setAccessibleName(QStringLiteral("Position"));

    sbtnPlay =
        makeButton(this, "sbtnPlay", QStringLiteral("Play"), Symbol::Play, QRect(12, 201, 38, 22));
    sbtnPause = makeButton(this, "sbtnPause", QStringLiteral("Pause / Resume"), Symbol::Pause,
                           QRect(56, 201, 37, 22));
    sbtnStop =
        makeButton(this, "sbtnStop", QStringLiteral("Stop"), Symbol::Stop, QRect(98, 201, 38, 22));

    auto *timeFrame = new QFrame(this);
    timeFrame->setObjectName(QStringLiteral("imgPreviewTime"));
    timeFrame->setFrameShape(QFrame::StyledPanel);
    timeFrame->setFrameShadow(QFrame::Sunken);
    timeFrame->setGeometry(159, 203, 67, 21);
    labPreviewTime = new QLabel(QStringLiteral("00:00:00"), this);
    labPreviewTime->setObjectName(QStringLiteral("labPreviewTime"));
    labPreviewTime->setFixedSize(57, 13);
    labPreviewTime->move(164, 207);
    labPreviewTime->setAlignment(Qt::AlignCenter);
    // Set on the label itself: under a style sheet a child no longer takes
    // its colours from the pane.
    labPreviewTime->setPalette(palette());

    timerTrackBar = new QTimer(this);
    timerTrackBar->setObjectName(QStringLiteral("timerTrackBar"));
    timerTrackBar->setInterval(1000);
}

void PreviewPane::PlayFile(const QString &path)
{
    ++m_fileNumber;
    m_failureReported = false;
    m_engine->Open(path);
    m_engine->Play();
}

void PreviewPane::PauseOrResume()
{
    if (m_engine->CurrentState() == PreviewEngine::State::Playing)
        m_engine->Pause();
    else if (m_engine->CurrentState() == PreviewEngine::State::Paused)
        m_engine->Play();
}

void PreviewPane::Stop()
{
    m_engine->Stop();
}

void PreviewPane::UpdateTrackBar()
{
    if (TrackBar->Held())
        return;
    const int rangeEnd = PreviewTimeline::WholeSeconds(m_engine->DurationMs());
    TrackBar->setRange(0, rangeEnd);
    TrackBar->setTickInterval(PreviewTimeline::TickInterval(rangeEnd));
    TrackBar->setValue(PreviewTimeline::WholeSeconds(m_engine->PositionMs()));
    TrackBarTimer();
}

void PreviewPane::TrackBarTimer()
{
    labPreviewTime->setText(SecondsToTimeText(TrackBar->value()));
}

void PreviewPane::EngineStateChanged()
{
    // The bar follows the position only while the file plays; paused or
    // stopped, it and the label keep what they showed last. A start shows
    // where it starts at once rather than a second later.
    if (m_engine->CurrentState() == PreviewEngine::State::Playing) {
        if (!timerTrackBar->isActive()) {
            timerTrackBar->start();
            UpdateTrackBar();
        }
    } else {
        timerTrackBar->stop();
    }
}

void PreviewPane::EngineFailed(const QString &errorText)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    // Reported after the engine's own signal has returned: the engine is
    // stopped from outside its handler, and a message box's event loop
    // does not run inside it.
    QTimer::singleShot(0, this, [this, errorText, fileNumber = m_fileNumber] {
        if (fileNumber == m_fileNumber)
            m_engine->Stop();
        Q_EMIT playbackFailed(errorText);
    });
}

void PreviewPane::Seek(int position)
{
    m_engine->Seek(
        PreviewTimeline::SeekTargetMs(position, TrackBar->maximum(), m_engine->DurationMs()));
}

void PreviewPane::WarmUpWhenDrawn()
{
    m_warmUpWhenDrawn = true;
    update();
}

// Lets the application's style sheet draw the pane's background.
void PreviewPane::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
    // After the window's drawing is on the screen, not before.
    if (m_warmUpWhenDrawn) {
        m_warmUpWhenDrawn = false;
        QTimer::singleShot(0, m_engine.get(), &PreviewEngine::WarmUp);
    }
}
