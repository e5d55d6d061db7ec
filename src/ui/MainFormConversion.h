#pragma once

#include "convert/ConversionFrontEnd.h"

class TMainForm;

// The main window as the batch sees it: the task list's rows, the options of
// the settings dialog, the progress panel, the clock and the completion
// actions.
class MainFormConversion : public ConversionFrontEnd
{
public:
    explicit MainFormConversion(TMainForm &mainForm);

    int TaskCount() override;
    ConversionTask ReadTask(int row) override;
    void SetTaskStatus(int row, const QString &status, const QString &detail) override;
    QString OutputDirectory() override;
    QString OutputExt() override;
    bool Overwrite() override;
    CompletionOptions Completion() override;
    void ShowRunDisplay() override;
    void ShowIdleDisplay() override;
    void ShowConvertingFile(const QString &fileName) override;
    void ShowProgress(int currentPercent, int totalPercent) override;
    void StartClock() override;
    void StopClock() override;
    void ProcessEvents() override;
    void ShowMessage(const QString &text, const QString &caption) override;
    void PowerOff() override;
    void CloseProgram() override;
    void OpenOutputDirectory() override;

private:
    TMainForm &m_mainForm;
};
