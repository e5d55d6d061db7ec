#pragma once

#include "convert/ConversionBatch.h"
#include "process/EncoderProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What one fake encoder run does.
struct FakeEncoderScript
{
    EncoderProcess::StartResult startResult = EncoderProcess::StartResult::Started;
    QString errorString;
    // What the reads return, in order; "<input>" stands for the file after
    // "-i", as the encoder echoes it. A group probe, as the encoder program
    // does, says nothing until its end and then prints for each file these
    // chunks joined, framed as the encoder program frames them.
    QList<QByteArray> chunks;
    EncoderProcess::ExitStatus exitStatus{false, 0};
    bool writeOutput = true; // a conversion writes a small output file when started
};

// An in-memory stand-in for the encoder program: every process it makes
// follows the next script and records what it was asked to do. It reads its
// command line as the encoder program does; one the encoder program would
// refuse, or one of the other form than the runs must take, fails the test
// and the process does not start.
class FakeEncoder
{
public:
    // The two command lines of the encoder program.
    enum class Form { Probe, Conversion };

    struct Run
    {
        QString program;
        EncoderCommand command;
        // The command line as the encoder program reads it: the file after
        // the first "-i", the output last, the options between the two, and
        // whether a "-y" allows an existing output to be replaced. A probe
        // has no output and no options; a group probe names several inputs,
        // each after its own "-i", and input is the first of them.
        QString input;
        QStringList probedInputs;
        QStringList options;
        QString output;
        bool replace = false;
        int reads = 0;
        bool killedWhileRunning = false;
    };

    // The form every run must take.
    Form form = Form::Conversion;
    // Scripts for the next runs in order; later runs follow defaultScript.
    QList<FakeEncoderScript> scripts;
    FakeEncoderScript defaultScript;
    // Every started (or tried) run, in order.
    QList<Run> runs;
    // Processes that have been made and not yet destroyed.
    int liveProcesses = 0;
    // Called as each chunk is handed on: run index, read count so far.
    std::function<void(int run, int reads)> onRead;
    // How long the fake waits before each chunk (and before its end);
    // nothing by default, so a run takes a few turns of the event loop.
    int chunkDelayMs = 0;

    ConversionBatch::ProcessFactory Factory();
};

// Each chunk arrives from the event loop as one read of the encoder's
// output, then the output ends and the run finishes, as the real process
// layer tells it.
class FakeEncoderProcess : public EncoderProcess
{
    Q_OBJECT

public:
    FakeEncoderProcess(FakeEncoder &encoder, FakeEncoderScript script);
    ~FakeEncoderProcess() override;

    StartResult Start(const QString &program, const EncoderCommand &command) override;
    void Terminate() override;
    QString ErrorString() const override;
    bool IsRunning() const override { return m_running; }

private:
    // Hands on the next chunk, or ends the output and finishes.
    void Step();
    void End();

    // Fills the run from the command line as the encoder program reads it;
    // why it cannot be read, or an empty text.
    QString ReadCommandLine(const QStringList &arguments, FakeEncoder::Run &run) const;

    FakeEncoder &m_encoder;
    FakeEncoderScript m_script;
    QString m_error;
    int m_run = -1;
    int m_nextChunk = 0;
    bool m_killed = false;
    bool m_running = false;
    bool m_outputEnded = false;
};
