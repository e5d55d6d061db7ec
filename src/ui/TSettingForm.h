#pragma once

#include "app/Preferences.h"
#include "app/ProgramPlaces.h"
#include "profiles/widgets/ParameterEditors.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class ValueListEditor;

// The settings dialog. Created once at start-up after the main window and
// only hidden when closed, so its controls hold the live general options
// that the conversion reads. It blocks the main window while it is shown,
// without a modal loop of its own.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    // owner: the window the dialog blocks and is centred on. places: where
    // the preferences and the profiles are. profileNames: the owner's
    // profile selector's names in its order, so that an index means the same
    // profile in both. ownerOutputDir: the owner's output directory edit,
    // which the dialog shows when it is shown and sets on OK.
    TSettingForm(QWidget *owner, const ProgramPlaces &places, const QStringList &profileNames,
                 QLineEdit *ownerOutputDir);

    // The general options as the controls show them.
    GeneralOptions Options() const;
    void SetOptions(const GeneralOptions &options);

    // "Settings" on the main window: the General tab.
    void ShowGeneral();
    // "&Detail": the Profiles tab, on the main window's profile.
    void ShowProfiles(int profileIndex);

    void LoadGeneralSettings();
    void SaveGeneralSettings();
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void sbtnBrowseClick();

    // The folder picker behind both browse buttons: a confirmed folder goes
    // into edit with a trailing separator; a cancel changes nothing.
    static void BrowseOutputDirectory(QWidget *owner, QLineEdit *edit);

    // The Profiles tab: the profile chosen in its selector, edited in its
    // own editors and saved into the profile's file. The editors keep what
    // the user changed, saved or not, until a profile is loaded again.
    // Fills the editors from the profile file at path; a malformed profile is
    // refused whole, with a message, and the editors keep what they held.
    bool LoadProfile(const QString &path);
    // Writes the editors' values into the profile file at path; false, with
    // the reason shown, when it could not be written (the old file stays).
    bool SaveProfile(const QString &path);
    // OK's save of the profile chosen in the tab's selector: into its own
    // file in a portable copy; into the user's profile folder in an
    // installed one, where a factory profile becomes the user's copy.
    bool SaveSelectedProfile();
    // A copy of source saved under target with the editors' values.
    bool SaveProfileAs(const QString &source, const QString &target);
    void cmbProfileChange();
    void btnSaveAsClick();
    void btnVideoClick();
    void btnAudioClick();
    void btnAdvancedClick();
    // The file the profile chosen in the tab's selector is read from.
    QString SelectedProfilePath() const;

    QTabWidget *pgcSetting = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QLineEdit *edtOutputDir = nullptr;
    QToolButton *sbtnBrowse = nullptr;
    QComboBox *cmbSyn = nullptr;
    QCheckBox *chkOpenDir = nullptr;
    QCheckBox *chkExit = nullptr;
    QCheckBox *chkTurnoff = nullptr;
    QGroupBox *gpbOverWrite = nullptr;
    QRadioButton *rdbOverWrite = nullptr;
    QRadioButton *rdbRename = nullptr;
    QComboBox *cmbProfile = nullptr;
    QPushButton *btnSaveAs = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *panVideo = nullptr;
    QToolButton *btnVideo = nullptr;
    ValueListEditor *vleVideo = nullptr;
    QLabel *panAudio = nullptr;
    QToolButton *btnAudio = nullptr;
    ValueListEditor *vleAudio = nullptr;
    QLabel *panAdvanced = nullptr;
    QToolButton *btnAdvanced = nullptr;
    ValueListEditor *vleAdvanced = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

Q_SIGNALS:
    // OK has saved the tab's profile into its file; profileName is the one
    // the tab's selector shows.
    void profileSaved(const QString &profileName);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the dialog as its close box does.
    void reject() override;

private:
    void CreateControls();
    void CreateGeneralTab();
    void CreateProfilesTab();
    void FormShow();
    ParameterEditors Editors() const { return {vleVideo, vleAudio, vleAdvanced}; }

    ProgramPlaces m_places;
    QLineEdit *m_ownerOutputDir;
    // The selector entry whose profile the editors show, or -1.
    int m_loadedProfileIndex = -1;
};
