#pragma once

#include "app/Preferences.h"
#include "convert/ConversionFrontEnd.h"

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QWidget;
class ProgressClock;
class TaskListView;

// The main window as the batch sees it: the task list's rows, the options of
// the settings dialog, the progress panel, the clock and the completion
// actions.
class MainFormConversion : public ConversionFrontEnd
{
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
    };

    explicit MainFormConversion(Parts parts);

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
    Parts m_parts;
};
