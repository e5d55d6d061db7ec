// The settings dialog's Profiles tab: its own profile selector and
// parameter editors, saving into the profile's file and saving a copy under
// another name. Reading, checking and writing profiles is the profile
// library's; these handlers tie it to the tab's controls.

#include "Desktop.h"
#include "TSettingForm.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileSaving.h"
#include "profiles/widgets/EditorFamily.h"
#include "profiles/widgets/EditorStack.h"
#include "profiles/widgets/ValueListEditor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

// EditorStack stacks three headed editors in the scroll area. Each Add returns its editor and
// hands back its header panel and toggle button through the last two pointers, which the toggle
// handlers use.
void TSettingForm::CreateProfilesTab()
{
    cmbProfile = new QComboBox(TabSheet2);
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    cmbProfile->setGeometry(8, 7, 283, 22);
    btnSaveAs = new QPushButton(QStringLiteral("&Save as..."), TabSheet2);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnSaveAs->setGeometry(298, 4, 75, 25);

    ScrollBox1 = new QScrollArea(TabSheet2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 36, 366, 373);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    EditorStack stack(ScrollBox1, EditorStack::SettingsDialogStyle());
    vleVideo = stack.Add("panVideo", QStringLiteral("Video"), "vleVideo",
                         ParameterEditors::InitialRows(ParameterSort::Video), &panVideo, &btnVideo);
    vleAudio = stack.Add("panAudio", QStringLiteral("Audio"), "vleAudio",
                         ParameterEditors::InitialRows(ParameterSort::Audio), &panAudio, &btnAudio);
    vleAdvanced = stack.Add("panAdvanced", QStringLiteral("Advanced"), "vleAdvanced",
                            ParameterEditors::InitialRows(ParameterSort::Advanced), &panAdvanced,
                            &btnAdvanced);
    // Here the header panels take no double click.
    auto *family = new EditorFamily(this);
    for (ValueListEditor *editor : {vleVideo, vleAudio, vleAdvanced})
        family->Add(editor);

    // Profiles carry no description; the memo and its frame stay hidden.
    memDescription = new QPlainTextEdit(QStringLiteral("Description:"), TabSheet2);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setGeometry(9, 355, 362, 54);
    memDescription->setFrameShape(QFrame::NoFrame);
    memDescription->hide();
    Bevel1 = new QFrame(TabSheet2);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setGeometry(7, 353, 367, 59);
    Bevel1->hide();

    // activated fires only on a user's choice, so the programmatic setCurrentIndex in the
    // constructor, ShowProfiles and the rollback in cmbProfileChange does not call back into
    // cmbProfileChange.
    connect(cmbProfile, &QComboBox::activated, this, &TSettingForm::cmbProfileChange);
    connect(btnSaveAs, &QPushButton::clicked, this, &TSettingForm::btnSaveAsClick);
    connect(btnVideo, &QToolButton::clicked, this, &TSettingForm::btnVideoClick);
    connect(btnAudio, &QToolButton::clicked, this, &TSettingForm::btnAudioClick);
    connect(btnAdvanced, &QToolButton::clicked, this, &TSettingForm::btnAdvancedClick);
}

// The path is built from the profile folders and the selector's text, and may name a file that
// does not exist. Callers check isFile before using it.
QString TSettingForm::SelectedProfilePath() const
{
    // No selection is no profile, even if a file is named ".apf".
    if (cmbProfile->currentIndex() < 0)
        return {};
    return ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), cmbProfile->currentText());
}

// Only a malformed profile is reported; any other failed read returns false silently. The editors
// are filled only on success.
bool TSettingForm::LoadProfile(const QString &path)
{
    const ProfileReadResult read = ReadProfile(path);
    if (read.status == ProfileReadResult::Status::Malformed)
        Desktop::ShowMessage(this, read.error);
    if (!read.ok())
        return false;
    Editors().Fill(read.profile);
    return true;
}

// Pending in-cell edits are committed first so the value being typed is among ShownValues.
// ::SaveProfile is the library's free function, not this member.
bool TSettingForm::SaveProfile(const QString &path)
{
    Editors().CommitEdits();
    const Result<ProfileSave> result = ::SaveProfile(path, Editors().ShownValues());
    if (!result.ok())
        Desktop::ShowMessage(this, result.error());
    return result.ok();
}

// Equal paths save in place. Otherwise the source file is copied to the save path with the
// editors' values, e.g. a factory profile saved into the user's folder.
bool TSettingForm::SaveSelectedProfile()
{
    const QString path = SelectedProfilePath();
    const QString target =
        ProfileCatalogue::SavePath(m_places.ProfileDirs(), cmbProfile->currentText());
    return target == path ? SaveProfile(path) : SaveProfileAs(path, target);
}

bool TSettingForm::SaveProfileAs(const QString &source, const QString &target)
{
    Editors().CommitEdits();
    const Result<ProfileSave> result = ::SaveProfileAs(source, target, Editors().ShownValues());
    if (!result.ok())
        Desktop::ShowMessage(this, result.error());
    return result.ok();
}

// A missing file leaves the new selection, the editors and m_loadedProfileIndex as they were. A
// refused load puts the selector back on m_loadedProfileIndex, which is -1, meaning no selection,
// before any profile has loaded.
void TSettingForm::cmbProfileChange()
{
    const QString path = SelectedProfilePath();
    if (!QFileInfo(path).isFile())
        return;
    if (LoadProfile(path))
        m_loadedProfileIndex = cmbProfile->currentIndex();
    else
        cmbProfile->setCurrentIndex(m_loadedProfileIndex); // back to what the editors show
}

// An empty target means the save dialog was cancelled. A copy saved here changes neither the
// selector nor the loaded index.
void TSettingForm::btnSaveAsClick()
{
    const QString source = SelectedProfilePath();
    // Without a profile there is nothing to copy; no name is asked for.
    if (!QFileInfo(source).isFile())
        return;
    const QString target = Desktop::GetSaveFileName(this, QStringLiteral("Profiles (*.apf)"),
                                                    QStringLiteral("apf"), m_places.SaveAsDir());
    if (!target.isEmpty())
        SaveProfileAs(source, target);
}

// Collapses or expands the Video editor and updates its header button; the Audio and Advanced
// handlers do the same for theirs.
void TSettingForm::btnVideoClick()
{
    EditorFamily::ToggleCollapse(vleVideo, btnVideo);
}

void TSettingForm::btnAudioClick()
{
    EditorFamily::ToggleCollapse(vleAudio, btnAudio);
}

void TSettingForm::btnAdvancedClick()
{
    EditorFamily::ToggleCollapse(vleAdvanced, btnAdvanced);
}
