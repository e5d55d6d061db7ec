#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The encoder's command line in its two forms: the text the program shows
// and logs (it begins with a blank, paths between double quotes), and the
// same arguments as the child receives them, each path whole whatever
// characters it holds.
struct EncoderCommand
{
    QString text;
    QStringList arguments;

    // " -i " Q input Q
    static EncoderCommand Probe(const QString &inputPath);
    // " -y -i " Q input Q argumentText trimText " " Q output Q; the argument
    // and trim texts are split at blanks as a Windows command line is.
    // Without replace there is no "-y": the encoder then never replaces a
    // file, also one that another process writes meanwhile, and saves under
    // the next free numbered name instead.
    static EncoderCommand Conversion(const QString &inputPath, const QString &argumentText,
                                     const QString &trimText, const QString &outputPath,
                                     bool replace = true);
};

// One run of the encoder program: its standard output and standard error
// arrive mixed on one pipe, read in blocking chunks. No shell stands between
// the program and the child.
class EncoderProcess
{
public:
    enum class StartResult { Started, PipeFailed, ProcessFailed };
    struct ExitStatus
    {
        bool crashed = false; // killed by a signal, or its status could not be read
        int exitCode = -1;
    };

    virtual ~EncoderProcess() = default;

    virtual StartResult Start(const QString &program, const EncoderCommand &command) = 0;
    // Blocks until output arrives; reads at most maxBytes (at most 4095).
    // Returns the number of bytes read, or -1 once the child has ended and
    // the pipe is closed.
    virtual qint64 Read(char *buffer, qint64 maxBytes) = 0;
    // Waits at most timeoutMs for the next Read to have something to return
    // (output, or the end of it); false when the time ran out first. Lets a
    // caller handle events while the child is silent. A process that cannot
    // tell answers true, and its Read blocks as before.
    virtual bool WaitForOutput(int timeoutMs)
    {
        Q_UNUSED(timeoutMs);
        return true;
    }
    // Waits at most timeoutMs for the child to end; false when it still
    // runs. Lets a caller handle events while a child that has ended its
    // output lingers. A process that cannot tell answers true, and its Wait
    // blocks as before.
    virtual bool WaitForExit(int timeoutMs)
    {
        Q_UNUSED(timeoutMs);
        return true;
    }
    // Kills the child if it still runs; the next Read then fails. Call it
    // from the thread that reads (between reads), as the batch's Stop does.
    virtual void Terminate() = 0;
    // How the child ended; waits for it. Meaningful after Read returned -1.
    virtual ExitStatus Wait() = 0;
    // Why Start failed, in words the user can read.
    virtual QString ErrorString() const = 0;

    // The platform's implementation.
    static std::unique_ptr<EncoderProcess> Create();

    // The encoder program's exit status when it could not run ffmpeg; it
    // says why in its own last lines.
    static constexpr int CannotRunFfmpegExit = 127;
};
