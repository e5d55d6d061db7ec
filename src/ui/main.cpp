#include "ProgramWindows.h"
#include "Skin.h"
#include "app/CommandLinePaths.h"
#include "app/OpenWithChannel.h"
#include "app/ProgramPlaces.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Wayland's name for the window, and the desktop entry it belongs to.
    QGuiApplication::setDesktopFileName(QStringLiteral(KORVEL_APP_ID));
    const QStringList arguments = QApplication::arguments().mid(1);
    const QString executableDir = QApplication::applicationDirPath();

    // With a window of this program already running, its files go there.
    OpenWithChannel channel(ProgramPlaces::Find(executableDir).ProgramDir());
    const CommandLinePaths commandLine = CommandLinePaths::FromArguments(arguments);
    switch (channel.Claim(commandLine.AbsolutePaths())) {
    case OpenWithChannel::Outcome::HandedOver:
        if (!commandLine.error.isEmpty())
            std::fprintf(stderr, "%s\n", commandLine.error.toLocal8Bit().constData());
        return 0;
    case OpenWithChannel::Outcome::NotTaken:
        std::fprintf(stderr, "korvel-converter: %s\n",
                     channel.errorString().toLocal8Bit().constData());
        return 1;
    case OpenWithChannel::Outcome::Unavailable:
        std::fprintf(stderr, "korvel-converter: %s\n",
                     channel.errorString().toLocal8Bit().constData());
        break;
    case OpenWithChannel::Outcome::Listening:
        break;
    }

    // The skin is in force before the first window exists, so every window
    // and every standard dialog is created with it.
    Skin::Apply();
    ProgramWindows windows(arguments, executableDir);
    windows.AcceptOpenedFiles(channel);
    windows.MainForm.show();
    return QApplication::exec();
}
