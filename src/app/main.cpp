/*
 * Passes the arguments after the program name and the executable's folder to the windows, then
 * runs the event loop.
 */
#include "ui/ProgramWindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ProgramWindows windows(QApplication::arguments().mid(1), QApplication::applicationDirPath());
    windows.MainForm.show();
    return QApplication::exec();
}
