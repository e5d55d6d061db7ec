// Adding a folder through the real main window (offscreen): AddDirectory
// with the real encoder probing each file. Prints the wall time, the longest
// time the window went without handling events, and the probe times seen
// beside it (from a row's appearance to its record being written).
//
// add_folder [--program-dir DIR] FOLDER

#include "EventGapMeter.h"
#include "WindowBench.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <numeric>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QStringList positional = WindowBench::Positional(arguments);
    if (positional.size() != 1) {
        std::fprintf(stderr, "usage: add_folder [--program-dir DIR] FOLDER\n");
        return 2;
    }
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();

    WindowBench::Windows windows;
    if (!windows.Open(arguments))
        return 1;
    TMainForm &main = windows.Main();

    // A row appears with its caption before its file is probed; its record
    // is written right after the probe. Both with nothing else between.
    QElapsedTimer clock;
    QList<qint64> appearedNs;
    QList<qint64> writtenNs;
    QObject::connect(main.ltvTask->model(), &QAbstractItemModel::rowsInserted,
                     [&] { appearedNs << clock.nsecsElapsed(); });
    QObject::connect(
        main.ltvTask->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex &topLeft) {
            // The status "OK" comes with the record.
            const int row = topLeft.row();
            if (row == writtenNs.size() && row < appearedNs.size() &&
                !main.ltvTask->topLevelItem(row)->text(TaskListView::StatusColumn).isEmpty())
                writtenNs << clock.nsecsElapsed();
        });

    EventGapMeter meter;
    meter.SetContext([&main] { return QString::number(main.ltvTask->RowCount()); });
    clock.start();
    meter.Start();
    main.AddDirectory(folder);
    meter.Stop();
    const double seconds = clock.nsecsElapsed() / 1e9;

    QList<qint64> probeNs;
    for (qsizetype row = 0; row < writtenNs.size(); ++row)
        probeNs << writtenNs[row] - appearedNs[row];
    // How much of each gap no probe explains: the window's own stalls.
    qint64 longestExcessMs = 0;
    EventGapMeter::Gap excessGap;
    for (const EventGapMeter::Gap &gap : meter.Gaps()) {
        const qint64 gapEndNs = gap.atMs * 1000000;
        const qint64 gapStartNs = gapEndNs - gap.lengthMs * 1000000;
        qint64 inProbesNs = 0;
        for (qsizetype row = 0; row < writtenNs.size(); ++row) {
            inProbesNs += std::max<qint64>(0, std::min(gapEndNs, writtenNs[row]) -
                                                  std::max(gapStartNs, appearedNs[row]));
        }
        if (gap.lengthMs - inProbesNs / 1000000 > longestExcessMs) {
            longestExcessMs = gap.lengthMs - inProbesNs / 1000000;
            excessGap = gap;
        }
    }

    QList<qint64> sorted = probeNs;
    std::sort(sorted.begin(), sorted.end());
    const auto ms = [](qint64 ns) {
        return ns / 1e6;
    };
    std::printf("add folder: %.3f s for %d files\n", seconds, main.ltvTask->RowCount());
    std::printf("longest gap between handled events: %lld ms\n",
                static_cast<long long>(meter.LongestMs()));
    if (!sorted.isEmpty()) {
        std::printf("probe per file: median %.1f ms, longest %.1f ms (%lld probes)\n",
                    ms(sorted[sorted.size() / 2]), ms(sorted.last()),
                    static_cast<long long>(sorted.size()));
        const qint64 probesNs = std::accumulate(sorted.begin(), sorted.end(), qint64(0));
        std::printf("time in probes: %.3f s, outside them: %.3f s\n", probesNs / 1e9,
                    seconds - probesNs / 1e9);
    }
    std::printf("longest part of a gap outside the probes: %lld ms (of a %lld ms gap ending at "
                "%.3f s, rows %s)\n",
                static_cast<long long>(longestExcessMs), static_cast<long long>(excessGap.lengthMs),
                excessGap.atMs / 1000.0, qPrintable(excessGap.context));
    for (const EventGapMeter::Gap &gap : meter.Longest(5)) {
        std::printf("  %5lld ms ending at %7.3f s, rows %s\n", static_cast<long long>(gap.lengthMs),
                    gap.atMs / 1000.0, qPrintable(gap.context));
    }
    main.close();
    return main.ltvTask->RowCount() > 0 ? 0 : 1;
}
