// The longest time the main window goes without handling events while its
// batch converts files: the real main window (offscreen), the files added
// in one action, the batch started with tbtnStartClick, the real encoder.
//
// batch_window --output DIR [--profile NAME] [--program-dir DIR] FILE...

#include "EventGapMeter.h"
#include "WindowBench.h"
#include "convert/ConversionBatch.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // mid(1) drops the program name.
    const QStringList arguments = app.arguments().mid(1);
    const QString profile = WindowBench::Option(arguments, QStringLiteral("--profile"),
                                                QStringLiteral("MP4 - H.264 Video and AAC Audio"));
    // This has no default; an empty value is rejected just below.
    const QString outputDir = WindowBench::Option(arguments, QStringLiteral("--output"), {});
    const QStringList files = WindowBench::Positional(arguments);
    if (outputDir.isEmpty() || files.isEmpty()) {
        std::fprintf(stderr, "usage: batch_window --output DIR [--profile NAME] "
                             "[--program-dir DIR] FILE...\n");
        return 2;
    }

    WindowBench::Windows windows;
    if (!windows.Open(arguments))
        return 1;
    TMainForm &main = windows.Main();
    // findText gives -1 for an unknown name, which clears the combo's selection. The currentText
    // check afterwards turns that into an error.
    main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(profile));
    main.cmbProfileChange();
    if (main.cmbProfile->currentText() != profile) {
        std::fprintf(stderr, "batch_window: no profile %s\n", qPrintable(profile));
        return 1;
    }
    // Made absolute, as the input paths are below.
    main.edtOutputdir->setText(QFileInfo(outputDir).absoluteFilePath());
    QStringList paths;
    for (const QString &file : files)
        paths << QFileInfo(file).absoluteFilePath();
    // The same loop first waits for the adding to finish, then for the batch.
    QEventLoop loop;
    QObject::connect(&main.Adding(), &TaskAdding::finished, &loop, &QEventLoop::quit);
    main.Adding().AddPaths(paths);
    // exec runs only while adding is still going. If it ended inside AddPaths, finished has
    // already fired, and a quit sent before exec does not end the loop.
    if (main.Adding().IsAdding())
        loop.exec();
    // From here the loop also ends on batchEnded.
    QObject::connect(&main.Batch(), &ConversionBatch::batchEnded, &loop, &QEventLoop::quit);

    EventGapMeter meter;
    // The converting-file and progress labels as they read at each tick, so a gap shows what the
    // window displayed before and after it.
    meter.SetContext(
        [&main] { return main.labConvertingFile->text() + u' ' + main.labCurProgress->text(); });
    QElapsedTimer timer;
    timer.start();
    // Started just before the click, so any gap inside tbtnStartClick itself is counted.
    meter.Start();
    main.tbtnStartClick();
    // As with the adding, exec runs only if the batch has not already ended inside the click.
    if (main.Batch().IsRunning())
        loop.exec();
    // Stop's last tick covers the time from the last timer tick to the end of the batch.
    meter.Stop();
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("batch: %.3f s for %lld files\n", seconds, static_cast<long long>(files.size()));
    std::printf("longest gap between handled events: %lld ms\n",
                static_cast<long long>(meter.LongestMs()));
    std::printf("gaps over 50 / 100 / 150 ms: %d / %d / %d (meter ticks: %d)\n",
                meter.CountOver(50), meter.CountOver(100), meter.CountOver(150), meter.Ticks());
    for (const EventGapMeter::Gap &gap : meter.Longest(8)) {
        std::printf("  %5lld ms ending at %7.3f s: %s\n", static_cast<long long>(gap.lengthMs),
                    gap.atMs / 1000.0, qPrintable(gap.context));
    }
    main.close();
    // The exit code is 0 whatever the conversions gave; only the gaps are reported.
    return 0;
}
