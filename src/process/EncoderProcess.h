#pragma once

#include "EncoderCommand.h"
#include "EncoderContract.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// One run of the encoder program, driven by the event loop: its standard
// output and standard error arrive mixed on one pipe, each read of at most
// ReadSize bytes as one outputRead; outputEnded follows the last, and
// finished once the child has ended and been reaped. No shell stands between
// the program and the child, and nothing here blocks but the destructor,
// which kills and reaps a child that still runs.
class EncoderProcess : public QObject
{
    Q_OBJECT

public:
    enum class StartResult { Started, PipeFailed, ProcessFailed };
    struct ExitStatus
    {
        bool crashed = false; // killed by a signal, or its status could not be read
        int exitCode = -1;
    };

    // The front ends read the encoder's output in pieces of this size.
    static constexpr int ReadSize = EncoderContract::ReadSize;
    static constexpr int CannotRunFfmpegExit = EncoderContract::CannotRunFfmpegExit;

    using QObject::QObject;

    // When it returns anything but Started, no signal follows; ErrorString
    // says why in words the user can read.
    virtual StartResult Start(const QString &program, const EncoderCommand &command) = 0;
    // Kills the child if it still runs and stops reading its output: no
    // outputRead follows, outputEnded (if not yet sent) and finished do.
    virtual void Terminate() = 0;
    virtual QString ErrorString() const = 0;
    // Started and not yet finished.
    virtual bool IsRunning() const = 0;

    // The platform's implementation.
    static std::unique_ptr<EncoderProcess> Create();

Q_SIGNALS:
    void outputRead(const QByteArray &chunk);
    void outputEnded();
    void finished(EncoderProcess::ExitStatus status);
};

Q_DECLARE_METATYPE(EncoderProcess::ExitStatus)
