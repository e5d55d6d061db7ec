/*
 * Waits for the main window's work. Each wait polls with QTest::qWaitFor, which processes events
 * between checks, until adding ends or batchEnded arrives.
 */
#include "WindowRuns.h"

#include "convert/ConversionBatch.h"
#include "tasks/TaskAdding.h"
#include "ui/TMainForm.h"

#include <QSignalSpy>
#include <QTest>

namespace WindowRuns {

bool AddingEnded(TMainForm &main)
{
    return QTest::qWaitFor([&] { return !main.Adding().IsAdding(); }, 60 * 1000);
}

bool RunToEnd(TMainForm &main, const std::function<void()> &start)
{
    // The spy exists before start runs, so a batch that ends at once is still caught.
    QSignalSpy ended(&main.Batch(), &ConversionBatch::batchEnded);
    start();
    return QTest::qWaitFor([&] { return !ended.isEmpty(); }, 10 * 60 * 1000);
}

bool Convert(TMainForm &main)
{
    return RunToEnd(main, [&] { main.tbtnStartClick(); });
}

} // namespace WindowRuns
