/*
 * Connects the main window's widgets to the conversion batch: the batch reads rows, output folder,
 * extension and overwrite option through the BatchTasks overrides, and its signals drive the
 * progress panel, the rows' statuses and the completion actions. Start begins a journal before the
 * batch runs; each ended task is added to it, and at the batch end it is removed when
 * BatchJournal::EndsWindowJournal says so. The first failed journal write stops journaling for the
 * rest of the batch, while conversion goes on.
 */
#include "MainFormConversion.h"

#include "Desktop.h"
#include "convert/BatchCompletion.h"
#include "convert/ProgressClock.h"
#include "tasks/widgets/TaskListView.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <utility>

MainFormConversion::MainFormConversion(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_batch(*this), m_journal(m_parts.journalPath)
{
    connect(&m_batch, &ConversionBatch::batchStarted, this, &MainFormConversion::BatchStarted);
    connect(&m_batch, &ConversionBatch::taskStarted, this,
            [this](int row, const QString &inputFile) { TaskStarted(row, inputFile); });
    // The row in progressChanged is not needed: the bars show only the running task and the whole
    // batch.
    connect(&m_batch, &ConversionBatch::progressChanged, this,
            [this](int, int current, int total) { ProgressChanged(current, total); });
    connect(&m_batch, &ConversionBatch::taskEnded, this, &MainFormConversion::TaskEnded);
    connect(&m_batch, &ConversionBatch::batchEnded, this, &MainFormConversion::BatchEnded);
}

bool MainFormConversion::Start(const QString &encoderPath, const QString &argumentText,
                               const QString &profile,
                               const QList<BatchJournal::Converted> &converted)
{
    // Returning before Begin keeps the running batch's journal from being begun again.
    if (m_batch.IsRunning())
        return false;
    BatchJournal::Contents contents = BatchJournal::Describe(*this, argumentText, profile);
    const TaskTable &table = m_parts.tasks->Table();
    // Every row of the list is recorded in list order, whatever its status.
    for (int row = 0; row < table.Count(); ++row)
        contents.rows << table.Row(row);
    contents.converted = converted;
    // Without its journal the batch still converts; it only cannot go on
    // after a crash.
    const Result<void> begun = m_journal.Begin(contents);
    m_journaling = begun.ok();
    if (!begun.ok())
        qWarning("%s", qPrintable(begun.error()));
    // The earlier outputs go to the batch keyed by their input, so those inputs are passed over.
    return m_batch.Start(encoderPath, argumentText, BatchJournal::OutputsByInput(converted));
}

int MainFormConversion::TaskCount()
{
    return m_parts.tasks->RowCount();
}

ConversionTask MainFormConversion::ReadTask(int row)
{
    return m_parts.tasks->Table().ConversionTaskAt(row);
}

QString MainFormConversion::OutputDirectory()
{
    return m_parts.outputDir->text();
}

QString MainFormConversion::OutputExt()
{
    return *m_parts.outputExt;
}

bool MainFormConversion::Overwrite()
{
    return m_parts.options().overwrite;
}

void MainFormConversion::BatchStarted()
{
    // Labels and bars still show the previous batch until cleared here.
    m_parts.convertingFile->clear();
    m_parts.elapsed->clear();
    m_parts.remaining->clear();
    ShowProgress(0, 0);
    m_parts.idleDisplay->hide();
    m_parts.runDisplay->show();
    m_parts.clock->Reset();
    m_parts.clockTimer->start();
}

void MainFormConversion::TaskStarted(int row, const QString &inputFile)
{
    // The empty detail clears a tool tip left by an earlier run of the row.
    m_parts.tasks->Table().SetStatus(row, StatusText(TaskStatus::Converting), QString());
    m_parts.convertingFile->setText(QFileInfo(inputFile).fileName());
}

void MainFormConversion::ProgressChanged(int currentPercent, int totalPercent)
{
    ShowProgress(currentPercent, totalPercent);
}

// Why a failed task failed (with the encoder's last lines), or why a complete
// one's output took another name, stays with the task: the list shows it as
// the status cell's tool tip and it moves with the row.
void MainFormConversion::TaskEnded(const ConversionBatch::TaskEnd &end)
{
    QStringList detail;
    // A reason "renamed" with lines "a" and "b" gives "renamed\na\nb"; without a reason only the
    // lines remain.
    if (!end.reason.isEmpty())
        detail << end.reason;
    detail << end.lines;
    m_parts.tasks->Table().SetStatus(end.row, StatusText(end.status), detail.join(u'\n'));
    if (m_journaling) {
        if (const Result<void> recorded = m_journal.TaskEnded(end); !recorded.ok()) {
            qWarning("%s", qPrintable(recorded.error()));
            // Later tasks are then not recorded, so one failure gives one warning.
            m_journaling = false;
        }
    }
}

void MainFormConversion::BatchEnded(const ConversionBatch::BatchEnd &end)
{
    // The clock stops first, so the elapsed time stays as it was at the end.
    m_parts.clockTimer->stop();
    if (m_journaling) {
        // Journaling ends with the batch; when the journal is not ended it stays on disk so the
        // batch can go on.
        m_journaling = false;
        if (BatchJournal::EndsWindowJournal(end)) {
            if (const Result<void> removed = m_journal.Remove(); !removed.ok())
                qWarning("%s", qPrintable(removed.error()));
        }
    }
    // The options are read now, so changes made while the batch ran count.
    const GeneralOptions options = m_parts.options();
    const CompletionActions actions = CompletionActions::For(
        end, CompletionOptions{options.autoTurnOff, options.autoExit, options.autoOpenDir});
    // Closing skips the message, the output folder and the ended callback.
    if (actions.closeProgram) {
        // The progress display stays in view while the program closes.
        if (actions.powerOff)
            m_parts.powerOff();
        m_parts.window->close();
        return;
    }
    if (!actions.message.isEmpty())
        Desktop::ShowMessage(m_parts.window, actions.message, actions.caption);
    if (actions.openOutputDirectory)
        Desktop::ShellOpen(m_parts.window, m_parts.outputDir->text());
    m_parts.runDisplay->hide();
    m_parts.idleDisplay->show();
    // ended is optional and runs only after completion, with the idle display back in view.
    if (m_parts.ended)
        m_parts.ended();
}

void MainFormConversion::ShowProgress(int currentPercent, int totalPercent)
{
    m_parts.currentBar->setValue(currentPercent);
    m_parts.totalBar->setValue(totalPercent);
    // 42 shows as "42%".
    m_parts.currentPercent->setText(QString::number(currentPercent) + u'%');
    m_parts.totalPercent->setText(QString::number(totalPercent) + u'%');
}
