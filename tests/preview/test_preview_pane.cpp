/*
 * Drives a PreviewPane through its public members and through simulated mouse and key input. The
 * pane runs against a fake engine that it owns, and the tests check the calls the engine records
 * and what the bar, label and timer show. init builds a fresh pane around a new FakeEngine for
 * every test function and keeps a raw pointer to that engine. Tests set the engine's state, length
 * and position directly, then call UpdateTrackBar or wait for a timerTrackBar timeout so the pane
 * reads them. Engine signals are emitted by hand to stand for playback events.
 */
#include "preview/widgets/PreviewPane.h"
#include "preview/widgets/PreviewTrackBar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// An engine whose state, length and position the test sets, and which
// records what the pane asked of it.
class FakeEngine : public PreviewEngine
{
public:
    // Tests assign this directly to set what CurrentState returns without emitting stateChanged;
    // SetState is the path that also emits.
    State state = State::Uninitialized;
    qint64 durationMs = 0;
    qint64 positionMs = 0;
    // Each engine request appends one line such as "open /v/clip.avi", "play" or "seek 1013", so
    // tests can compare the exact order of requests.
    QStringList calls;
    // Set by the pane through SetVideoWindow; controlsAtStart checks that it points at
    // VideoWindow1.
    QWidget *videoWindow = nullptr;

    void SetVideoWindow(QWidget *window) override { videoWindow = window; }
    void Open(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        // Open leaves the engine Stopped at position 0, so only a following Play makes it Playing;
        // durationMs keeps whatever the test set.
        SetState(State::Stopped);
        positionMs = 0;
    }
    void Play() override
    {
        calls << QStringLiteral("play");
        SetState(State::Playing);
    }
    void Pause() override
    {
        calls << QStringLiteral("pause");
        SetState(State::Paused);
    }
    void Stop() override
    {
        calls << QStringLiteral("stop");
        // Stop on an engine that never opened a file is still recorded, but it leaves the state
        // Uninitialized and emits no stateChanged.
        if (state != State::Uninitialized)
            SetState(State::Stopped);
    }
    State CurrentState() const override { return state; }
    qint64 DurationMs() const override { return durationMs; }
    qint64 PositionMs() const override { return positionMs; }
    void Seek(qint64 target) override { calls << QStringLiteral("seek %1").arg(target); }

    void SetState(State next)
    {
        // Assigning before emitting lets any slot on stateChanged read the new state through
        // CurrentState.
        state = next;
        Q_EMIT stateChanged();
    }
    void Fail(const QString &text) { Q_EMIT failed(text); }
    void ReachEnd()
    {
        // The position is moved to the length before the signals, so a pane reading the position
        // in response sees the end; stateChanged comes before endOfMedia.
        positionMs = durationMs;
        SetState(State::Stopped);
        Q_EMIT endOfMedia();
    }
};

} // namespace

// The pane over an engine the test controls: what each button and the
// bar's timer ask of the engine, and what the bar and label show.
class TestPreviewPane : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PreviewPane> m_pane;
    // Owned by m_pane; valid only from init until cleanup resets the pane.
    FakeEngine *m_engine = nullptr;

    QString label() const { return m_pane->labPreviewTime->text(); }
    // Maps a bar value to a point in the groove, leaving 10 pixels at each end. For example, a
    // 227-pixel bar spanning 0..10 puts value 8 at x = 10 + 207 * 8 / 10 = 175. std::max keeps an
    // empty range from dividing by zero.
    QPoint barPoint(int value) const
    {
        // The middle of the groove at value's share of the width.
        PreviewTrackBar *bar = m_pane->TrackBar;
        const int span = bar->width() - 20;
        const int x =
            10 + span * (value - bar->minimum()) / std::max(1, bar->maximum() - bar->minimum());
        return {x, bar->height() / 2};
    }

private Q_SLOTS:
    void init();
    // Destroying the pane also destroys the engine, so m_engine dangles until the next init sets
    // it again.
    void cleanup() { m_pane.reset(); }

    void controlsAtStart_data();
    void controlsAtStart();
    void pauseOrResumeReadsTheEngine_data();
    void pauseOrResumeReadsTheEngine();
    void barFollowsOnlyWhilePlaying();
    void heldBarIsLeftAlone();
    void releaseSeeks_data();
    void releaseSeeks();
    void endOfFileShowsTheEnd();
    void failureReportedOncePerFile();
};

// Runs before every test function, so each one starts with a fresh pane and no recorded calls.
// Waiting for exposure gives the widgets their final geometry before tests read it or click on it.
void TestPreviewPane::init()
{
    auto engine = std::make_unique<FakeEngine>();
    m_engine = engine.get();
    // Ownership of the engine moves into the pane; m_engine stays a non-owning view.
    m_pane = std::make_unique<PreviewPane>(nullptr, std::move(engine));
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
}

void TestPreviewPane::controlsAtStart_data()
{
    // One row per child: its objectName, its geometry inside the 260x225 pane, and for buttons the
    // tooltip and accessible name; non-buttons carry an empty hint.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("hint");

    QTest::newRow("video window") << "VideoWindow1" << QRect(0, 21, 233, 140) << "";
    QTest::newRow("track bar") << "TrackBar" << QRect(3, 170, 227, 21) << "";
    QTest::newRow("play") << "sbtnPlay" << QRect(12, 201, 38, 22) << "Play";
    QTest::newRow("pause") << "sbtnPause" << QRect(56, 201, 37, 22) << "Pause / Resume";
    QTest::newRow("stop") << "sbtnStop" << QRect(98, 201, 38, 22) << "Stop";
    QTest::newRow("label") << "labPreviewTime" << QRect(164, 207, 57, 13) << "";
}

void TestPreviewPane::controlsAtStart()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, hint);

    QCOMPARE(m_pane->size(), QSize(260, 225));
    auto *control = m_pane->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), m_pane.get());
    QCOMPARE(control->geometry(), geometry);
    // Only tool buttons get the look checks; every row then runs the shared checks below.
    if (auto *button = qobject_cast<QToolButton *>(control)) {
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->autoRaise());
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->accessibleName(), hint);
        QVERIFY(!button->icon().isNull());
        // Under the pointer the light symbol stays on a dark face.
        QTest::mouseMove(button, button->rect().center());
        QTRY_VERIFY(button->underMouse());
        const QImage shown = button->grab().toImage();
        // Pixel 5 at mid-height is taken as button face, away from the centred icon; the colour
        // name is printed when it is not dark.
        QVERIFY2(qGray(shown.pixel(5, button->height() / 2)) < 128,
                 qPrintable(shown.pixelColor(5, button->height() / 2).name()));
        // The brightest grey level anywhere in the grab stands for the symbol, which must reach at
        // least 200 of 255.
        int lightest = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                lightest = std::max(lightest, qGray(shown.pixel(x, y)));
        }
        QVERIFY2(lightest >= 200, qPrintable(QString::number(lightest)));
    }
    // Repeated for each row: before any file opens, the label reads zero, the video window is
    // black, the bar range is empty and the one-second timer is idle.
    QCOMPARE(label(), QStringLiteral("00:00:00"));
    QCOMPARE(m_engine->videoWindow, m_pane->VideoWindow1);
    QVERIFY(m_pane->VideoWindow1->autoFillBackground());
    QCOMPARE(m_pane->VideoWindow1->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(m_pane->TrackBar->tickPosition(), QSlider::TicksAbove);
    QCOMPARE(m_pane->TrackBar->maximum(), 0);
    QVERIFY(!m_pane->timerTrackBar->isActive());
    QCOMPARE(m_pane->timerTrackBar->interval(), 1000);
}

void TestPreviewPane::pauseOrResumeReadsTheEngine_data()
{
    // Each row sets the state without emitting stateChanged, so PauseOrResume must ask
    // CurrentState at the moment of the call.
    QTest::addColumn<PreviewEngine::State>("state");
    QTest::addColumn<QStringList>("calls");

    // An engine that is stopped or never played gets no call at all.
    QTest::newRow("never played") << PreviewEngine::State::Uninitialized << QStringList();
    QTest::newRow("stopped") << PreviewEngine::State::Stopped << QStringList();
    QTest::newRow("playing") << PreviewEngine::State::Playing << QStringList{"pause"};
    QTest::newRow("paused") << PreviewEngine::State::Paused << QStringList{"play"};
}

void TestPreviewPane::pauseOrResumeReadsTheEngine()
{
    QFETCH(PreviewEngine::State, state);
    QFETCH(QStringList, calls);

    m_engine->state = state;
    m_pane->PauseOrResume();
    QCOMPARE(m_engine->calls, calls);
}

void TestPreviewPane::barFollowsOnlyWhilePlaying()
{
    // PlayFile opens and then plays, in that order, and the timer starts with playback.
    m_pane->PlayFile(QStringLiteral("/v/clip.avi"));
    QCOMPARE(m_engine->calls, (QStringList{"open /v/clip.avi", "play"}));
    QVERIFY(m_pane->timerTrackBar->isActive());

    // 125999 ms and 61999 ms truncate to 125 and 61 whole seconds. The next timeout puts those
    // into the bar's maximum and value, and into the label as 00:01:01.
    m_engine->durationMs = 125999;
    m_engine->positionMs = 61999;
    QSignalSpy ticks(m_pane->timerTrackBar, &QTimer::timeout);
    // Waits for a real timeout of the one-second timer, so this step takes about a second.
    QVERIFY(ticks.wait());
    QCOMPARE(m_pane->TrackBar->maximum(), 125);
    QCOMPARE(m_pane->TrackBar->value(), 61);
    QCOMPARE(label(), QStringLiteral("00:01:01"));

    // Paused and stopped, the bar and the label keep what they showed.
    m_engine->positionMs = 70000;
    // No timeout comes between pause and resume, so the label showing 00:01:10 means one of these
    // two calls read the engine's 70000 ms at once.
    m_pane->PauseOrResume();
    QVERIFY(!m_pane->timerTrackBar->isActive());
    m_pane->PauseOrResume();
    QVERIFY(m_pane->timerTrackBar->isActive());
    QCOMPARE(label(), QStringLiteral("00:01:10"));
    m_engine->positionMs = 80000;
    // Stop does not refresh: the 80000 ms set just before never reaches the bar or the label,
    // which keep 70 and 00:01:10.
    m_pane->Stop();
    QVERIFY(!m_pane->timerTrackBar->isActive());
    QCOMPARE(m_pane->TrackBar->value(), 70);
    QCOMPARE(label(), QStringLiteral("00:01:10"));
    // With the engine Stopped, PauseOrResume makes no call, so the last recorded call is still the
    // stop.
    m_pane->PauseOrResume();
    QCOMPARE(m_engine->calls.last(), QStringLiteral("stop"));
}

void TestPreviewPane::heldBarIsLeftAlone()
{
    m_engine->durationMs = 10000;
    m_pane->PlayFile(QStringLiteral("/v/clip.avi"));
    m_engine->positionMs = 4000;
    // Calling UpdateTrackBar directly shows the engine position without waiting for a timeout.
    m_pane->UpdateTrackBar();
    QCOMPARE(m_pane->TrackBar->value(), 4);

    // A press on the groove at value 8 moves the thumb toward the press; the test relies only on
    // it passing 4, not on where it lands.
    QTest::mousePress(m_pane->TrackBar, Qt::LeftButton, {}, barPoint(8));
    QVERIFY(m_pane->TrackBar->Held());
    const int held = m_pane->TrackBar->value();
    QVERIFY(held > 4);
    m_engine->positionMs = 6000;
    // While the bar is held, a timeout moves neither the thumb nor the label to the engine's 6000
    // ms, and no seek is sent.
    QSignalSpy ticks(m_pane->timerTrackBar, &QTimer::timeout);
    QVERIFY(ticks.wait());
    QCOMPARE(m_pane->TrackBar->value(), held);
    QCOMPARE(label(), QStringLiteral("00:00:04"));
    QVERIFY(!m_engine->calls.last().startsWith(QStringLiteral("seek")));

    QTest::mouseRelease(m_pane->TrackBar, Qt::LeftButton, {}, barPoint(8));
    QVERIFY(!m_pane->TrackBar->Held());
    // Release is what seeks. A 10000 ms file spans 10 whole seconds exactly, so the held value
    // maps to held * 1000 ms.
    QCOMPARE(m_engine->calls.last(), QStringLiteral("seek %1").arg(held * 1000));
    // Once released, the bar and the label follow the engine again.
    m_pane->UpdateTrackBar();
    QCOMPARE(label(), QStringLiteral("00:00:06"));
}

void TestPreviewPane::releaseSeeks_data()
{
    // Each row gives the length, a key to press (0 means a mouse click near the right end), and
    // the single expected seek, or empty for none.
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("seek");

    // With a mouse click at the end of the bar.
    QTest::newRow("click at the end") << qint64(3040) << 0 << "seek 3040";
    // A click at the end of a 3040 ms file maps 3 of 3 to the exact 3040 ms. A 520 ms file has the
    // range 0..0, so the same click seeks 0.
    QTest::newRow("click on a file shorter than a second") << qint64(520) << 0 << "seek 0";
    // On an empty range the Right key cannot move the thumb, so no seek is expected.
    QTest::newRow("key on a file shorter than a second") << qint64(520) << int(Qt::Key_Right) << "";
    // Right moves the thumb from 0 to 1 of 3 whole seconds, which maps to 1 * 3040 / 3 = 1013 ms.
    QTest::newRow("key one second on") << qint64(3040) << int(Qt::Key_Right) << "seek 1013";
}

void TestPreviewPane::releaseSeeks()
{
    QFETCH(qint64, durationMs);
    QFETCH(int, key);
    QFETCH(QString, seek);

    m_engine->durationMs = durationMs;
    m_pane->PlayFile(QStringLiteral("/v/clip.avi"));
    m_pane->UpdateTrackBar();
    // Clearing after open, play and the update leaves only what the input itself asks for.
    m_engine->calls.clear();
    if (key) {
        m_pane->TrackBar->setFocus();
        QTest::keyClick(m_pane->TrackBar, Qt::Key(key));
    } else {
        // Two pixels from the right edge lands on the end of the range.
        QTest::mouseClick(m_pane->TrackBar, Qt::LeftButton, {},
                          QPoint(m_pane->TrackBar->width() - 2, m_pane->TrackBar->height() / 2));
    }
    QCOMPARE(m_engine->calls, seek.isEmpty() ? QStringList() : QStringList{seek});
}

void TestPreviewPane::endOfFileShowsTheEnd()
{
    m_engine->durationMs = 3040;
    m_pane->PlayFile(QStringLiteral("/v/clip.avi"));
    m_engine->positionMs = 1500;
    m_pane->UpdateTrackBar();
    QCOMPARE(label(), QStringLiteral("00:00:01"));
    // ReachEnd sets the position to 3040 ms and emits stateChanged, then endOfMedia. Without a
    // tick, the pane stops its timer and shows 3 whole seconds as 00:00:03.
    m_engine->ReachEnd();
    QVERIFY(!m_pane->timerTrackBar->isActive());
    QCOMPARE(m_pane->TrackBar->value(), 3);
    QCOMPARE(label(), QStringLiteral("00:00:03"));
}

void TestPreviewPane::failureReportedOncePerFile()
{
    QSignalSpy reports(m_pane.get(), &PreviewPane::playbackFailed);
    m_pane->PlayFile(QStringLiteral("/v/broken.avi"));
    m_engine->Fail(QStringLiteral("Could not determine type of stream."));
    m_engine->Fail(QStringLiteral("Internal data stream error."));
    // QSignalSpy::wait counts only emissions made while it waits, so the report must arrive after
    // Fail returns, through the event loop.
    QVERIFY(reports.wait());
    // Two failures for one file give one report, carrying the first message.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("Could not determine type of stream."));
    // After a failure the engine is left Stopped and the timer is off.
    QCOMPARE(m_engine->state, PreviewEngine::State::Stopped);
    QVERIFY(!m_pane->timerTrackBar->isActive());

    // The next file plays, and its own failure is reported again.
    m_pane->PlayFile(QStringLiteral("/v/good.avi"));
    QCOMPARE(m_engine->state, PreviewEngine::State::Playing);
    // Each PlayFile starts a new file, so a failure on it is reported even after an earlier one.
    m_pane->PlayFile(QStringLiteral("/v/gone.avi"));
    m_engine->Fail(QStringLiteral("Resource not found."));
    QVERIFY(reports.wait());
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.at(1).at(0).toString(), QStringLiteral("Resource not found."));
}

QTEST_MAIN(TestPreviewPane)
#include "test_preview_pane.moc"
