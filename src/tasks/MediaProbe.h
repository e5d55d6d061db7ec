#pragma once

#include "process/EncoderOutputTail.h"
#include "process/EncoderProcess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What probing one file found: the texts a new task takes for its length,
// start, end and frame size.
struct ProbeResult
{
    // The length as the encoder prints it ("00:01:23.45"), or empty.
    QString duration;
    // The frame size with the blank before it (" 320x240"), or empty.
    QString frameSize;
    // Every source starts at "00:00:00.0"; the end is the length.
    QString start;
    QString end;

    // Set when the encoder program could not do its work at all: it could
    // not be started, or it could not run ffmpeg. Every other file would
    // fail the same way, so the user hears of it, once, in these words,
    // which name the program and the reason. A file the encoder ran on but
    // could not read is no failure here: its row shows what was found.
    QString failure = {};
};

// Runs the encoder with nothing but an input file and reads the length and
// frame size from what it prints, driven by the event loop. Widget-free: the
// caller decides what the window shows.
class MediaProbe : public QObject
{
    Q_OBJECT

public:
    using ProcessFactory = std::function<std::unique_ptr<EncoderProcess>()>;

    explicit MediaProbe(ProcessFactory processFactory = &EncoderProcess::Create,
                        QObject *parent = nullptr);

    // Probes fileName with the encoder program at encoderPath; finished follows from the event
    // loop, also when the encoder could not be started. Each probe starts from empty results, so a
    // file whose encoder cannot start never shows another file's length or size. The whole output
    // is parsed at once, however many reads it took to arrive.
    void Start(const QString &encoderPath, const QString &fileName);
    // Probes the files with one run of the encoder program (one file: as
    // Start does); groupFinished follows with a result for each, in order.
    // Adding a folder then starts ffmpeg once for many files.
    void StartGroup(const QString &encoderPath, const QStringList &fileNames);
    // Kills a probe that runs; no finished follows.
    void Stop();
    bool IsRunning() const { return m_process != nullptr; }
    const QString &FileName() const { return m_fileNames.front(); }

    // The parse of the encoder's output for fileName: the length is the text
    // between "Duration: " (after the echoed file name) and the next comma;
    // the frame size is the third comma-separated field of the first "Video"
    // stream description after it. A text without "Duration" gives no
    // length, one without "Video" after the length gives no size.
    static ProbeResult Parse(const QString &output, const QString &fileName);
    // The parse of a group probe's output: each file's summary, framed as
    // the encoder program frames it, parsed as Parse does; a file whose
    // summary is missing gets what an empty output gives.
    static QList<ProbeResult> ParseGroup(const QByteArray &output, const QStringList &fileNames);

Q_SIGNALS:
    void finished(const ProbeResult &result);
    void groupFinished(const QList<ProbeResult> &results);

private:
    void Run(const QString &encoderPath, const QStringList &fileNames, bool group);
    void Finish(const EncoderProcess::ExitStatus &exit);
    // Every file's result is the same failure.
    void FinishFailed(const QString &failure);
    void Tell(const QList<ProbeResult> &results);

    QString m_encoderPath;
    ProcessFactory m_processFactory;
    QStringList m_fileNames{QString()};
    bool m_group = false;
    std::unique_ptr<EncoderProcess> m_process;
    QByteArray m_output;
    EncoderOutputTail m_tail;
};

Q_DECLARE_METATYPE(ProbeResult)
