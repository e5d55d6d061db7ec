#pragma once

#include "app/Preferences.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TMainForm;

// The settings dialog. Created once at start-up after the main window and
// only hidden when closed, so its controls hold the live general options
// that the conversion reads. It blocks the main window while it is shown,
// without a modal loop of its own.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingForm(TMainForm *mainForm);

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
    QPushButton *btnDefault = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the dialog as its close box does.
    void reject() override;

private:
    void CreateControls();
    void CreateGeneralTab();
    void FormShow();

    TMainForm *m_mainForm;
};
