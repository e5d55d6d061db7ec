#include "ProgramWindows.h"
#include "Skin.h"
#include "app/ProgramArguments.h"
#include "convert/LogindSleepLock.h"
#include "convert/SleepInhibitor.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The skin is in force before the first window exists, so every window
    // and every standard dialog is created with it.
    Skin::Apply();
    // A batch keeps the machine awake, as korvel-batch's does.
    SleepInhibitor::SetHandler(&LogindSleepLock::Acquire);
    const ProgramArguments arguments = ProgramArguments::FromArgv(argc, argv);
    ProgramWindows windows(arguments.arguments, QApplication::applicationDirPath(),
                           arguments.unnamable);
    windows.MainForm.show();
    return QApplication::exec();
}
