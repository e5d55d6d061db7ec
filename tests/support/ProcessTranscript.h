#pragma once

#include "process/EncoderProcess.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <optional>

// What one run of an encoder process tells through its signals, gathered in
// order, and waits that run the event loop until the run has told enough.
// Made before the process starts; it stops listening when it goes.
class ProcessTranscript
{
public:
    explicit ProcessTranscript(EncoderProcess &process);
    ~ProcessTranscript();
    ProcessTranscript(const ProcessTranscript &) = delete;
    ProcessTranscript &operator=(const ProcessTranscript &) = delete;

    // Runs the event loop until done() holds, looking after each signal of
    // the process, or until timeoutMs have passed; what done() says then.
    bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 60000);
    bool WaitForChunks(int count, int timeoutMs = 60000);
    bool WaitForOutputEnd(int timeoutMs = 60000);
    bool WaitForFinished(int timeoutMs = 60000);

    // Every chunk joined, as the reader saw the output.
    QByteArray Output() const { return chunks.join(); }

    // Each outputRead's chunk.
    QList<QByteArray> chunks;
    // "output", "ended" and "finished", one for each signal, as they came.
    QStringList order;
    std::optional<EncoderProcess::ExitStatus> status;

private:
    void Told();

    QList<QMetaObject::Connection> m_connections;
    std::function<void()> m_wake;
};
