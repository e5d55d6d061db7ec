// The preview pane of the real main window playing a clip.
//
// preview_playback [--program-dir DIR] [--click-after warm|MS] [--runs N]
//                  [--first FILE] CLIP
//     The main window shows as the program shows it (its preview warms up
//     once the window is drawn). Then N times: a double click on the clip's
//     task, the time until the video widget is handed its first frame, then
//     Stop. Prints each run in milliseconds, with the time the double
//     click's handling took (the window handles nothing else meanwhile).
//     The first double click comes once the warm-up is done ("warm", the
//     default; prints how long after the window was made that was), or MS
//     milliseconds after the window was made. --first plays FILE before the
//     runs (a missing file only starts the media framework) and prints how
//     long that held the window.
// preview_playback [--program-dir DIR] --play SECONDS CLIP
//     Plays the clip from a double click and stays SECONDS, for a CPU meter
//     outside the process. Prints "playing" when the first frame is shown,
//     and at the end how many frames a second the video widget was handed.

#include "WindowBench.h"
#include "preview/widgets/PreviewEngine.h"
#include "preview/widgets/PreviewPane.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtPlugin>

#include <algorithm>
#include <cstdio>

// The playback plugin, linked in.
Q_IMPORT_PLUGIN(QtPreviewEnginePlugin)

namespace {

struct Timing
{
    double clickMs = -1; // until the double click's handling returned
    double frameMs = -1; // until the first frame; -1 when none came
};

// Double-clicks the first task and times it until the video widget is
// handed a frame (or 30 seconds have passed without one). The
// widget is made by the first double click; the engine hands it frames
// from its own thread, so none can arrive before the click has returned.
Timing timeToFirstFrame(TMainForm &main)
{
    Timing timing;
    QEventLoop loop;
    bool shown = false;
    QElapsedTimer clock;
    const QRect row = main.ltvTask->visualItemRect(main.ltvTask->topLevelItem(0));
    clock.start();
    QTest::mouseDClick(main.ltvTask->viewport(), Qt::LeftButton, {}, row.center());
    timing.clickMs = clock.nsecsElapsed() / 1e6;
    auto *video = main.panPreview->VideoWindow1->findChild<QVideoWidget *>();
    if (!video)
        return timing;
    const QMetaObject::Connection connection = QObject::connect(
        video->videoSink(), &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame &frame) {
            if (frame.isValid() && !shown) {
                shown = true;
                loop.quit();
            }
        });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    if (shown)
        timing.frameMs = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    return timing;
}

// Runs the event loop for ms milliseconds.
void stay(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QStringList positional = WindowBench::Positional(arguments);
    if (positional.size() != 1) {
        std::fprintf(stderr, "usage: preview_playback [--program-dir DIR] [--runs N] [--first "
                             "FILE] [--play SECONDS] CLIP\n");
        return 2;
    }
    const int runs =
        WindowBench::Option(arguments, QStringLiteral("--runs"), QStringLiteral("1")).toInt();
    const int playSeconds =
        WindowBench::Option(arguments, QStringLiteral("--play"), QStringLiteral("0")).toInt();

    const QString clickAfter =
        WindowBench::Option(arguments, QStringLiteral("--click-after"), QStringLiteral("warm"));

    WindowBench::Windows windows;
    QElapsedTimer sinceMade;
    sinceMade.start();
    if (!windows.Open(arguments, TMainForm::Start::AtOnce))
        return 1;
    TMainForm &main = windows.Main();
    double warmedUpMs = -1;
    QObject::connect(&main.panPreview->Engine(), &PreviewEngine::warmedUp, &app,
                     [&] { warmedUpMs = sinceMade.nsecsElapsed() / 1e6; });
    main.ltvTask->AppendRow(QFileInfo(positional.first()).absoluteFilePath());
    main.panbg->hide();
    if (clickAfter == QLatin1String("warm")) {
        QElapsedTimer waited;
        waited.start();
        while (warmedUpMs < 0 && !waited.hasExpired(30000))
            stay(5);
        std::printf("warmed up %.1f ms after the window was made\n", warmedUpMs);
        stay(200);
    } else {
        stay(int(std::max<qint64>(0, clickAfter.toInt() - sinceMade.elapsed())));
    }
    const QString first = WindowBench::Option(arguments, QStringLiteral("--first"), QString());
    if (!first.isEmpty()) {
        QElapsedTimer clock;
        clock.start();
        main.panPreview->PlayFile(first);
        std::printf("first file handled in %.1f ms\n", clock.nsecsElapsed() / 1e6);
        stay(1500);
        main.panPreview->Stop();
        stay(300);
    }

    if (playSeconds > 0) {
        if (timeToFirstFrame(main).frameMs < 0)
            return 1;
        std::printf("playing\n");
        std::fflush(stdout);
        // Frames handed to the video widget: the picture kept up with the
        // clip, so a low CPU time is not frames left out.
        int frames = 0;
        auto *video = main.panPreview->VideoWindow1->findChild<QVideoWidget *>();
        QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, &app,
                         [&frames](const QVideoFrame &frame) { frames += frame.isValid(); });
        stay(playSeconds * 1000);
        std::printf("frames per second: %.1f\n", frames / double(playSeconds));
        return 0;
    }
    for (int run = 1; run <= runs; ++run) {
        const Timing timing = timeToFirstFrame(main);
        std::printf("run %d: first frame %.1f ms (double click handled in %.1f ms)\n", run,
                    timing.frameMs, timing.clickMs);
        std::fflush(stdout);
        if (timing.frameMs < 0)
            return 1;
        main.panPreview->sbtnStop->click();
        stay(300);
    }
    return 0;
}
