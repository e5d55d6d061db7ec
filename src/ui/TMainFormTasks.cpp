// The main window's task list handlers. They wire the list control, the
// toolbar buttons, the dialogs and dropped files to TaskListView and
// TaskListAdding, which do the work.

#include "Desktop.h"
#include "TMainForm.h"
#include "app/InputTypes.h"
#include "convert/ConversionBatch.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/OutputOptions.h"
#include "tasks/widgets/TaskListAdding.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <utility>

namespace {

// The local files and folders among dropped URLs, in the order of the drop.
QStringList droppedLocalPaths(const QMimeData *mimeData)
{
    QStringList paths;
    for (const QUrl &url : mimeData->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

void TMainForm::CreateTaskAdder()
{
    m_tasks = std::make_unique<TaskListAdding>(ltvTask, panbg, m_inputExts, m_encoderPath,
                                               [this] { return OutputExt; });
    connect(m_tasks.get(), &TaskAdding::reported, this,
            [this](const AddingReport &report) { Desktop::ShowMessage(this, report.Message()); });
    connect(m_tasks.get(), &TaskAdding::addingChanged, this, &TMainForm::AddingChanged);
    // Files opened from the desktop while others were being added.
    connect(m_tasks.get(), &TaskAdding::finished, this, &TMainForm::AddWaitingFiles,
            Qt::QueuedConnection);
}

void TMainForm::ConnectTaskList()
{
    connect(sbtnUp, &QToolButton::clicked, this, &TMainForm::tbtnUpClick);
    connect(sbtnDown, &QToolButton::clicked, this, &TMainForm::tbtnDownClick);
    connect(sbtnDelete, &QToolButton::clicked, this, &TMainForm::tbtnRemoveClick);
    connect(sbtnClear, &QToolButton::clicked, this, &TMainForm::tbtnClearClick);
    connect(tbtnAddFile, &QToolButton::clicked, this, &TMainForm::tbtnAddFileClick);
    connect(tbtnAddDir, &QToolButton::clicked, this, &TMainForm::tbtnAddDirClick);
    connect(ltvTask, &TaskListView::taskClicked, this, &TMainForm::ltvTaskClick);
    connect(ltvTask, &TaskListView::openRequested, this, &TMainForm::PreviewSelectedTask);
    connect(ltvTask, &TaskListView::addFilesRequested, this, &TMainForm::tbtnAddFileClick);
    connect(ltvTask, &TaskListView::addDirectoryRequested, this, &TMainForm::tbtnAddDirClick);
    connect(ltvTask, &TaskListView::removeRequested, this, &TMainForm::tbtnRemoveClick);
    connect(ltvTask, &TaskListView::clearRequested, this, &TMainForm::tbtnClearClick);
}

void TMainForm::AddTask(const QString &fileName)
{
    m_tasks->AddTask(fileName);
}

void TMainForm::AddDirectory(const QString &folder)
{
    m_tasks->AddDirectory(folder);
}

void TMainForm::AddDroppedPaths(const QStringList &paths)
{
    m_tasks->AddDroppedPaths(paths);
}

void TMainForm::OpenFiles(const QStringList &paths)
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    m_waiting.Open(paths);
    AddWaitingFiles();
}

void TMainForm::AddWaitingFiles()
{
    // A second add action cannot begin while one runs, and the list takes
    // no files during a batch: they wait for its end.
    if (!m_shown || !isVisible() || m_tasks->IsAdding() || Batch().IsRunning())
        return;
    if (const std::optional<WaitingFiles::Action> action = m_waiting.Take())
        m_tasks->AddPaths(action->paths, action->unnamable);
}

void TMainForm::AfterAdding(const std::function<void()> &action)
{
    if (m_tasks->IsAdding())
        connect(m_tasks.get(), &TaskAdding::finished, this, action, Qt::SingleShotConnection);
    else
        action();
}

void TMainForm::tbtnAddFileClick()
{
    m_tasks->AddChosenFiles(
        Desktop::GetOpenFileNames(this, InputTypes::NameFilters(m_openDialogFilter)));
    // Once the list holds its tasks and takes commands again: a sole row is
    // shown in the output editor, and the list has the focus.
    AfterAdding([this] {
        if (ltvTask->SelectSoleRow())
            ltvTaskClick();
        FocusTaskList();
    });
}

void TMainForm::tbtnAddDirClick()
{
    QString folder;
    if (Desktop::BrowseForFolder(this, QStringLiteral("Add a directory to the Task List"), &folder))
        AddDirectory(folder);
    // The list is out of reach while its files are added.
    AfterAdding([this] { FocusTaskList(); });
}

void TMainForm::tbtnUpClick()
{
    ltvTask->MoveSelectedUp();
}

void TMainForm::tbtnDownClick()
{
    ltvTask->MoveSelectedDown();
}

void TMainForm::tbtnRemoveClick()
{
    ltvTask->RemoveSelectedRows();
    EmptyOutputEditor();
}

void TMainForm::tbtnClearClick()
{
    ltvTask->RemoveAllRows();
    EmptyOutputEditor();
}

void TMainForm::EmptyOutputEditor()
{
    SetEditorValue(OutputEditor, OutputOptions::NewFilenameKey, QString());
    SetEditorValue(OutputEditor, OutputOptions::StartTimeKey, QString());
    SetEditorValue(OutputEditor, OutputOptions::EndTimeKey, QString());
}

void TMainForm::ltvTaskClick()
{
    const int row = ltvTask->CurrentRow();
    if (row < 0) {
        EmptyOutputEditor();
        return;
    }
    ltvItemData task;
    ltvTask->GetItemData(row, TaskRecord::WholeRow, task);
    SetEditorValue(OutputEditor, OutputOptions::NewFilenameKey, task.NewName + OutputExt);
    SetEditorValue(OutputEditor, OutputOptions::StartTimeKey, task.StartTime);
    SetEditorValue(OutputEditor, OutputOptions::EndTimeKey, task.EndTime);
}

void TMainForm::SetEditorValue(int editor, const QString &key, const QString &value)
{
    ValueListEditor *const target = editor == OutputEditor ? vleOutput : Editors().ForSort(editor);
    if (target)
        target->setValueOf(key, value);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (ltvTask->isEnabled() && !droppedLocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedLocalPaths(event->mimeData());
    event->acceptProposedAction();
    // Each file is probed; let the drag source finish its drop first rather
    // than wait for every probe.
    QTimer::singleShot(0, this, [this, paths] { AddDroppedPaths(paths); });
}

TaskAdding &TMainForm::Adding()
{
    return *m_tasks;
}
