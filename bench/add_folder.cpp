// Adding a folder through the real main window (offscreen): AddDirectory
// with the real encoder probing each file. Prints the wall time, the longest
// time the window went without handling events, and the probe times seen
// beside it (from a row's appearance to its record being written).
//
// add_folder [--program-dir DIR] FOLDER

#include "EventGapMeter.h"
#include "TestFiles.h"
#include "WindowBench.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString programDir =
        WindowBench::Option(arguments, QStringLiteral("--program-dir"), KORVEL_PROGRAM_DIR);
    const QStringList positional = WindowBench::Positional(arguments);
    if (positional.size() != 1) {
        std::fprintf(stderr, "usage: add_folder [--program-dir DIR] FOLDER\n");
        return 2;
    }
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();

    QTemporaryDir programCopy;
    if (!TestFiles::CopyProgramFolder(programDir, programCopy.path())) {
        std::fprintf(stderr, "add_folder: cannot copy the program folder %s\n",
                     qPrintable(programDir));
        return 1;
    }
    WindowBench::AnswerDesktopCalls();
    ProgramWindows windows({}, programCopy.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QCoreApplication::processEvents();

    // A row appears with its caption before its file is probed; its record
    // is written right after the probe. Both with nothing else between.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> appearedNs;
    QList<qint64> probeNs;
    QObject::connect(main.ltvTask->model(), &QAbstractItemModel::rowsInserted,
                     [&] { appearedNs << clock.nsecsElapsed(); });
    QObject::connect(main.ltvTask->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &topLeft) {
                         // The status "OK" comes with the record.
                         const int row = topLeft.row();
                         if (row == probeNs.size() && row < appearedNs.size() &&
                             !main.ltvTask->topLevelItem(row)->text(3).isEmpty())
                             probeNs << clock.nsecsElapsed() - appearedNs[row];
                     });

    EventGapMeter meter;
    meter.SetContext([&main] { return QString::number(main.ltvTask->RowCount()); });
    QElapsedTimer timer;
    timer.start();
    meter.Start();
    main.AddDirectory(folder);
    meter.Stop();
    const double seconds = timer.nsecsElapsed() / 1e9;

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
    }
    for (const EventGapMeter::Gap &gap : meter.Longest(5)) {
        std::printf("  %5lld ms ending at %7.3f s, rows %s\n", static_cast<long long>(gap.lengthMs),
                    gap.atMs / 1000.0, qPrintable(gap.context));
    }
    main.close();
    return main.ltvTask->RowCount() > 0 ? 0 : 1;
}
