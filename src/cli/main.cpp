// korvel-batch: converts video files with the converter's profiles from the
// command line, for scripts, SSH sessions and job runners.

#include "BatchTool.h"
#include "app/ProgramArguments.h"
#include "convert/LogindSleepLock.h"
#include "convert/SleepInhibitor.h"

#include <QCoreApplication>

#include <csignal>

namespace {

volatile std::sig_atomic_t interruption = 0;

void onInterrupt(int signal)
{
    if (interruption == 0)
        interruption = signal;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    // Ctrl+C is the Stop button: the encoder is stopped and its partial
    // output goes with it. A closed terminal or session, and a job runner's
    // termination, end the run the same way.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onInterrupt);
    SleepInhibitor::SetHandler(&LogindSleepLock::Acquire);

    BatchTool tool(ProgramPlaces::Find(QCoreApplication::applicationDirPath()), stdout, stderr);
    tool.SetInterruptCheck([] { return int(interruption); });
    const ProgramArguments arguments = ProgramArguments::FromArgv(argc, argv);
    return tool.Run(arguments.arguments, arguments.unnamable);
}
