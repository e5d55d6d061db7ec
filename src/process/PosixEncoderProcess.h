#pragma once

#include "EncoderProcess.h"

#include <QTimer>

#include <sys/types.h>

class QSocketNotifier;

// The encoder as a POSIX child process: started with posix_spawn (no shell),
// its standard output and error on one pipe read when the event loop finds
// it readable, its standard input on /dev/null, and no other descriptor of
// this program. Its end is looked for once its output has ended.
class PosixEncoderProcess : public EncoderProcess
{
    Q_OBJECT

public:
    PosixEncoderProcess();
    // Kills and reaps a child that still runs: no process outlives its owner.
    ~PosixEncoderProcess() override;

    StartResult Start(const QString &program, const EncoderCommand &command) override;
    void Terminate() override;
    QString ErrorString() const override { return m_error; }
    bool IsRunning() const override { return m_pid > 0; }

private:
    void ReadOutput();
    void EndOutput();
    // Reaps the child if it has ended; true when it has.
    bool Reap(int options);

    pid_t m_pid = -1;
    int m_output = -1;
    QSocketNotifier *m_notifier = nullptr;
    // Looks for the child's end once its output has ended: a child that
    // closed its output and lingers costs a look now and then, no thread.
    QTimer m_exitCheck;
    QString m_error;
};
