// Adding a folder through the real main window (offscreen): AddDirectory,
// the real encoder probing the files, several at once, while the event loop
// runs. Prints the wall time until the adding has ended, the CPU time the
// window's process spent meanwhile (its own work: the probes are other
// processes) and the longest times the window went without handling events.
//
// add_folder [--program-dir DIR] [--probe-jobs N] FOLDER

#include "EventGapMeter.h"
#include "WindowBench.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The CPU time of this process so far, all its threads, in seconds.
double ownCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QStringList positional = WindowBench::Positional(arguments);
    if (positional.size() != 1) {
        std::fprintf(stderr, "usage: add_folder [--program-dir DIR] [--probe-jobs N] FOLDER\n");
        return 2;
    }
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();

    WindowBench::Windows windows;
    if (!windows.Open(arguments))
        return 1;
    TMainForm &main = windows.Main();
    TaskAdding &adding = main.Adding();
    if (const int jobs = WindowBench::Option(arguments, QStringLiteral("--probe-jobs"), {}).toInt())
        adding.SetProbeJobs(jobs);

    int filled = 0;
    QObject::connect(&adding, &TaskAdding::taskFilled, [&filled] { ++filled; });
    QEventLoop loop;
    QObject::connect(&adding, &TaskAdding::finished, &loop, &QEventLoop::quit);

    EventGapMeter meter;
    meter.SetContext([&filled] { return QString::number(filled); });
    QElapsedTimer clock;
    const double cpuBefore = ownCpuSeconds();
    clock.start();
    meter.Start();
    main.AddDirectory(folder);
    if (adding.IsAdding())
        loop.exec();
    meter.Stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = ownCpuSeconds() - cpuBefore;

    std::printf("add folder: %.3f s for %d files (%d filled)\n", seconds, main.ltvTask->RowCount(),
                filled);
    std::printf("the window's own CPU time: %.3f s\n", cpu);
    std::printf("longest gap between handled events: %lld ms\n",
                static_cast<long long>(meter.LongestMs()));
    std::printf("gaps over 50 / 100 ms: %d / %d (meter ticks: %d)\n", meter.CountOver(50),
                meter.CountOver(100), meter.Ticks());
    for (const EventGapMeter::Gap &gap : meter.Longest(5)) {
        std::printf("  %5lld ms ending at %7.3f s, rows filled %s\n",
                    static_cast<long long>(gap.lengthMs), gap.atMs / 1000.0,
                    qPrintable(gap.context));
    }
    main.close();
    return filled > 0 && filled == main.ltvTask->RowCount() ? 0 : 1;
}
