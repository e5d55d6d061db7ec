// korvel-batch: converts video files with the converter's profiles from the
// command line, for scripts, SSH sessions and job runners.

#include "BatchTool.h"
#include "convert/LogindSleepLock.h"
#include "convert/SleepInhibitor.h"

#include <QCoreApplication>

#include <csignal>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    // Ctrl+C is the Stop button: the encoder is stopped and its partial
    // output goes with it.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    SleepInhibitor::SetHandler(&LogindSleepLock::Acquire);

    BatchTool tool(ProgramPlaces::Find(QCoreApplication::applicationDirPath()), stdout, stderr);
    tool.SetInterruptCheck([] { return interrupted != 0; });
    return tool.Run(QCoreApplication::arguments().mid(1));
}
