/*
 * Builds a fixed-size settings dialog in code, with a General tab and a Profiles tab laid out by
 * absolute geometry. The constructor has to make the controls first, then fill the profile
 * selector and load the general options into them, because both steps write into those controls.
 * OK copies the output directory to the owner's edit and saves the general preferences. It also
 * saves the selected profile when that profile's file exists. Each non-spontaneous show refills
 * the output directory from the owner's edit and centres the dialog on it.
 */
#include "TSettingForm.h"

#include "Desktop.h"
#include "DialogPlacement.h"
#include "Skin.h"
#include "app/Paths.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The dialog's fixed client size; the tab widget and the bottom buttons are placed from it, e.g.
// Cancel at 391 - 8 - 85 = 298, ending 8 pixels from the right edge.
constexpr int ClientWidth = 391;
constexpr int ClientHeight = 498;

// One check box in the General tab's column, at x 12, 350 wide and 22 high; only its top varies,
// and name becomes its object name.
QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &text, int top)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(12, top, 350, 22);
    return box;
}

} // namespace

// CreateControls must come before addItems and LoadGeneralSettings, since cmbProfile and the
// option controls are null until it runs. Index -1 leaves the profile selector empty, so OK saves
// no profile until one is chosen.
TSettingForm::TSettingForm(QWidget *owner, const ProgramPlaces &places,
                           const QStringList &profileNames, QLineEdit *ownerOutputDir)
    : QDialog(owner), m_places(places), m_ownerOutputDir(ownerOutputDir)
{
    setObjectName(QStringLiteral("SettingForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(ClientWidth, ClientHeight);
    // Blocks the main window while shown; show() still returns at once.
    setWindowModality(Qt::WindowModal);
    // Child widgets created afterwards take this 8-point font unless they set their own.
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);
    CreateControls();
    cmbProfile->addItems(profileNames);
    cmbProfile->setCurrentIndex(-1);
    LoadGeneralSettings();
}

// The browse button is connected at the end because CreateGeneralTab creates it. CreateProfilesTab
// creates cmbProfile, which the constructor fills next.
void TSettingForm::CreateControls()
{
    pgcSetting = new QTabWidget(this);
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    // Wide enough for the Profiles tab, whose scroll box ends 374 pixels in.
    pgcSetting->setGeometry(4, 8, ClientWidth - 8, 444);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgcSetting->addTab(TabSheet1, QStringLiteral("     General     "));
    pgcSetting->addTab(TabSheet2, QStringLiteral("     Profiles     "));
    CreateGeneralTab();
    CreateProfilesTab();

    btnDefault = new QPushButton(QStringLiteral("&Load Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setGeometry(8, 462, 100, 26);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // 391 - 8 - 85 - 6 - 85 = 207, which leaves a 6-pixel gap between OK and Cancel.
    btnOK->setGeometry(ClientWidth - 8 - 85 - 6 - 85, 462, 85, 26);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(ClientWidth - 8 - 85, 462, 85, 26);
    // Return in any field confirms the dialog. Without a default the first
    // button would take it, and that one resets every preference.
    btnOK->setDefault(true);

    connect(btnDefault, &QPushButton::clicked, this, &TSettingForm::btnDefaultClick);
    connect(btnOK, &QPushButton::clicked, this, &TSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSettingForm::btnCancelClick);
    connect(sbtnBrowse, &QToolButton::clicked, this, &TSettingForm::sbtnBrowseClick);
}

void TSettingForm::CreateGeneralTab()
{
    auto *outputLabel = new QLabel(QStringLiteral("Default Output Path:"), TabSheet1);
    outputLabel->setGeometry(12, 20, 124, 22);
    edtOutputDir = new QLineEdit(TabSheet1);
    edtOutputDir->setObjectName(QStringLiteral("edtOutputDir"));
    edtOutputDir->setGeometry(136, 20, 180, 22);
    outputLabel->setBuddy(edtOutputDir);
    sbtnBrowse = new QToolButton(TabSheet1);
    sbtnBrowse->setObjectName(QStringLiteral("sbtnBrowse"));
    sbtnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    sbtnBrowse->setGeometry(320, 19, 26, 24);
    // A flat picture button, which the skin leaves alone; it reads out as
    // what it does.
    sbtnBrowse->setAutoRaise(true);
    sbtnBrowse->setToolTip(QStringLiteral("Browse"));
    sbtnBrowse->setAccessibleName(sbtnBrowse->toolTip());
    Skin::Exclude(sbtnBrowse);

    auto *synLabel = new QLabel(QStringLiteral("Synchronization Mode:"), TabSheet1);
    synLabel->setGeometry(12, 58, 124, 22);
    cmbSyn = new QComboBox(TabSheet1);
    cmbSyn->setObjectName(QStringLiteral("cmbSyn"));
    cmbSyn->setGeometry(136, 58, 180, 22);
    // The items' order is the synMode index that Options reads and SetOptions sets: 0 Auto, 1
    // Force Mode, 2 Progressive Mode.
    cmbSyn->addItems(
        {QStringLiteral("Auto"), QStringLiteral("Force Mode"), QStringLiteral("Progressive Mode")});
    synLabel->setBuddy(cmbSyn);

    auto *separator = new QFrame(TabSheet1);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(12, 96, 338, 2);

    chkOpenDir =
        makeCheckBox(TabSheet1, "chkOpenDir",
                     QStringLiteral("Open the output directory when the task is completed. "), 112);
    chkExit = makeCheckBox(TabSheet1, "chkExit",
                           QStringLiteral("Exit the program when the task is completed."), 140);
    chkTurnoff =
        makeCheckBox(TabSheet1, "chkTurnoff",
                     QStringLiteral("Turn off the computer when the task is completed."), 168);

    gpbOverWrite = new QGroupBox(QStringLiteral("Output File Overwrite"), TabSheet1);
    gpbOverWrite->setObjectName(QStringLiteral("gpbOverWrite"));
    gpbOverWrite->setGeometry(12, 204, 338, 84);
    rdbOverWrite = new QRadioButton(QStringLiteral("Overwrite"), gpbOverWrite);
    rdbOverWrite->setObjectName(QStringLiteral("rdbOverWrite"));
    rdbOverWrite->setGeometry(14, 24, 316, 22);
    // Overwrite is the choice until SetOptions runs.
    rdbOverWrite->setChecked(true);
    rdbRename = new QRadioButton(QStringLiteral("Not overwrite (Rename to <Filename> + Index"),
                                 gpbOverWrite);
    rdbRename->setObjectName(QStringLiteral("rdbRename"));
    rdbRename->setGeometry(14, 52, 316, 22);
}

// synMode is the selector's index, -1 when nothing is selected. overwrite is false exactly when
// the Rename button holds the check.
GeneralOptions TSettingForm::Options() const
{
    GeneralOptions options;
    options.synMode = cmbSyn->currentIndex();
    options.autoOpenDir = chkOpenDir->isChecked();
    options.autoExit = chkExit->isChecked();
    options.autoTurnOff = chkTurnoff->isChecked();
    options.overwrite = rdbOverWrite->isChecked();
    return options;
}

void TSettingForm::SetOptions(const GeneralOptions &options)
{
    // An index outside the list leaves the selector without a selection.
    cmbSyn->setCurrentIndex(options.synMode);
    chkOpenDir->setChecked(options.autoOpenDir);
    chkExit->setChecked(options.autoExit);
    chkTurnoff->setChecked(options.autoTurnOff);
    // The two buttons exclude each other: checking one unchecks the other.
    (options.overwrite ? rdbOverWrite : rdbRename)->setChecked(true);
}

// The values start default-constructed, and the read's result is not checked here. Whatever
// ReadMain leaves in them goes into the controls.
void TSettingForm::LoadGeneralSettings()
{
    PreferencesFile file(m_places);
    MainPreferences values;
    // A file that cannot be read is reported once, by the main window when
    // it is shown; the options take their defaults meanwhile.
    file.ReadMain(&values);
    SetOptions(values.options);
}

// The output directory is saved from this dialog's edit together with the options. On failure the
// message is shown and the caller carries on, because nothing is returned.
void TSettingForm::SaveGeneralSettings()
{
    PreferencesFile file(m_places);
    if (!file.WriteGeneral(edtOutputDir->text(), Options()))
        Desktop::ShowMessage(this, file.errorString());
}

// show() comes first so that showEvent refreshes the output directory before the tab is switched.
void TSettingForm::ShowGeneral()
{
    show();
    pgcSetting->setCurrentIndex(0);
}

// setCurrentIndex does not emit activated, so the profile is loaded by calling cmbProfileChange
// directly. With index -1 or a missing file, the editors keep what they held.
void TSettingForm::ShowProfiles(int profileIndex)
{
    show();
    pgcSetting->setCurrentIndex(1);
    cmbProfile->setCurrentIndex(profileIndex);
    cmbProfileChange();
}

// The general settings are applied and saved before the profile. A failed profile save keeps the
// dialog open, but those settings are already written. With no selection the path is empty, isFile
// is false, and the dialog just closes.
void TSettingForm::btnOKClick()
{
    m_ownerOutputDir->setText(edtOutputDir->text());
    SaveGeneralSettings();
    // A profile that could not be written keeps the dialog open with the
    // user's values, so nothing typed is lost.
    if (QFileInfo(SelectedProfilePath()).isFile()) {
        if (!SaveSelectedProfile())
            return;
        Q_EMIT profileSaved(cmbProfile->currentText());
    }
    close();
}

// Nothing is reverted: the option controls keep any change. Only the output directory edit is
// refilled from the owner's on the next show.
void TSettingForm::btnCancelClick()
{
    close();
}

// The controls take whatever ReadDefaults left even when it fails, and the message follows.
// Nothing is written until OK saves.
void TSettingForm::btnDefaultClick()
{
    if (!Desktop::AskQuestion(this, QStringLiteral("Are you sure to load the default preferences?"),
                              QStringLiteral("Load Default")))
        return;
    PreferencesFile file(m_places);
    QString outputPath;
    GeneralOptions options;
    const bool ok = file.ReadDefaults(&outputPath, &options);
    edtOutputDir->setText(outputPath);
    SetOptions(options);
    if (!ok)
        Desktop::ShowMessage(this, file.errorString());
}

void TSettingForm::sbtnBrowseClick()
{
    BrowseOutputDirectory(this, edtOutputDir);
}

// Static, so that other windows can use the same picker for their own edit.
void TSettingForm::BrowseOutputDirectory(QWidget *owner, QLineEdit *edit)
{
    QString folder;
    if (Desktop::BrowseForFolder(owner, QStringLiteral("Select the output directory."), &folder))
        edit->setText(EnsureTrailingSeparator(folder));
}

// Spontaneous shows come from the window system, e.g. restoring the window, and leave the fields
// as they are. Only show() refills them.
void TSettingForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TSettingForm::FormShow()
{
    edtOutputDir->setText(m_ownerOutputDir->text());
    DialogPlacement::CentreOnOwner(this, parentWidget());
}

void TSettingForm::closeEvent(QCloseEvent *event)
{
    // Closing only hides the dialog; its controls keep every change, and the
    // main window takes input again as soon as it is hidden.
    event->accept();
}

// This goes through close() so that the close event runs, as it does for the close box, instead of
// QDialog's own hide.
void TSettingForm::reject()
{
    close();
}
