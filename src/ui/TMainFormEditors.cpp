// The main window's parameter editors as a family: their cell colours, the
// repaint of all four when one is pressed, the collapse buttons and header
// panels, and the custom video size. EditorFamily and CustomSize hold the
// rules; these handlers wire them to the window's controls.

#include "TMainForm.h"
#include "profiles/CustomSize.h"
#include "profiles/widgets/EditorFamily.h"
#include "profiles/widgets/TSizeForm.h"

#include <QLabel>
#include <QToolButton>

void TMainForm::ConnectParameterEditors()
{
    auto *family = new EditorFamily(this);
    for (ValueListEditor *editor : {vleOutput, vleVideo, vleAudio, vleAdvanced})
        family->Add(editor);

    connect(btnOutput, &QToolButton::clicked, this, &TMainForm::btnOutputClick);
    connect(btnVideo, &QToolButton::clicked, this, &TMainForm::btnVideoClick);
    connect(btnAudio, &QToolButton::clicked, this, &TMainForm::btnAudioClick);
    connect(btnAdvanced, &QToolButton::clicked, this, &TMainForm::btnAdvancedClick);
    EditorFamily::OnDoubleClick(panOutput, [this] { btnOutputClick(); });
    EditorFamily::OnDoubleClick(panVideo, [this] { btnVideoClick(); });
    EditorFamily::OnDoubleClick(panAudio, [this] { btnAudioClick(); });
    EditorFamily::OnDoubleClick(panAdvanced, [this] { btnAdvancedClick(); });

    connect(vleVideo, &ValueListEditor::stringsChange, this, &TMainForm::vleVideoStringsChange);
}

void TMainForm::btnOutputClick()
{
    EditorFamily::ToggleCollapse(vleOutput, btnOutput);
}

void TMainForm::btnVideoClick()
{
    EditorFamily::ToggleCollapse(vleVideo, btnVideo);
}

void TMainForm::btnAudioClick()
{
    EditorFamily::ToggleCollapse(vleAudio, btnAudio);
}

void TMainForm::btnAdvancedClick()
{
    EditorFamily::ToggleCollapse(vleAdvanced, btnAdvanced);
}

void TMainForm::vleVideoStringsChange()
{
    if (m_sizeForm && CustomSize::OpensDialog(vleVideo->key(vleVideo->currentRow()),
                                              vleVideo->valueOf(CustomSize::VideoSizeKey)))
        m_sizeForm->ShowForm();
}
