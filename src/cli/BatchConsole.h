#pragma once

#include "ChunkedRun.h"
#include "convert/BatchTasks.h"
#include "convert/ConversionBatch.h"
#include "convert/ProgressClock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <functional>

class TaskTable;

// The batch's front end on a console: the list and options the batch reads,
// and what it tells through its signals written as a line per task on
// standard output, the encoder's complaint on standard error, and either an
// updating progress line (on a terminal) or one JSON object per line per
// event (--json) for scripts and schedulers.
class BatchConsole : public QObject, public BatchTasks
{
    Q_OBJECT

public:
    struct Options
    {
        QString outputDir;
        QString outputExt; // with its dot
        bool overwrite = true;
        bool json = false;
        // The updating progress line; for a terminal only.
        bool progressLine = false;
    };

    BatchConsole(TaskTable &tasks, Options options, std::FILE *out, std::FILE *err,
                 QObject *parent = nullptr);

    // Writes what the batch tells from now on; its end too unless the
    // front end tells it later (BatchEnded), after what still follows it.
    void Follow(ConversionBatch &batch, bool withEnd = true);
    // Rows that are pieces of a file converted in chunks: what the batch
    // gives their encoder, and what the lines call them.
    void SetPieces(QHash<int, ChunkedRun::Piece> pieces) { m_pieces = std::move(pieces); }
    // The pieces of a file were joined, or could not be, or are joined by
    // another process of the run: a line, or a "joined" event.
    void ReportJoin(const ChunkedRun::JoinEnd &end);
    // Rows whose task may start (filled, trimmed); the others wait.
    void SetReady(std::function<bool(int row)> ready) { m_ready = std::move(ready); }
    // Rows whose times are known (probed); every ready row unless set.
    void SetMeasured(std::function<bool(int row)> measured) { m_measured = std::move(measured); }
    // An argument, list line or folder entry that added no task: a
    // "skipped" event, or a line on standard error.
    void ReportSkipped(const QString &path, const QString &reason);
    // A line on standard error, or a "message" event.
    void ReportMessage(const QString &text);

    // Milliseconds since some start; the wall clock unless a test stands in.
    void SetClock(std::function<qint64()> milliseconds) { m_now = std::move(milliseconds); }

    int TaskCount() override;
    ConversionTask ReadTask(int row) override;
    bool TaskReady(int row) override { return !m_ready || m_ready(row); }
    bool TaskMeasured(int row) override { return m_measured ? m_measured(row) : TaskReady(row); }
    QString OutputDirectory() override { return m_options.outputDir; }
    QString OutputExt() override { return m_options.outputExt; }
    bool Overwrite() override { return m_options.overwrite; }

    // What the batch tells.
    void BatchStarted();
    void TaskStarted(int row, const QString &inputFile, const QString &outputPath);
    void ProgressChanged(int row, int currentPercent, int totalPercent);
    void TaskEnded(const ConversionBatch::TaskEnd &end);
    void BatchEnded(const ConversionBatch::BatchEnd &end);

    // Progress events in JSON come at most this often.
    static constexpr qint64 JsonProgressIntervalMs = 100;

private:
    void WriteEvent(const char *event, QJsonObject fields);
    // Ticks the clock as often as it is due by now.
    void TickClock();
    void PrintProgressLine();
    void EndProgressLine();
    void Print(std::FILE *stream, const QString &text);
    // Why a task or join went as it did, and the encoder's last lines,
    // indented under its line on standard error.
    void PrintDetail(const QString &reason, const QStringList &lines);
    qint64 Now() const;

    TaskTable &m_tasks;
    Options m_options;
    std::FILE *m_out;
    std::FILE *m_err;
    std::function<bool(int)> m_ready;
    std::function<bool(int)> m_measured;
    int m_passed = 0;
    QHash<int, ChunkedRun::Piece> m_pieces;
    int m_joined = 0;
    int m_joinsFailed = 0;
    std::function<qint64()> m_now;
    QElapsedTimer m_wallClock;
    // Ticks the clock while the encoders are silent.
    QTimer m_ticker;

    ProgressClock m_clock;
    qint64 m_clockStartMs = -1;
    // Where each started task's output goes.
    QHash<int, QString> m_outputs;
    // The tasks that run, and their bars.
    QMap<int, int> m_running;
    int m_totalPercent = 0;
    qint64 m_lastJsonProgressMs = -1;
    bool m_progressLineOpen = false;
};
