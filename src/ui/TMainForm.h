#pragma once

#include "MainFormConversion.h"
#include "PicturePanel.h"
#include "app/Preferences.h"
#include "app/ProgramInfo.h"
#include "app/ProgramPlaces.h"
#include "convert/ProgressClock.h"
#include "profiles/EncoderArgs.h"
#include "profiles/LoadedProfile.h"
#include "profiles/widgets/ParameterEditors.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/BatchJournal.h"
#include "tasks/TaskAdding.h"
#include "tasks/WaitingFiles.h"
#include "tasks/widgets/TaskListView.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTimer;
class ConversionBatch;
class EncoderProcess;
class MainFormConversion;
class PictureButton;
class PreviewPane;
class TAboutForm;
class TSettingForm;
class TSizeForm;
class TaskListAdding;

// The program's one main window. It wires the parts of the program together
// and delegates to them; the rules themselves live in the widget-free
// libraries.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // How the window comes up. Later: made whole, shown by its owner. AtOnce,
    // as the program starts: the window shows before its contents are made,
    // so it is on the screen while they are, and puts the skin in force for
    // them (Skin::Apply); the preview's engine warms up once the window has
    // been drawn.
    enum class Start { Later, AtOnce };

    // arguments: the command line without the program's own name;
    // unnamableArguments: those of them that name no file
    // (ProgramArguments). executableDir: the folder the program runs from;
    // ProgramPlaces finds the encoder, the profiles and the preferences from
    // there.
    TMainForm(const QStringList &arguments, const QString &executableDir,
              const QHash<QString, QString> &unnamableArguments = {}, Start start = Start::Later,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // The dialogs are created after the main window and live as long as it.
    void AttachDialogs(TAboutForm *aboutForm, TSettingForm *settingForm, TSizeForm *sizeForm);

    const QString &ProgramDir() const { return m_programDir; }
    const ProgramPlaces &Places() const { return m_places; }
    const QString &EncoderPath() const { return m_encoderPath; }
    const QString &VersionText() const { return m_versionText; }
    const ProgramInfo &Info() const { return m_programInfo; }
    // The help file: Velunor.chm among the factory files.
    const QString &HelpFile() const { return m_programInfo.helpFile; }
    const QStringList &InputExts() const { return m_inputExts; }
    const QString &InputMask() const { return m_inputMask; }
    const QString &OpenDialogFilter() const { return m_openDialogFilter; }
    QString PreferencesPath() const;

    // The loaded profile's output type with its dot (".mp4"); a new task
    // records it as its extension.
    QString OutputExt;

    // Loads the profile selected in cmbProfile into the parameter editors.
    void cmbProfileChange();
    // The Start action's argument text from the profile file and what the
    // parameter editors show; an error when the profile is malformed. The
    // file is read only when it is not the loaded one as it was loaded.
    Result<QString> BuildEncoderArgs(const QString &profilePath) const;

    // The task list's commands; the list control and TaskListAdding do the work.
    void AddTask(const QString &fileName);
    void AddDirectory(const QString &folder);
    // Files and folders dropped on the window; ignored while the list is
    // disabled.
    void AddDroppedPaths(const QStringList &paths);
    // Files and folders a later start of the program was opened with ("Open
    // with"): the window comes to the front and adds them as the command
    // line's are added. While a batch runs, files are being added, or the
    // window has not come up yet or asks whether an interrupted batch goes
    // on, they wait and are added after (WaitingFiles).
    void OpenFiles(const QStringList &paths);
    void tbtnAddFileClick();
    void tbtnAddDirClick();
    void tbtnUpClick();
    void tbtnDownClick();
    void tbtnRemoveClick();
    void tbtnClearClick();
    // Loads the current task's output options into the output editor, or
    // empties it when no task is selected.
    void ltvTaskClick();
    // Plays the current task's input file in the preview, from its
    // beginning.
    void PreviewSelectedTask();
    // The preview pane's buttons. Play with no selection plays the first
    // task; Pause / Resume acts only on a paused or playing preview.
    void sbtnPlayClick();
    void sbtnPauseClick();
    void sbtnStopClick();
    // The editors of SetEditorValue by number: the output editor, then the
    // parameter editors numbered as the sort of their parameters.
    static constexpr int OutputEditor = 0;
    static constexpr int VideoEditor = ParameterSort::Video;
    static constexpr int AudioEditor = ParameterSort::Audio;
    static constexpr int AdvancedEditor = ParameterSort::Advanced;
    // Sets the value of the row named key (letter case ignored) in the editor
    // of that number; a missing row is appended, any other number does
    // nothing.
    void SetEditorValue(int editor, const QString &key, const QString &value);

    // The output options editor. Leaving an edited value stores all three
    // values, checked, into the current task.
    void vleOutputValidate();
    // A mouse button pressed on the output editor over underPointer at
    // globalPos. With no task shown it shows the tip and returns false: the
    // editor then takes no typing.
    bool vleOutputMouseDown(QWidget *underPointer, const QPoint &globalPos);
    void vleOutputClick();
    void vleOutputDrawCell(ValueListEditor::Cell &cell) const;

    // The parameter editors: a click on a collapse button, or a double click
    // on its header panel, collapses or expands the editor under it; a
    // change of the video editor may ask for a custom video size.
    void btnOutputClick();
    void btnVideoClick();
    void btnAudioClick();
    void btnAdvancedClick();
    void vleVideoStringsChange();

    // Regions and controls, under the names the rest of the program and its
    // tests know them by.
    QWidget *panTop = nullptr;
    QWidget *panMain = nullptr;
    QWidget *Panel2 = nullptr;
    PicturePanel *imgMainBackground = nullptr;
    TaskListView *ltvTask = nullptr;
    PicturePanel *panbg = nullptr;
    QLabel *labProgramName = nullptr;
    PicturePanel *imgWelcome = nullptr;
    QLabel *labWelcomeHint = nullptr;
    PicturePanel *panSmallToolbar = nullptr;
    QToolButton *sbtnDelete = nullptr;
    QToolButton *sbtnClear = nullptr;
    QToolButton *sbtnUp = nullptr;
    QToolButton *sbtnDown = nullptr;
    QToolButton *sbtnAbout = nullptr;
    QToolButton *sbtnHelp = nullptr;
    PicturePanel *panToolbar = nullptr;
    QWidget *Panel3 = nullptr;
    QToolButton *tbtnAddFile = nullptr;
    QToolButton *tbtnAddDir = nullptr;
    QToolButton *tbtnSetting = nullptr;

    QWidget *panProfile = nullptr;
    PreviewPane *panPreview = nullptr;
    PicturePanel *imgProfileCaption = nullptr;
    QLabel *labProfileCaption = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *panOutput = nullptr;
    QToolButton *btnOutput = nullptr;
    ValueListEditor *vleOutput = nullptr;
    QLabel *panVideo = nullptr;
    QToolButton *btnVideo = nullptr;
    ValueListEditor *vleVideo = nullptr;
    QLabel *panAudio = nullptr;
    QToolButton *btnAudio = nullptr;
    ValueListEditor *vleAudio = nullptr;
    QLabel *panAdvanced = nullptr;
    QToolButton *btnAdvanced = nullptr;
    ValueListEditor *vleAdvanced = nullptr;
    QWidget *panRight = nullptr;

    PicturePanel *panBottom = nullptr;
    QWidget *panLeft = nullptr;
    QWidget *panBottomRight = nullptr;
    QWidget *panBottomCenter = nullptr;
    QComboBox *cmbProfile = nullptr;
    QPushButton *bbtnSetting = nullptr;
    QLineEdit *edtOutputdir = nullptr;
    QPushButton *bbtnBrowser = nullptr;
    QPushButton *bbtnOpen = nullptr;
    QWidget *panBottomLeft = nullptr;
    QLabel *labConvertingFile = nullptr;
    QLabel *labElapsed = nullptr;
    QLabel *labRemaining = nullptr;
    QProgressBar *pgbCurrent = nullptr;
    QProgressBar *pgbTotal = nullptr;
    QLabel *labCurProgress = nullptr;
    QLabel *labTotalProgress = nullptr;
    QWidget *Panel1 = nullptr;
    PicturePanel *Image3 = nullptr;
    PictureButton *imgStart = nullptr;
    PictureButton *imgStop = nullptr;
    QTimer *timerTime = nullptr;

    // The conversion: Start, Stop and the clock's tick.
    void imgStartClick();
    void tbtnStartClick();
    void imgStopClick();
    void tbtnStopClick();
    void timerTimeTimer();
    ConversionBatch &Batch() { return m_conversion->Batch(); }
    // The task list's adding: its signals say when an add action ends.
    TaskAdding &Adding();

    // The about dialog and the help file.
    void tbtnAboutClick();
    void tbtnHelpClick();

    // The settings dialog and the output directory's buttons.
    void tbtnSettingClick();
    void bbtnSettingClick();
    void bbtnBrowserClick();
    void bbtnOpenClick();
    // The options of the settings dialog (its controls are the live values);
    // the defaults when no dialog is attached.
    GeneralOptions GeneralOptionsInForce() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Waits for the window to be on the screen before its first files come.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The program's places, the version and the product information: what
    // the window's title is made of.
    void ReadProgramInfo(const QString &executableDir);
    void ShowEmptyWindow();
    void ShowContents();
    void FormCreate(const QStringList &arguments,
                    const QHash<QString, QString> &unnamableArguments);
    void FormShow();
    void FormClose();
    void InitProgramInfo();
    void CreateControls();
    void CreateMainRegion();
    void CreateWelcomePanel();
    // Gives the task list the focus, unless the welcome panel covers it.
    void FocusTaskList();
    void CreateProfileRegion();
    void CreateBottomRegion();
    void CreateParameterEditors();
    void ConnectParameterEditors();
    ParameterEditors Editors() const { return {vleVideo, vleAudio, vleAdvanced}; }
    // False, with a message, when the profile is malformed; the editors and
    // OutputExt then keep the profile loaded before.
    bool LoadProfile(const QString &path);

    // The task list, the output editor and the preferences.
    void FillProfileList();
    // Adds the files that wait (the command line's, those opened since),
    // when the list can take them.
    void AddWaitingFiles();
    // Runs action once the adding under way has ended, or now.
    void AfterAdding(const std::function<void()> &action);
    // The files the program was started with, then those opened since;
    // first, a batch the last run left unfinished may be taken up.
    void AddStartPaths();
    // Asks whether the batch an interrupted run recorded goes on; restores
    // its list and starts it when the user says so.
    void OfferToResume();
    // The adder of the task list's files, probing each with the encoder.
    void CreateTaskAdder();
    // While files are being added, the commands that would start something
    // else are out of reach, as during a batch.
    void AddingChanged(bool adding);
    void ConnectTaskList();
    void ConnectPreview();
    void EmptyOutputEditor();
    void ConnectOutputEditor();
    bool OutputEditorShowsTask() const;
    void UpdateOutputEditing();
    void LoadPreferences();
    void SavePreferences();

    // The conversion run.
    void ConnectRunHandlers();
    void CreatePictureButtons();
    void DisableRunControls();
    void EnableRunControls();
    // Puts the run controls in or out of reach as adding and the batch
    // leave them (WaitingFiles::RunControlsEnabled).
    void UpdateRunControls();
    void PowerOffComputer();
    // The selected profile's encoder arguments for the batch, or why they
    // cannot be built.
    Result<QString> BuildRunArguments();
    // Starts the batch with the arguments; converted: what an interrupted
    // run of it converted.
    void StartBatch(const Result<QString> &arguments,
                    const QList<BatchJournal::Converted> &converted = {});

    ProgramPlaces m_places;
    QString m_programDir;
    QString m_encoderPath;
    QString m_versionText;
    ProgramInfo m_programInfo;
    QStringList m_inputExts;
    QString m_inputMask;
    QString m_openDialogFilter;
    bool m_shown = false;
    // The controls exist: showing the window runs FormShow.
    bool m_created = false;
    // Named on the command line or handed over by later starts, and not
    // added yet; with what keeps the list busy.
    WaitingFiles m_waiting;
    bool m_runControlsEnabled = true;
    // Where the focus was when the run controls went out of reach, and
    // where taking the list away moved it; it goes back when they return,
    // unless the user has moved it meanwhile.
    QPointer<QWidget> m_focusBeforeBusy;
    QPointer<QWidget> m_focusWhileBusy;
    // The catalogue entry whose profile the editors show, or -1.
    int m_loadedProfileIndex = -1;
    // The profile the editors show, kept for Start's arguments.
    mutable LoadedProfile m_loadedProfile;
    // Start-up said the preferences file could not be used; closing does
    // not say it again.
    bool m_preferencesReported = false;
    // How the output editor starts editing while it shows a task.
    QAbstractItemView::EditTriggers m_outputEditTriggers;

    TAboutForm *m_aboutForm = nullptr;
    TSettingForm *m_settingForm = nullptr;
    TSizeForm *m_sizeForm = nullptr;

    ProgressClock m_clock;
    std::unique_ptr<MainFormConversion> m_conversion;
    std::unique_ptr<TaskListAdding> m_tasks;
};
