#include "ProgramWindows.h"
#include "app/CommandLinePaths.h"
#include "app/OpenWithChannel.h"
#include "app/ProgramArguments.h"
#include "app/ProgramPlaces.h"
#include "convert/LogindSleepLock.h"
#include "convert/SleepInhibitor.h"

#include <QApplication>

#include <cstdio>

namespace {

void warn(const QString &text)
{
    std::fprintf(stderr, "korvel-converter: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Wayland's name for the window, and the desktop entry it belongs to.
    QGuiApplication::setDesktopFileName(QStringLiteral(KORVEL_APP_ID));
    const ProgramArguments arguments = ProgramArguments::FromArgv(argc, argv);
    const QString executableDir = QApplication::applicationDirPath();

    // With a window of this program already running, its files go there.
    OpenWithChannel channel(ProgramPlaces::Find(executableDir).ProgramDir());
    // A list file that cannot be read hands over no paths.
    const Result<CommandLinePaths> commandLine =
        CommandLinePaths::FromArguments(arguments.arguments, arguments.unnamable);
    switch (channel.Claim(commandLine.value().AbsolutePaths())) {
    case OpenWithChannel::Outcome::HandedOverUnacknowledged:
        // A window that is busy or stopped adds them when it responds: no
        // failure, but the user hears why nothing has come to the front yet.
        warn(channel.errorString());
        [[fallthrough]];
    case OpenWithChannel::Outcome::HandedOver:
        // What the running window could not be given is said here.
        if (!commandLine.ok())
            warn(commandLine.error());
        for (const QString &name : commandLine.value().unnamable)
            warn(QStringLiteral("left out %1: its name is not UTF-8").arg(name));
        return 0;
    case OpenWithChannel::Outcome::NotTaken:
        warn(channel.errorString());
        return 1;
    case OpenWithChannel::Outcome::Unavailable:
        warn(channel.errorString());
        break;
    case OpenWithChannel::Outcome::Listening:
        break;
    }

    // A batch keeps the machine awake, as korvel-batch's does.
    SleepInhibitor::SetHandler(&LogindSleepLock::Acquire);
    // The main window shows as soon as it exists; the skin is put in force
    // then, before its contents and the dialogs are made, so every control,
    // window and standard dialog is made with it.
    ProgramWindows windows(arguments.arguments, executableDir, arguments.unnamable,
                           TMainForm::Start::AtOnce);
    windows.AcceptOpenedFiles(channel);
    return QApplication::exec();
}
