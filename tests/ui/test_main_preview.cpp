#include "DesktopRecorder.h"
#include "FakeEncoderProcess.h"
#include "TestClips.h"
#include "WindowRuns.h"
#include "preview/widgets/PreviewPane.h"
#include "preview/widgets/PreviewTrackBar.h"
#include "tasks/TaskRecord.h"
#include "tasks/TimeText.h"
#include "tasks/widgets/TaskListView.h"
#include "ui/Desktop.h"
#include "ui/PictureButton.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtPlugin>
#include <QtTest>

#include <memory>

// The playback plugin, linked in.
Q_IMPORT_PLUGIN(QtPreviewEnginePlugin)

namespace {

using State = PreviewEngine::State;

// Generous: GStreamer builds its plugin registry on a first run, and the
// machine may be busy.
constexpr int PlaybackTimeoutMs = 20000;
// The clip of the tests that watch a file play on: longer than all their
// waits together can take before they time out, so it never ends under
// them however slow the machine is.
constexpr int LongClipSeconds = 90;

} // namespace

// Waits until the position label shows at least so many seconds (a label
// that shows no time has not got there). A tick may skip a second when the
// position lies near a whole one.
#define WAIT_FOR_SECONDS(seconds)                                                                  \
    QTRY_VERIFY_WITH_TIMEOUT(TimeTextToSeconds(label()) >= (seconds), PlaybackTimeoutMs)

// The preview pane of the main window playing real clips through the real
// engine, offscreen and with no sound device.
class TestMainPreview : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ProgramWindows> m_windows;
    DesktopRecorder m_desktop;
    QPointer<QVideoWidget> m_watched;
    int m_pictures = 0;
    // Pictures the engine has handed its video widget so far. The widget
    // comes with the first file, and its first picture a good while later.
    int pictures();

    QString clip(const QString &name) const { return m_dir.filePath(name); }
    TMainForm &main() { return m_windows->MainForm; }
    PreviewPane &pane() { return *main().panPreview; }
    State state() { return pane().Engine().CurrentState(); }
    qint64 position() { return pane().Engine().PositionMs(); }
    QString label() { return pane().labPreviewTime->text(); }
    void addTasks(const QStringList &names)
    {
        for (const QString &name : names)
            main().ltvTask->AppendRow(clip(name));
    }
    void click(QToolButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void paneAtStart();
    void warmUpStartsTheFrameworkSilently();
    void openingATaskPlaysIt_data();
    void openingATaskPlaysIt();
    void doubleClickOnNothingPlaysNothing();
    void playButton_data();
    void playButton();
    void pauseHoldsAndResumeGoesOn();
    void stopThenPauseDoesNothingAndPlayRestarts();
    void heldBarThenSeek();
    void clipShorterThanASecond();
    void unplayableFileGivesOneMessage_data();
    void unplayableFileGivesOneMessage();
    void formatsThatPreview_data();
    void formatsThatPreview();
    void startingAConversionStopsThePreview();
};

void TestMainPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString log;
    QVERIFY2(TestClips::Make(clip("three.mp4"), 3, QStringLiteral("320x240"), {}, &log),
             qPrintable(log));
    QVERIFY2(
        TestClips::Make(clip("long.avi"), LongClipSeconds, QStringLiteral("160x120"), {}, &log),
        qPrintable(log));
    QVERIFY2(TestClips::Make(clip("short.mp4"), 0.5, QStringLiteral("320x240"), {}, &log),
             qPrintable(log));
    QFile random(clip("random.avi"));
    QVERIFY(random.open(QIODevice::WriteOnly));
    // The same bytes on every run: a file the framework reads differently
    // from run to run would make a failure impossible to repeat.
    QRandomGenerator generator(20261213);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    random.write(bytes);
    random.close();
    QFile empty(clip("empty.mp4"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
}

int TestMainPreview::pictures()
{
    auto *video = pane().VideoWindow1->findChild<QVideoWidget *>();
    if (video && video != m_watched) {
        m_watched = video;
        connect(video->videoSink(), &QVideoSink::videoFrameChanged, this,
                [this](const QVideoFrame &frame) {
                    if (frame.isValid())
                        ++m_pictures;
                });
    }
    return m_pictures;
}

void TestMainPreview::init()
{
    m_desktop.Install();
    m_windows = std::make_unique<ProgramWindows>(QStringList(), m_dir.path());
    main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main()));
    m_pictures = 0;
    // Nothing of the media framework until the first file.
    QVERIFY(!pane().VideoWindow1->findChild<QVideoWidget *>());
}

void TestMainPreview::cleanup()
{
    m_windows.reset();
    Desktop::ResetHandlers();
}

void TestMainPreview::paneAtStart()
{
    QCOMPARE(pane().parentWidget(), main().panProfile);
    QCOMPARE(pane().geometry(), QRect(0, 0, 260, 225));
    QCOMPARE(label(), QStringLiteral("00:00:00"));
    QCOMPARE(state(), State::Uninitialized);
    // Pause / Resume and Stop before anything has played do nothing.
    click(pane().sbtnPause);
    click(pane().sbtnStop);
    QCOMPARE(state(), State::Uninitialized);
    QVERIFY(!pane().VideoWindow1->findChild<QVideoWidget *>());
}

void TestMainPreview::warmUpStartsTheFrameworkSilently()
{
    QSignalSpy warmed(&pane().Engine(), &PreviewEngine::warmedUp);
    pane().Engine().WarmUp();
    QVERIFY(warmed.wait(PlaybackTimeoutMs));
    // The video surface is up, but nothing is open: no file, no sound
    // output, which would open the sound device.
    QVERIFY(pane().VideoWindow1->findChild<QVideoWidget *>());
    QCOMPARE(state(), State::Uninitialized);
    QVERIFY(!pane().Engine().findChild<QAudioOutput *>());
    click(pane().sbtnPause);
    click(pane().sbtnStop);
    QCOMPARE(state(), State::Uninitialized);

    // The first file plays on the warmed engine, with its sound output.
    addTasks({"three.mp4"});
    click(pane().sbtnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    QVERIFY(pane().Engine().findChild<QAudioOutput *>());
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::openingATaskPlaysIt_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("double click") << false;
    QTest::newRow("Open in the pop-up menu") << true;
}

void TestMainPreview::openingATaskPlaysIt()
{
    QFETCH(bool, fromMenu);
    addTasks({"short.mp4", "long.avi", "random.avi"});
    TaskListView *list = main().ltvTask;
    // The first selected row from the top is the one that plays.
    list->SetRowSelected(2, true);
    list->SetRowSelected(1, true);
    QCOMPARE(state(), State::Uninitialized);
    if (fromMenu) {
        list->ppmTaskPopup();
        list->Open1->trigger();
    } else {
        // The press selects the row alone.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->topLevelItem(1)).center());
        QCOMPARE(list->CurrentRow(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Playing, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    WAIT_FOR_SECONDS(2);
    QCOMPARE(pane().TrackBar->maximum(), LongClipSeconds);
    QCOMPARE(label(), SecondsToTimeText(pane().TrackBar->value()));
    QVERIFY(position() >= 2000);
    // Removing the tasks leaves the preview alone.
    main().tbtnClearClick();
    QCOMPARE(state(), State::Playing);
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::doubleClickOnNothingPlaysNothing()
{
    addTasks({"three.mp4"});
    TaskListView *list = main().ltvTask;
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // Below the last row: the press clears the selection.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(row.center().x(), row.bottom() + 40));
    QCOMPARE(list->CurrentRow(), -1);
    QCOMPARE(state(), State::Uninitialized);
    QCOMPARE(label(), QStringLiteral("00:00:00"));
}

void TestMainPreview::playButton_data()
{
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("playedRow");
    QTest::addColumn<qint64>("durationMs");

    QTest::newRow("empty list") << QStringList() << -1 << -1 << qint64(0);
    QTest::newRow("no selection: the first row")
        << QStringList{"three.mp4", "short.mp4"} << -1 << 0 << qint64(3000);
    QTest::newRow("the selected row")
        << QStringList{"three.mp4", "short.mp4"} << 1 << 1 << qint64(500);
}

void TestMainPreview::playButton()
{
    QFETCH(QStringList, tasks);
    QFETCH(int, selected);
    QFETCH(int, playedRow);
    QFETCH(qint64, durationMs);

    addTasks(tasks);
    if (selected >= 0)
        main().ltvTask->SetRowSelected(selected, true);
    click(pane().sbtnPlay);
    QCOMPARE(main().ltvTask->CurrentRow(), playedRow);
    if (playedRow < 0) {
        QCOMPARE(state(), State::Uninitialized);
        return;
    }
    // The length tells the two files apart.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(pane().Engine().DurationMs() - durationMs) < 100,
                             PlaybackTimeoutMs);
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::pauseHoldsAndResumeGoesOn()
{
    addTasks({"long.avi"});
    click(pane().sbtnPlay);
    WAIT_FOR_SECONDS(1);

    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Paused, PlaybackTimeoutMs);
    QVERIFY(!pane().timerTrackBar->isActive());
    const qint64 held = position();
    const QString shown = label();
    // Something that must not happen can only be watched for a while: a
    // playing file would move on by about this much.
    QTest::qWait(800);
    QVERIFY2(qAbs(position() - held) < 50,
             qPrintable(QStringLiteral("%1 -> %2").arg(held).arg(position())));
    QCOMPARE(label(), shown);

    // It goes on from where it was, not from the start.
    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Playing, PlaybackTimeoutMs);
    QVERIFY(position() >= held - 50);
    QTRY_VERIFY_WITH_TIMEOUT(position() > held + 200, PlaybackTimeoutMs);
    WAIT_FOR_SECONDS(held / 1000 + 1);
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::stopThenPauseDoesNothingAndPlayRestarts()
{
    addTasks({"long.avi"});
    click(pane().sbtnPlay);
    WAIT_FOR_SECONDS(2);

    click(pane().sbtnStop);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Stopped, PlaybackTimeoutMs);
    const QString shown = label();
    QVERIFY(shown != QLatin1String("00:00:00"));
    click(pane().sbtnPause);
    QCOMPARE(state(), State::Stopped);
    QVERIFY(!pane().timerTrackBar->isActive());
    QCOMPARE(label(), shown);

    // Play starts the file again from its beginning. Paused at once, it
    // stays there however long its first picture takes.
    const int picturesBefore = pictures();
    click(pane().sbtnPlay);
    QCOMPARE(state(), State::Playing);
    QCOMPARE(label(), QStringLiteral("00:00:00"));
    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Paused, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > picturesBefore, PlaybackTimeoutMs);
    QVERIFY2(position() < 1000, qPrintable(QString::number(position())));
    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Playing, PlaybackTimeoutMs);
    WAIT_FOR_SECONDS(1);

    // Also when paused.
    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Paused, PlaybackTimeoutMs);
    const int picturesPaused = pictures();
    click(pane().sbtnPlay);
    QCOMPARE(state(), State::Playing);
    QCOMPARE(label(), QStringLiteral("00:00:00"));
    click(pane().sbtnPause);
    QTRY_COMPARE_WITH_TIMEOUT(state(), State::Paused, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > picturesPaused, PlaybackTimeoutMs);
    QVERIFY2(position() < 1000, qPrintable(QString::number(position())));
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::heldBarThenSeek()
{
    addTasks({"long.avi"});
    click(pane().sbtnPlay);
    WAIT_FOR_SECONDS(1);
    PreviewTrackBar *bar = pane().TrackBar;
    QCOMPARE(bar->maximum(), LongClipSeconds);

    // Held ahead: a tick of the bar's timer changes neither the bar nor the
    // label.
    const QPoint ahead(bar->width() * 6 / 10, bar->height() / 2);
    const QString shown = label();
    QTest::mousePress(bar, Qt::LeftButton, {}, ahead);
    const int target = bar->value();
    QVERIFY2(target >= LongClipSeconds * 4 / 10 && target <= LongClipSeconds * 8 / 10,
             qPrintable(QString::number(target)));
    QSignalSpy ticks(pane().timerTrackBar, &QTimer::timeout);
    QVERIFY(ticks.wait());
    QCOMPARE(bar->value(), target);
    QCOMPARE(label(), shown);

    // Released, the file goes on from there.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, ahead);
    QTRY_VERIFY_WITH_TIMEOUT(position() >= target * 1000 - 100, PlaybackTimeoutMs);
    QVERIFY(ticks.wait());
    QVERIFY(bar->value() >= target);
    QCOMPARE(label(), SecondsToTimeText(bar->value()));
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::clipShorterThanASecond()
{
    addTasks({"short.mp4"});
    QSignalSpy ends(&pane().Engine(), &PreviewEngine::endOfMedia);
    click(pane().sbtnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    // A seek on a bar of 0 .. 0.
    QTest::mouseClick(pane().TrackBar, Qt::LeftButton, {},
                      QPoint(pane().TrackBar->width() / 2, pane().TrackBar->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(ends.size() > 0, PlaybackTimeoutMs);
    QCOMPARE(pane().TrackBar->maximum(), 0);
    QCOMPARE(pane().TrackBar->value(), 0);
    QCOMPARE(label(), QStringLiteral("00:00:00"));
    QCOMPARE(m_desktop.messages, QStringList());

    // And it plays again.
    const int picturesBefore = pictures();
    click(pane().sbtnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > picturesBefore, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(ends.size() > 1, PlaybackTimeoutMs);
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::unplayableFileGivesOneMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("random bytes") << "random.avi";
    QTest::newRow("empty file") << "empty.mp4";
    QTest::newRow("file gone") << "gone.mp4";
}

void TestMainPreview::unplayableFileGivesOneMessage()
{
    QFETCH(QString, name);
    addTasks({name, "three.mp4"});
    main().ltvTask->SetRowSelected(0, true);
    main().PreviewSelectedTask();
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.messages.size(), 1, PlaybackTimeoutMs);
    const QString caption = QApplication::applicationDisplayName();
    QVERIFY(m_desktop.messages[0].startsWith(caption + u'|'));
    QVERIFY(m_desktop.messages[0].size() > caption.size() + 1);
    QCOMPARE(state(), State::Stopped);
    click(pane().sbtnPause);
    QCOMPARE(state(), State::Stopped);

    // The pane goes on with the next file, and no second message comes.
    main().ltvTask->SetRowSelected(0, false);
    main().ltvTask->SetRowSelected(1, true);
    click(pane().sbtnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    WAIT_FOR_SECONDS(1);
    QCOMPARE(m_desktop.messages.size(), 1);
}

void TestMainPreview::formatsThatPreview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codecs");

    QTest::newRow("AVI, MPEG-4 and MP3")
        << "clip.avi" << QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame"};
    QTest::newRow("MP4, H.264 and AAC") << "clip.mp4" << QStringList();
    QTest::newRow("MKV") << "clip.mkv" << QStringList();
    QTest::newRow("MOV") << "clip.mov" << QStringList();
    QTest::newRow("WMV") << "clip.wmv" << QStringList();
    QTest::newRow("MPEG-1") << "clip1.mpg" << QStringList{"-c:v", "mpeg1video", "-c:a", "mp2"};
    QTest::newRow("MPEG-2") << "clip2.mpg" << QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"};
    QTest::newRow("WebM") << "clip.webm" << QStringList{"-c:v", "libvpx", "-c:a", "libvorbis"};
    QTest::newRow("FLV") << "clip.flv" << QStringList();
    QTest::newRow("name with a blank, # and accents")
        << QString::fromUtf8("my #1 clip \u00e9t\u00e9.mp4") << QStringList();
}

void TestMainPreview::formatsThatPreview()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codecs);

    QString log;
    QVERIFY2(TestClips::Make(clip(name), 1.5, QStringLiteral("320x240"), codecs, &log),
             qPrintable(log));
    addTasks({name});
    click(pane().sbtnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(position() > 300, PlaybackTimeoutMs);
    // MPEG program streams carry no length: the engine estimates it and
    // refines the estimate as it reads on.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(pane().Engine().DurationMs() - 1500) < 200, PlaybackTimeoutMs);
    QCOMPARE(m_desktop.messages, QStringList());
}

void TestMainPreview::startingAConversionStopsThePreview()
{
    FakeEncoder encoder;
    encoder.defaultScript.chunks = {"banner", "input", "time=1.00 ", "time=3.00 "};
    main().Batch().SetProcessFactory(encoder.Factory());
    main().Batch().SetCommandBuilder(&EncoderCommand::Conversion);
    main().OutputExt = QStringLiteral(".mp4");
    main().edtOutputdir->setText(m_dir.path());
    const QString input = clip(QStringLiteral("long.avi"));
    const ProbeResult probe{QStringLiteral("00:01:30.00"), QStringLiteral(" 160x120"),
                            QStringLiteral("00:00:00.0"), QStringLiteral("00:01:30.00")};
    const int row = main().ltvTask->AppendRow(input);
    main().ltvTask->SetItemData(row, TaskRecord::WholeRow,
                                TaskRecord::ForNewTask(input, probe, main().OutputExt));
    main().ltvTask->SetRowSelected(row, true);
    main().PreviewSelectedTask();
    QTRY_VERIFY_WITH_TIMEOUT(pictures() > 0, PlaybackTimeoutMs);
    QCOMPARE(state(), State::Playing);

    QStringList seen;
    encoder.onRead = [&](int, int reads) {
        if (reads == 1) {
            seen << QStringLiteral("preview %1").arg(int(state()));
            for (QToolButton *button : {pane().sbtnPlay, pane().sbtnPause, pane().sbtnStop}) {
                if (!button->isEnabled())
                    seen << button->objectName() + QStringLiteral(" disabled");
            }
            // The preview buttons still work during the batch.
            click(pane().sbtnPlay);
            seen << QStringLiteral("after Play %1").arg(int(state()));
        }
    };
    QVERIFY(WindowRuns::RunToEnd(main(),
                                 [this] { QTest::mouseClick(main().imgStart, Qt::LeftButton); }));
    QCOMPARE(encoder.runs.size(), 1);
    QCOMPARE(seen, (QStringList{QStringLiteral("preview %1").arg(int(State::Stopped)),
                                QStringLiteral("after Play %1").arg(int(State::Playing))}));
    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
}

QTEST_MAIN(TestMainPreview)
#include "test_main_preview.moc"
