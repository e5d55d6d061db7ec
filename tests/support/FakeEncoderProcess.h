#pragma once

#include "convert/ConversionBatch.h"
#include "convert/EncoderProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// What one fake encoder run does.
struct FakeEncoderScript
{
    EncoderProcess::StartResult startResult = EncoderProcess::StartResult::Started;
    QString errorString;
    QList<QByteArray> chunks; // what the reads return, in order
    EncoderProcess::ExitStatus exitStatus{false, 0};
    bool writeOutput = true; // writes a small output file when started
};

// An in-memory stand-in for the encoder: every process it makes follows the
// next script and records what it was asked to do.
class FakeEncoder
{
public:
    struct Run
    {
        QString program;
        EncoderCommand command;
        int reads = 0;
        bool killedWhileRunning = false;
    };

    // Scripts for the next runs in order; later runs follow defaultScript.
    QList<FakeEncoderScript> scripts;
    FakeEncoderScript defaultScript;
    // Every started (or tried) run, in order.
    QList<Run> runs;
    // Processes that have been made and not yet destroyed.
    int liveProcesses = 0;
    // Called before each read returns a chunk: run index, read count so far.
    std::function<void(int run, int reads)> onRead;

    ConversionBatch::ProcessFactory Factory();

    // The command a test can read: arguments are input, argument text, trim
    // text and output; the text joins them as the encoder's command line.
    static EncoderCommand Command(const QString &inputPath, const QString &argumentText,
                                  const QString &trimText, const QString &outputPath);
};

class FakeEncoderProcess : public EncoderProcess
{
public:
    FakeEncoderProcess(FakeEncoder &encoder, FakeEncoderScript script);
    ~FakeEncoderProcess() override;

    StartResult Start(const QString &program, const EncoderCommand &command) override;
    qint64 Read(char *buffer, qint64 maxBytes) override;
    void Terminate() override;
    ExitStatus Wait() override;
    QString ErrorString() const override;

private:
    FakeEncoder &m_encoder;
    FakeEncoderScript m_script;
    int m_run = -1;
    int m_nextChunk = 0;
    bool m_killed = false;
};
