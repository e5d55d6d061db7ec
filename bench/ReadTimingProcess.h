#pragma once

#include "convert/EncoderProcess.h"

#include <QElapsedTimer>
#include <QList>

#include <memory>

// How the encoder's output arrived during a batch: how long the reader
// waited for the first output of each run, between two outputs, and from
// the last output to the end of the run.
struct ReadTimings
{
    QList<double> firstMs;
    QList<double> betweenMs;
    QList<double> lastMs;
    int runs = 0;
    int emptyWaits = 0; // waits for output that ran out first

    void Print() const;
};

// An encoder process that times the reads of the process it wraps.
class ReadTimingProcess : public EncoderProcess
{
public:
    ReadTimingProcess(std::unique_ptr<EncoderProcess> process, ReadTimings &timings);

    StartResult Start(const QString &program, const EncoderCommand &command) override;
    qint64 Read(char *buffer, qint64 maxBytes) override;
    bool WaitForOutput(int timeoutMs) override;
    void Terminate() override { m_process->Terminate(); }
    ExitStatus Wait() override { return m_process->Wait(); }
    QString ErrorString() const override { return m_process->ErrorString(); }

private:
    std::unique_ptr<EncoderProcess> m_process;
    ReadTimings &m_timings;
    QElapsedTimer m_sinceOutput; // since the start or the last output
    bool m_hadOutput = false;
};
