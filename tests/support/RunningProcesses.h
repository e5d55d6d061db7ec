#pragma once

#include <QList>
#include <QString>

// What runs on the machine, read from /proc: tests use it to prove that no
// ffmpeg outlives the encoder program that started it.
namespace RunningProcesses {

// Ids of the live processes (zombies left out) with an argument containing
// text; give a text unique to the test, such as a temporary path.
QList<qint64> WithArgumentContaining(const QString &text);

// Ids of the live processes whose parent is pid.
QList<qint64> ChildrenOf(qint64 pid);

// Waits up to timeoutMs for those processes to be gone; true when they are.
bool GoneWithin(const QString &text, int timeoutMs);

} // namespace RunningProcesses
