// A bare Qt 6 window of the main window's size, what the start-up
// benchmark holds the program against: the application object, one empty
// fixed-size window, shown.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(812, 547);
    window.show();
    return QApplication::exec();
}
