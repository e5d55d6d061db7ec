// korvel-batch: converts video files with the converter's profiles from the
// command line, for scripts, SSH sessions and job runners.

#include "BatchTool.h"
#include "app/ProgramArguments.h"
#include "convert/LogindSleepLock.h"
#include "convert/SleepInhibitor.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler hands the signal's number to the event loop through a
// pipe: all it may do is write.
int signalPipe[2] = {-1, -1};

void onInterrupt(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    SleepInhibitor::SetHandler(&LogindSleepLock::Acquire);

    BatchTool tool(ProgramPlaces::Find(QCoreApplication::applicationDirPath()), stdout, stderr);
    QObject::connect(&tool, &BatchTool::finished, &application, &QCoreApplication::exit);

    // Ctrl+C is the Stop button: the encoders are stopped and their partial
    // outputs go with them. A closed terminal or session, and a job
    // runner's termination, end the run the same way.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &tool, [&tool] {
            unsigned char number = 0;
            while (::read(signalPipe[0], &number, 1) == 1)
                tool.Interrupt(number);
        });
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, onInterrupt);
    }

    const ProgramArguments arguments = ProgramArguments::FromArgv(argc, argv);
    tool.Start(arguments.arguments, arguments.unnamable);
    return QCoreApplication::exec();
}
