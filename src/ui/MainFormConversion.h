#pragma once

#include "app/Preferences.h"
#include "convert/BatchTasks.h"
#include "convert/ConversionBatch.h"
#include "tasks/BatchJournal.h"

#include <QObject>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QWidget;
class ProgressClock;
class TaskListView;

// The main window as the batch sees it: the task list's rows and the
// options of the settings dialog it reads, and the progress panel, the
// clock, the rows' statuses and the completion actions it drives from the
// batch's signals.
class MainFormConversion : public QObject, public BatchTasks
{
    Q_OBJECT

public:
    // What the window hands over when it creates its batch.
    struct Parts
    {
        // Owns the messages and the shell's windows; closed on completion.
        QWidget *window = nullptr;
        TaskListView *tasks = nullptr;
        QLineEdit *outputDir = nullptr;
        // The loaded profile's output type with its dot; it changes with the
        // profile.
        const QString *outputExt = nullptr;
        // The general options in force when asked.
        std::function<GeneralOptions()> options;
        std::function<void()> powerOff;
        // The bottom panel shows one of the two.
        QWidget *idleDisplay = nullptr;
        QWidget *runDisplay = nullptr;
        QLabel *convertingFile = nullptr;
        QLabel *elapsed = nullptr;
        QLabel *remaining = nullptr;
        QProgressBar *currentBar = nullptr;
        QProgressBar *totalBar = nullptr;
        QLabel *currentPercent = nullptr;
        QLabel *totalPercent = nullptr;
        ProgressClock *clock = nullptr;
        QTimer *clockTimer = nullptr;
        // Runs once the batch has ended and its completion is done.
        std::function<void()> ended;
        // Where the batch is recorded so that it can go on after a crash.
        QString journalPath;
    };

    explicit MainFormConversion(Parts parts, QObject *parent = nullptr);

    ConversionBatch &Batch() { return m_batch; }
    // Starts the batch over the list and its journal; converted: what an
    // interrupted run of it converted, passed over. False, and nothing
    // happens, while a batch runs.
    bool Start(const QString &encoderPath, const QString &argumentText, const QString &profile,
               const QList<BatchJournal::Converted> &converted = {});

    int TaskCount() override;
    ConversionTask ReadTask(int row) override;
    QString OutputDirectory() override;
    QString OutputExt() override;
    bool Overwrite() override;

private:
    void BatchStarted();
    void TaskStarted(int row, const QString &inputFile);
    void ProgressChanged(int currentPercent, int totalPercent);
    void TaskEnded(const ConversionBatch::TaskEnd &end);
    void BatchEnded(const ConversionBatch::BatchEnd &end);
    void ShowProgress(int currentPercent, int totalPercent);

    Parts m_parts;
    ConversionBatch m_batch;
    BatchJournal m_journal;
    bool m_journaling = false;
};
