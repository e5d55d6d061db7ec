#pragma once

#include <QString>
#include <QStringList>

// What the window benchmarks share: a desktop that answers every box and
// records, but never opens or powers off anything, and their arguments.
namespace WindowBench {

// Messages are printed instead of shown; shell-open and power-off are
// printed and refused.
void AnswerDesktopCalls();

// The value that follows name among the arguments, or fallback.
QString Option(const QStringList &arguments, const QString &name, const QString &fallback);
// The arguments that are neither options nor their values.
QStringList Positional(const QStringList &arguments);

} // namespace WindowBench
