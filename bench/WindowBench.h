#pragma once

#include "ui/TMainForm.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ProgramWindows;

// What the window benchmarks share: the program's windows over a copy of
// the program folder, a desktop that answers every box and records, but
// never opens or powers off anything, and their arguments.
namespace WindowBench {

class Windows
{
public:
    Windows();
    ~Windows();
    // Copies the program folder that --program-dir names (the build's by
    // default) and shows the main window over the copy, so the run saves
    // its preferences there; false, with a message, when it cannot. start:
    // AtOnce shows the window as the program does, the preview warming up
    // once it is drawn.
    bool Open(const QStringList &arguments, TMainForm::Start start = TMainForm::Start::Later);
    TMainForm &Main();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<ProgramWindows> m_windows;
};

// Messages are printed instead of shown; shell-open and power-off are
// printed and refused.
void AnswerDesktopCalls();

// The value that follows name among the arguments, or fallback.
QString Option(const QStringList &arguments, const QString &name, const QString &fallback);
// The arguments that are neither options nor their values.
QStringList Positional(const QStringList &arguments);

} // namespace WindowBench
