#include "MainFormConversion.h"

#include "Desktop.h"
#include "TMainForm.h"
#include "TSettingForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

MainFormConversion::MainFormConversion(TMainForm &mainForm) : m_mainForm(mainForm) {}

int MainFormConversion::TaskCount()
{
    return m_mainForm.ltvTask->RowCount();
}

ConversionTask MainFormConversion::ReadTask(int row)
{
    return m_mainForm.ConversionTaskAt(row);
}

void MainFormConversion::SetTaskStatus(int row, const QString &status, const QString &detail)
{
    m_mainForm.SetConversionStatus(row, status, detail);
}

QString MainFormConversion::OutputDirectory()
{
    return m_mainForm.edtOutputdir->text();
}

QString MainFormConversion::OutputExt()
{
    return m_mainForm.OutputExt;
}

bool MainFormConversion::Overwrite()
{
    return m_mainForm.GeneralOptionsInForce().overwrite;
}

CompletionOptions MainFormConversion::Completion()
{
    const GeneralOptions options = m_mainForm.GeneralOptionsInForce();
    return {options.autoTurnOff, options.autoExit, options.autoOpenDir};
}

void MainFormConversion::ShowRunDisplay()
{
    m_mainForm.labConvertingFile->clear();
    m_mainForm.labElapsed->clear();
    m_mainForm.labRemaining->clear();
    ShowProgress(0, 0);
    m_mainForm.panBottomCenter->hide();
    m_mainForm.panBottomLeft->show();
}

void MainFormConversion::ShowIdleDisplay()
{
    m_mainForm.panBottomLeft->hide();
    m_mainForm.panBottomCenter->show();
}

void MainFormConversion::ShowConvertingFile(const QString &fileName)
{
    m_mainForm.labConvertingFile->setText(fileName);
}

void MainFormConversion::ShowProgress(int currentPercent, int totalPercent)
{
    m_mainForm.pgbCurrent->setValue(currentPercent);
    m_mainForm.pgbTotal->setValue(totalPercent);
    m_mainForm.labCurProgress->setText(QString::number(currentPercent) + u'%');
    m_mainForm.labTotalProgress->setText(QString::number(totalPercent) + u'%');
}

void MainFormConversion::StartClock()
{
    m_mainForm.m_clock.Reset();
    m_mainForm.timerTime->start();
}

void MainFormConversion::StopClock()
{
    m_mainForm.timerTime->stop();
}

void MainFormConversion::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void MainFormConversion::ShowMessage(const QString &text, const QString &caption)
{
    Desktop::ShowMessage(&m_mainForm, text, caption);
}

void MainFormConversion::PowerOff()
{
    m_mainForm.PowerOffComputer();
}

void MainFormConversion::CloseProgram()
{
    m_mainForm.close();
}

void MainFormConversion::OpenOutputDirectory()
{
    Desktop::ShellOpen(&m_mainForm, m_mainForm.edtOutputdir->text());
}
