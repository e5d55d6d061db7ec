// The main window's preview handlers: which task's file the preview pane
// plays, and the pane's buttons. The pane and its engine do the playing.

#include "Desktop.h"
#include "TMainForm.h"
#include "preview/widgets/PreviewPane.h"

#include <QToolButton>

void TMainForm::ConnectPreview()
{
    connect(panPreview->sbtnPlay, &QToolButton::clicked, this, &TMainForm::sbtnPlayClick);
    connect(panPreview->sbtnPause, &QToolButton::clicked, this, &TMainForm::sbtnPauseClick);
    connect(panPreview->sbtnStop, &QToolButton::clicked, this, &TMainForm::sbtnStopClick);
    connect(panPreview, &PreviewPane::playbackFailed, this,
            [this](const QString &errorText) { Desktop::ShowMessage(this, errorText); });
}

void TMainForm::PreviewSelectedTask()
{
    const int row = ltvTask->CurrentRow();
    if (row < 0)
        return;
    ltvItemData task;
    ltvTask->GetItemData(row, TaskRecord::Caption, task);
    panPreview->PlayFile(task.InputFile);
}

void TMainForm::sbtnPlayClick()
{
    if (ltvTask->RowCount() == 0)
        return;
    if (ltvTask->CurrentRow() < 0)
        ltvTask->SetRowSelected(0, true);
    PreviewSelectedTask();
}

void TMainForm::sbtnPauseClick()
{
    panPreview->PauseOrResume();
}

void TMainForm::sbtnStopClick()
{
    panPreview->Stop();
}
