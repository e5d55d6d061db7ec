/*
 * Implements the helpers the window benchmarks share. Windows::Open copies the program folder into
 * its temporary directory, installs the desktop handlers that print, builds ProgramWindows over
 * the copy and shows the main window. Option and Positional read the argument list the same way
 * for every benchmark.
 */
#include "WindowBench.h"

#include "TestFiles.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QCoreApplication>

#include <cstdio>

namespace WindowBench {

// Defined here, where ProgramWindows is a complete type, as the unique_ptr member requires.
Windows::Windows() = default;
Windows::~Windows() = default;

bool Windows::Open(const QStringList &arguments, TMainForm::Start start)
{
    const QString programDir =
        Option(arguments, QStringLiteral("--program-dir"), QStringLiteral(KORVEL_PROGRAM_DIR));
    if (!TestFiles::CopyProgramFolder(programDir, m_folder.path())) {
        std::fprintf(stderr, "cannot copy the program folder %s\n", qPrintable(programDir));
        return false;
    }
    // Installed before the windows are built, so any box or call made during construction is
    // already answered.
    AnswerDesktopCalls();
    m_windows = std::make_unique<ProgramWindows>(QStringList(), m_folder.path(),
                                                 QHash<QString, QString>(), start);
    m_windows->MainForm.show();
    // Lets the show and the first events be handled before Open returns.
    QCoreApplication::processEvents();
    return true;
}

TMainForm &Windows::Main()
{
    return m_windows->MainForm;
}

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
    // Falls back when the name is absent or is the last argument: ["--runs"] gives fallback.
    return index >= 0 && index + 1 < arguments.size() ? arguments[index + 1] : fallback;
}

QStringList Positional(const QStringList &arguments)
{
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Every argument starting with "--" is taken to carry a value, and the next one is skipped
        // with it. [--runs, 3, clip] gives [clip].
        if (arguments[i].startsWith(QLatin1String("--")))
            ++i;
        else
            positional << arguments[i];
    }
    return positional;
}

} // namespace WindowBench
