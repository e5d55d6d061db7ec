#include "ProgramWindows.h"
#include "Skin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The skin is in force before the first window exists, so every window
    // and every standard dialog is created with it.
    Skin::Apply();
    // The main window shows as soon as it exists; its contents and the
    // dialogs follow.
    ProgramWindows windows(QApplication::arguments().mid(1), QApplication::applicationDirPath(),
                           TMainForm::Start::AtOnce);
    return QApplication::exec();
}
