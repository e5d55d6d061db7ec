#include "WindowBench.h"

#include "ui/Desktop.h"

#include <cstdio>

namespace WindowBench {

void AnswerDesktopCalls()
{
    Desktop::SetMessageHandler([](QWidget *, const QString &caption, const QString &text) {
        std::printf("message: %s: %s\n", qPrintable(caption), qPrintable(text));
    });
    Desktop::SetShellOpenHandler([](QWidget *, const QString &target) {
        std::printf("shell-open (not done): %s\n", qPrintable(target));
        return false;
    });
    Desktop::SetPowerOffHandler([](QWidget *) {
        std::printf("power-off (not done)\n");
        return false;
    });
}

QString Option(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const qsizetype index = arguments.indexOf(name);
    return index >= 0 && index + 1 < arguments.size() ? arguments[index + 1] : fallback;
}

QStringList Positional(const QStringList &arguments)
{
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--")))
            ++i;
        else
            positional << arguments[i];
    }
    return positional;
}

} // namespace WindowBench
