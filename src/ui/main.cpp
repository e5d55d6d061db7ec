#include "ProgramWindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The main window shows as soon as it exists; the skin is put in force
    // then, before its contents and the dialogs are made, so every control,
    // window and standard dialog is made with it.
    ProgramWindows windows(QApplication::arguments().mid(1), QApplication::applicationDirPath(),
                           TMainForm::Start::AtOnce);
    return QApplication::exec();
}
