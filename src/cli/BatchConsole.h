#pragma once

#include "convert/ConversionFrontEnd.h"
#include "convert/ProgressClock.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>
#include <functional>

class TaskTable;

// The batch's front end on a console: a line per task on standard output,
// the encoder's complaint on standard error, and either an updating progress
// line (on a terminal) or one JSON object per line per event (--json) for
// scripts and schedulers. Completion opens, closes and powers off nothing.
class BatchConsole : public ConversionFrontEnd
{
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

    struct Counts
    {
        int converted = 0;
        int failed = 0;
        int stopped = 0;
    };

    BatchConsole(TaskTable &tasks, Options options, std::FILE *out, std::FILE *err);

    // Runs whenever the batch hands over control; where a Stop comes from.
    void SetEventHandler(std::function<void()> handler) { m_eventHandler = std::move(handler); }
    // An argument, list line or folder entry that added no task: a
    // "skipped" event, or a line on standard error.
    void ReportSkipped(const QString &path, const QString &reason);
    // Writes the end of the batch: the counts, and "interrupted" when it was
    // stopped.
    void ReportBatchEnd(bool interrupted);
    const Counts &TaskCounts() const { return m_counts; }

    // Stands in for the wall clock in tests.
    void SetClock(std::function<qint64()> milliseconds) { m_now = std::move(milliseconds); }

    int TaskCount() override;
    ConversionTask ReadTask(int row) override;
    void SetTaskStatus(int row, const QString &status, const QString &detail) override;
    void SetTaskOutput(int row, const QString &outputPath) override;
    QString OutputDirectory() override { return m_options.outputDir; }
    QString OutputExt() override { return m_options.outputExt; }
    bool Overwrite() override { return m_options.overwrite; }
    CompletionOptions Completion() override { return {}; }
    void ShowRunDisplay() override {}
    void ShowIdleDisplay() override;
    void ShowConvertingFile(const QString &fileName) override;
    void ShowProgress(int currentPercent, int totalPercent) override;
    void StartClock() override;
    void StopClock() override;
    void ProcessEvents() override;
    void ShowMessage(const QString &text, const QString &caption) override;
    void PowerOff() override {}
    void CloseProgram() override {}
    void OpenOutputDirectory() override {}

    // Progress events in JSON come at most this often.
    static constexpr qint64 JsonProgressIntervalMs = 100;

private:
    void WriteEvent(const char *event, QJsonObject fields);
    void PrintProgressLine();
    void EndProgressLine();
    void Print(std::FILE *stream, const QString &text);
    qint64 Now() const;

    TaskTable &m_tasks;
    Options m_options;
    std::FILE *m_out;
    std::FILE *m_err;
    std::function<void()> m_eventHandler;
    std::function<qint64()> m_now;
    QElapsedTimer m_wallClock;

    ProgressClock m_clock;
    qint64 m_clockStartMs = -1;
    qint64 m_batchStartMs = -1;
    QList<QString> m_outputs;
    Counts m_counts;
    int m_row = -1;
    QString m_convertingFile;
    int m_currentPercent = 0;
    int m_totalPercent = 0;
    qint64 m_lastJsonProgressMs = -1;
    bool m_progressLineOpen = false;
};
