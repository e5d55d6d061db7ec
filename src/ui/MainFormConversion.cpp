#include "MainFormConversion.h"

#include "Desktop.h"
#include "convert/ProgressClock.h"
#include "tasks/TaskListView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <utility>

MainFormConversion::MainFormConversion(Parts parts) : m_parts(std::move(parts)) {}

int MainFormConversion::TaskCount()
{
    return m_parts.tasks->RowCount();
}

ConversionTask MainFormConversion::ReadTask(int row)
{
    return m_parts.tasks->Table().ConversionTaskAt(row);
}

// The detail of a failed task (why, and the encoder's last lines) is kept
// with the task; the list shows it as the status cell's tool tip.
void MainFormConversion::SetTaskStatus(int row, const QString &status, const QString &detail)
{
    m_parts.tasks->Table().SetStatus(row, status, detail);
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

CompletionOptions MainFormConversion::Completion()
{
    const GeneralOptions options = m_parts.options();
    return {options.autoTurnOff, options.autoExit, options.autoOpenDir};
}

void MainFormConversion::ShowRunDisplay()
{
    m_parts.convertingFile->clear();
    m_parts.elapsed->clear();
    m_parts.remaining->clear();
    ShowProgress(0, 0);
    m_parts.idleDisplay->hide();
    m_parts.runDisplay->show();
}

void MainFormConversion::ShowIdleDisplay()
{
    m_parts.runDisplay->hide();
    m_parts.idleDisplay->show();
}

void MainFormConversion::ShowConvertingFile(const QString &fileName)
{
    m_parts.convertingFile->setText(fileName);
}

void MainFormConversion::ShowProgress(int currentPercent, int totalPercent)
{
    m_parts.currentBar->setValue(currentPercent);
    m_parts.totalBar->setValue(totalPercent);
    m_parts.currentPercent->setText(QString::number(currentPercent) + u'%');
    m_parts.totalPercent->setText(QString::number(totalPercent) + u'%');
}

void MainFormConversion::StartClock()
{
    m_parts.clock->Reset();
    m_parts.clockTimer->start();
}

void MainFormConversion::StopClock()
{
    m_parts.clockTimer->stop();
}

void MainFormConversion::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void MainFormConversion::ShowMessage(const QString &text, const QString &caption)
{
    Desktop::ShowMessage(m_parts.window, text, caption);
}

void MainFormConversion::PowerOff()
{
    m_parts.powerOff();
}

void MainFormConversion::CloseProgram()
{
    m_parts.window->close();
}

void MainFormConversion::OpenOutputDirectory()
{
    Desktop::ShellOpen(m_parts.window, m_parts.outputDir->text());
}
