// The main window's output options editor: a new name and the trim times of
// the current task. OutputOptions decides what an edit stores; these
// handlers read the editor, write the task's row and keep the editor's
// colours and editing in step with what it shows.

#include "BalloonTip.h"
#include "TMainForm.h"
#include "profiles/widgets/EditorFamily.h"
#include "tasks/OutputOptions.h"

#include <QMouseEvent>

#include <functional>

namespace {

using OutputOptions::EndTimeKey;
using OutputOptions::NewFilenameKey;
using OutputOptions::StartTimeKey;

// Hands every mouse press on a widget to a handler before the widget sees
// it.
class MouseDownHook : public QObject
{
public:
    using Handler = std::function<void(QWidget *target, const QPoint &globalPos)>;

    MouseDownHook(QWidget *target, Handler handler)
        : QObject(target), m_target(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::MouseButtonPress)
            m_handler(m_target, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return false;
    }

private:
    QWidget *m_target;
    Handler m_handler;
};

} // namespace

void TMainForm::ConnectOutputEditor()
{
    m_outputEditTriggers = vleOutput->editTriggers();
    UpdateOutputEditing();
    connect(vleOutput, &ValueListEditor::stringsChange, this, &TMainForm::UpdateOutputEditing);
    connect(vleOutput, &ValueListEditor::validate, this, [this] { vleOutputValidate(); });
    connect(vleOutput, &QAbstractItemView::clicked, this, &TMainForm::vleOutputClick);
    new MouseDownHook(vleOutput->viewport(), [this](QWidget *target, const QPoint &globalPos) {
        vleOutputMouseDown(target, globalPos);
    });
    vleOutput->setDrawCellHandler([this](ValueListEditor::Cell &cell) { vleOutputDrawCell(cell); });
}

bool TMainForm::OutputEditorShowsTask() const
{
    return !vleOutput->valueOf(NewFilenameKey).isEmpty();
}

// Typing is taken only while a task is shown, and again as soon as one is:
// switching it off for good at the first tip would leave no way to edit.
void TMainForm::UpdateOutputEditing()
{
    vleOutput->setEditTriggers(OutputEditorShowsTask() ? m_outputEditTriggers
                                                       : QAbstractItemView::NoEditTriggers);
}

void TMainForm::vleOutputValidate()
{
    // The edit belongs to the task current while it was made: a click on
    // another task takes the focus, which validates, before it selects.
    const int row = ltvTask->CurrentRow();
    if (row < 0)
        return;
    ltvItemData task;
    ltvTask->GetItemData(row, TaskRecord::WholeRow, task);
    const ltvItemData edited =
        OutputOptions::Validate(task, vleOutput->valueOf(NewFilenameKey),
                                vleOutput->valueOf(StartTimeKey), vleOutput->valueOf(EndTimeKey));
    for (const int selector : OutputOptions::WrittenSelectors)
        ltvTask->SetItemData(row, selector, edited);
}

bool TMainForm::vleOutputMouseDown(QWidget *underPointer, const QPoint &globalPos)
{
    if (OutputEditorShowsTask()) {
        vleOutputClick();
        return true;
    }
    BalloonTip::ShowBalloonTip(underPointer, BalloonTip::InfoIcon, QStringLiteral("Tip:"),
                               QStringLiteral("Please select a file in Task List."), globalPos);
    UpdateOutputEditing();
    return false;
}

void TMainForm::vleOutputClick()
{
    for (ValueListEditor *editor : {vleOutput, vleVideo, vleAudio, vleAdvanced})
        editor->viewport()->update();
}

void TMainForm::vleOutputDrawCell(ValueListEditor::Cell &cell) const
{
    EditorFamily::DrawCell(vleOutput, cell);
}
