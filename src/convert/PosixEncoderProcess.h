#pragma once

#include "EncoderProcess.h"

#include <sys/types.h>

// The encoder as a POSIX child process: started with posix_spawn (no shell),
// its standard output and error on one pipe, its standard input on
// /dev/null. Use it from one thread: Terminate closes the pipe that Read
// reads.
class PosixEncoderProcess : public EncoderProcess
{
public:
    PosixEncoderProcess() = default;
    PosixEncoderProcess(const PosixEncoderProcess &) = delete;
    PosixEncoderProcess &operator=(const PosixEncoderProcess &) = delete;
    // Kills and reaps a child that still runs: no process outlives its owner.
    ~PosixEncoderProcess() override;

    StartResult Start(const QString &program, const EncoderCommand &command) override;
    qint64 Read(char *buffer, qint64 maxBytes) override;
    bool WaitForOutput(int timeoutMs) override;
    bool WaitForExit(int timeoutMs) override;
    void Terminate() override;
    ExitStatus Wait() override;
    QString ErrorString() const override { return m_error; }

private:
    // Records how the child ended once waitpid has answered for it.
    void Reaped(pid_t done, int status);
    void CloseOutput();
    void Release();

    pid_t m_pid = -1;
    int m_output = -1;
    // How the last child ended, once it has been reaped.
    ExitStatus m_exit{true, -1};
    QString m_error;
};
