#pragma once

#include "convert/ConversionFrontEnd.h"
#include "convert/ProgressClock.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The batch's front end without a window: the tasks are a plain list, the
// options are fixed when the run starts, and what a window would show goes
// to the standard streams. Completion opens, closes and powers off nothing.
class HeadlessFrontEnd : public ConversionFrontEnd
{
public:
    struct Options
    {
        QString outputDir;
        QString outputExt; // with its dot
        bool overwrite = true;
        bool showProgress = false; // a progress line on standard error
    };

    HeadlessFrontEnd(QList<ConversionTask> tasks, Options options);

    // Runs whenever the batch hands over control; where a Stop can come from.
    void SetEventHandler(std::function<void()> handler) { m_eventHandler = std::move(handler); }
    const QStringList &Statuses() const { return m_statuses; }

    int TaskCount() override { return int(m_tasks.size()); }
    ConversionTask ReadTask(int row) override { return m_tasks.value(row); }
    void SetTaskStatus(int row, const QString &status, const QString &detail) override;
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

private:
    // The progress line is rewritten in place; other lines start below it.
    void PrintProgress();
    void EndProgressLine();

    QList<ConversionTask> m_tasks;
    Options m_options;
    QStringList m_statuses;
    std::function<void()> m_eventHandler;
    ProgressClock m_clock;
    QElapsedTimer m_clockTimer;
    QString m_convertingFile;
    int m_currentPercent = 0;
    int m_totalPercent = 0;
    bool m_progressLineOpen = false;
};
