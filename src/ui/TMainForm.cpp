#include "TMainForm.h"

#include "Desktop.h"
#include "DialogPlacement.h"
#include "MainFormConversion.h"
#include "MainWindowLayout.h"
#include "PictureButton.h"
#include "Skin.h"
#include "TSettingForm.h"
#include "app/CommandLinePaths.h"
#include "app/InputTypes.h"
#include "convert/ConversionBatch.h"
#include "preview/widgets/PreviewPane.h"
#include "process/EncoderProcess.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/widgets/TSizeForm.h"
#include "tasks/MediaProbe.h"
#include "tasks/TimeText.h"
#include "tasks/widgets/TaskListAdding.h"
#include "tasks/widgets/TaskListView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <utility>

using namespace MainWindowLayout;

TMainForm::TMainForm(const QStringList &arguments, const QString &executableDir,
                     const QHash<QString, QString> &unnamableArguments, Start start,
                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    ReadProgramInfo(executableDir);
    if (start == Start::AtOnce)
        ShowEmptyWindow();
    CreateControls();
    FormCreate(arguments, unnamableArguments);
    ConnectRunHandlers();
    m_created = true;
    if (start == Start::AtOnce)
        ShowContents();
}

// The window system maps a window while the program goes on: asked for
// before the contents are made, the window is on the screen the sooner.
void TMainForm::ShowEmptyWindow()
{
    show();
    // The program's look, for everything made from here on; the empty
    // window itself has none of its own.
    Skin::Apply();
}

void TMainForm::ShowContents()
{
    // Made after the window was shown, the regions are shown by hand; what
    // lies inside them shows with them.
    for (QWidget *region : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!region->isWindow() && !region->testAttribute(Qt::WA_WState_ExplicitShowHide))
            region->show();
    }
    FormShow();
    // Once the window is on the screen, drawn: the preview's first file
    // then finds the media framework started.
    panPreview->WarmUpWhenDrawn();
}

TMainForm::~TMainForm()
{
    // QWidget's destructor, which runs after this one, hands the focus on, and
    // a control losing it still signals (a pending output edit validates):
    // none of that may reach a window that is no longer one.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void TMainForm::AttachDialogs(TAboutForm *aboutForm, TSettingForm *settingForm, TSizeForm *sizeForm)
{
    m_aboutForm = aboutForm;
    m_settingForm = settingForm;
    m_sizeForm = sizeForm;
    // The editors show the profile as it was loaded; one saved under the
    // same name is loaded again.
    if (m_settingForm) {
        connect(m_settingForm, &TSettingForm::profileSaved, this, [this](const QString &name) {
            if (cmbProfile->currentText() == name)
                cmbProfileChange();
        });
    }
    if (m_sizeForm)
        m_sizeForm->Attach(vleVideo, &Desktop::ShowMessage, &DialogPlacement::CentreOnOwner);
}

QString TMainForm::PreferencesPath() const
{
    return m_places.PreferencesFile();
}

void TMainForm::ReadProgramInfo(const QString &executableDir)
{
    m_places = ProgramPlaces::Find(executableDir);
    m_programDir = m_places.ProgramDir();
    m_encoderPath = m_places.EncoderPath();
    // An installed copy's user who cannot have folders of their own runs on
    // the factory files; the failed save at close says so, once, as for a
    // program folder that cannot be written.
    static_cast<void>(m_places.PrepareUserFolders());

    m_versionText = PreferencesFile(m_places).ReadVersion();

    InitProgramInfo();
}

void TMainForm::FormCreate(const QStringList &arguments,
                           const QHash<QString, QString> &unnamableArguments)
{
    edtOutputdir->setText(m_places.DefaultOutputDir());
    labProgramName->setText(m_programInfo.WelcomeName());

    m_inputExts = InputTypes::InputExts();
    m_inputMask = InputTypes::InputMask(m_inputExts);
    m_openDialogFilter = InputTypes::OpenDialogFilter(m_inputExts);
    CreateTaskAdder();

    FillProfileList();
    connect(cmbProfile, &QComboBox::activated, this, &TMainForm::cmbProfileChange);

    const Result<CommandLinePaths> commandLine =
        CommandLinePaths::FromArguments(arguments, unnamableArguments);
    // Start-up goes on without the list; the user hears of it once the
    // window is up rather than through a box with no window behind it.
    if (!commandLine.ok()) {
        QTimer::singleShot(
            0, this, [this, error = commandLine.error()] { Desktop::ShowMessage(this, error); });
    }
    // Probing takes a while per file: they are added once the window shows,
    // with the saved profile loaded (FormShow). A failed list has none.
    m_waiting.SetCommandLine(commandLine.value().paths, commandLine.value().unnamable);

    setAcceptDrops(true);

    panBottomCenter->setGeometry(0, 0, BottomPanelWidth, BottomHeight);
    panBottomLeft->setGeometry(0, 0, BottomPanelWidth, BottomHeight);
    panBottomLeft->hide();
    ltvTask->SetStartColumnWidths();
}

void TMainForm::InitProgramInfo()
{
    m_programInfo = ProgramInfo::ForProgramDir(m_places.FactoryDir());
    // The application's title names message boxes that have no caption of
    // their own. It is not the display name, which the window system would
    // append to every window's title.
    QApplication::setApplicationName(m_programInfo.programName);
    setWindowTitle(m_programInfo.MainTitle(m_versionText));
}

void TMainForm::FillProfileList()
{
    cmbProfile->addItems(ProfileCatalogue::ProfileNames(m_places.ProfileDirs()));
    cmbProfile->setCurrentIndex(-1); // the preferences choose when the window is shown
}

void TMainForm::cmbProfileChange()
{
    if (cmbProfile->currentIndex() < 0)
        return;
    const QString path =
        ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), cmbProfile->currentText());
    if (!QFileInfo(path).isFile())
        return;
    if (LoadProfile(path))
        m_loadedProfileIndex = cmbProfile->currentIndex();
    else
        cmbProfile->setCurrentIndex(m_loadedProfileIndex); // back to what the editors show
}

bool TMainForm::LoadProfile(const QString &path)
{
    const ProfileReadResult read = m_loadedProfile.Load(path);
    if (read.status == ProfileReadResult::Status::Malformed)
        Desktop::ShowMessage(this, read.error);
    if (!read.ok())
        return false;
    Editors().Fill(read.profile);
    OutputExt = u'.' + read.profile.type;
    return true;
}

Result<QString> TMainForm::BuildEncoderArgs(const QString &profilePath) const
{
    return m_loadedProfile.ArgumentText(profilePath, Editors().ShownValues());
}

void TMainForm::LoadPreferences()
{
    PreferencesFile file(m_places);
    MainPreferences values;
    const bool ok = file.ReadMain(&values);
    edtOutputdir->setText(values.outputPath);
    if (cmbProfile->count() > 0) {
        QStringList names;
        for (int i = 0; i < cmbProfile->count(); ++i)
            names << cmbProfile->itemText(i);
        cmbProfile->setCurrentIndex(ProfileCatalogue::StoredProfileIndex(
            names, values.profile, values.profileName, m_places.Installed()));
        cmbProfileChange();
    }
    if (!ok) {
        m_preferencesReported = true;
        Desktop::ShowMessage(this, file.errorString());
    }
}

void TMainForm::SavePreferences()
{
    PreferencesFile file(m_places);
    GeneralOptions options;
    if (m_settingForm)
        options = m_settingForm->Options();
    if (!file.WriteMain(cmbProfile->currentIndex(), cmbProfile->currentText(), edtOutputdir->text(),
                        m_settingForm ? &options : nullptr) &&
        !m_preferencesReported)
        Desktop::ShowMessage(this, file.errorString());
}

GeneralOptions TMainForm::GeneralOptionsInForce() const
{
    return m_settingForm ? m_settingForm->Options() : GeneralOptions();
}

void TMainForm::tbtnSettingClick()
{
    if (m_settingForm)
        m_settingForm->ShowGeneral();
}

void TMainForm::bbtnSettingClick()
{
    if (m_settingForm)
        m_settingForm->ShowProfiles(cmbProfile->currentIndex());
}

void TMainForm::bbtnBrowserClick()
{
    TSettingForm::BrowseOutputDirectory(this, edtOutputdir);
}

void TMainForm::bbtnOpenClick()
{
    const QString folder = edtOutputdir->text();
    if (QFileInfo(folder).isDir())
        Desktop::ShellOpen(this, folder);
}

void TMainForm::ConnectRunHandlers()
{
    timerTime = new QTimer(this);
    timerTime->setObjectName(QStringLiteral("timerTime"));
    timerTime->setInterval(1000);
    MainFormConversion::Parts parts;
    parts.window = this;
    parts.tasks = ltvTask;
    parts.outputDir = edtOutputdir;
    parts.outputExt = &OutputExt;
    parts.options = [this] {
        return GeneralOptionsInForce();
    };
    parts.powerOff = [this] {
        PowerOffComputer();
    };
    parts.idleDisplay = panBottomCenter;
    parts.runDisplay = panBottomLeft;
    parts.convertingFile = labConvertingFile;
    parts.elapsed = labElapsed;
    parts.remaining = labRemaining;
    parts.currentBar = pgbCurrent;
    parts.totalBar = pgbTotal;
    parts.currentPercent = labCurProgress;
    parts.totalPercent = labTotalProgress;
    parts.clock = &m_clock;
    parts.clockTimer = timerTime;
    parts.journalPath = m_places.BatchJournalFile();
    parts.ended = [this] {
        EnableRunControls();
        // Files named on the command line of a start that resumed the
        // batch, or opened from the desktop during it.
        AddWaitingFiles();
    };
    m_conversion = std::make_unique<MainFormConversion>(std::move(parts));
    Batch().SetProcessFactory(&EncoderProcess::Create);
    Batch().SetCommandBuilder(&EncoderCommand::Conversion);
    connect(timerTime, &QTimer::timeout, this, &TMainForm::timerTimeTimer);
    connect(imgStart, &PictureButton::clicked, this, &TMainForm::imgStartClick);
    connect(imgStop, &PictureButton::clicked, this, &TMainForm::imgStopClick);
    connect(tbtnSetting, &QToolButton::clicked, this, &TMainForm::tbtnSettingClick);
    connect(bbtnSetting, &QPushButton::clicked, this, &TMainForm::bbtnSettingClick);
    connect(bbtnBrowser, &QPushButton::clicked, this, &TMainForm::bbtnBrowserClick);
    connect(bbtnOpen, &QPushButton::clicked, this, &TMainForm::bbtnOpenClick);
}

void TMainForm::imgStartClick()
{
    if (ltvTask->RowCount() > 0)
        tbtnStartClick();
}

void TMainForm::tbtnStartClick()
{
    if (Batch().IsRunning() || m_tasks->IsAdding())
        return;
    FocusTaskList();
    if (!QFileInfo(edtOutputdir->text()).isDir()) {
        Desktop::ShowMessage(this,
                             QStringLiteral("The output path does not exist. Please specify "
                                            "another one."),
                             QStringLiteral("Output path does not exist"));
        edtOutputdir->setFocus();
        return;
    }
    if (ltvTask->RowCount() == 0)
        return;
    StartBatch(BuildRunArguments());
}

void TMainForm::StartBatch(const Result<QString> &arguments,
                           const QList<BatchJournal::Converted> &converted)
{
    DisableRunControls();
    // The batch runs on from the event loop and gives the controls back
    // when it has ended.
    if (arguments.ok() &&
        m_conversion->Start(m_encoderPath, arguments.value(), cmbProfile->currentText(), converted))
        return;
    if (!arguments.ok())
        Desktop::ShowMessage(this, arguments.error());
    EnableRunControls();
}

void TMainForm::imgStopClick()
{
    imgStop->hide();
    imgStart->show();
    tbtnStopClick();
}

void TMainForm::tbtnStopClick()
{
    // Stop shows while files are being added too; it ends the adding then.
    if (m_tasks->IsAdding())
        m_tasks->Stop();
    else
        Batch().Stop();
}

void TMainForm::DisableRunControls()
{
    panPreview->Stop();
    m_waiting.SetConverting(true);
    UpdateRunControls();
}

void TMainForm::EnableRunControls()
{
    m_waiting.SetConverting(false);
    UpdateRunControls();
}

void TMainForm::AddingChanged(bool adding)
{
    m_waiting.SetAdding(adding);
    UpdateRunControls();
}

void TMainForm::UpdateRunControls()
{
    const bool enabled = m_waiting.RunControlsEnabled();
    // The batch hides the profile's bar; adding leaves it in view.
    bbtnSetting->setEnabled(!m_waiting.IsAdding());
    if (enabled == std::exchange(m_runControlsEnabled, enabled))
        return;
    QWidget *const focused = QApplication::focusWidget();
    for (QWidget *control :
         std::initializer_list<QWidget *>{tbtnAddFile, tbtnAddDir, sbtnUp, sbtnDown, sbtnDelete,
                                          sbtnClear, tbtnSetting, ltvTask})
        control->setEnabled(enabled);
    imgStart->setVisible(enabled);
    imgStop->setVisible(!enabled);
    if (!enabled) {
        // A disabled list hands the focus on to the next control in the
        // chain, the preview's slider say.
        if (QApplication::focusWidget() != focused) {
            m_focusBeforeBusy = focused;
            m_focusWhileBusy = QApplication::focusWidget();
        }
        return;
    }
    QPointer<QWidget> before = std::exchange(m_focusBeforeBusy, nullptr);
    const QPointer<QWidget> movedTo = std::exchange(m_focusWhileBusy, nullptr);
    if (before && QApplication::focusWidget() == movedTo && before->isEnabled() &&
        before->isVisible())
        before->setFocus();
}

void TMainForm::timerTimeTimer()
{
    m_clock.Tick(pgbTotal->value());
    labElapsed->setText(SecondsToTimeText(m_clock.ElapsedSeconds()));
    labRemaining->setText(SecondsToTimeText(m_clock.RemainingSeconds()));
}

void TMainForm::PowerOffComputer()
{
    // A refused request is not reported: the program closes all the same.
    Desktop::PowerOff(this);
}

Result<QString> TMainForm::BuildRunArguments()
{
    return BuildEncoderArgs(
        ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), cmbProfile->currentText()));
}

void TMainForm::FormShow()
{
    LoadPreferences();
    // The files the program was started with are added once the window is
    // on the screen, so that the user sees their rows come.
    QWindow *window = windowHandle();
    if (window && !window->isExposed())
        window->installEventFilter(this);
    else
        QTimer::singleShot(0, this, &TMainForm::AddStartPaths);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *window = windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        QTimer::singleShot(0, this, &TMainForm::AddStartPaths);
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::AddStartPaths()
{
    // Files handed over while the question below waits for its answer wait
    // too: a resumed batch must not take them in with its own arguments.
    OfferToResume();
    // A resumed batch converts its own rows; the command line's files, and
    // those opened since, are added when it has ended.
    m_waiting.SetReady(true);
    AddWaitingFiles();
}

void TMainForm::OfferToResume()
{
    const BatchJournal journal(m_places.BatchJournalFile());
    // A batch this window has begun meanwhile: the journal is its own.
    if (Batch().IsRunning() || !QFileInfo::exists(journal.Path()))
        return;
    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());
    if (!read.ok()) {
        Desktop::ShowMessage(this, QStringLiteral("The interrupted conversion cannot be restored: "
                                                  "%1.")
                                       .arg(read.error()));
        static_cast<void>(journal.Remove());
        return;
    }
    const BatchJournal::Contents &batch = read.value();
    const QList<BatchJournal::Converted> converted = BatchJournal::StillConverted(batch);
    const QString question =
        QStringLiteral("The last conversion was interrupted: %1 of its %2 files were converted "
                       "into \"%3\".\n\nRestore its task list and convert the rest?")
            .arg(converted.size())
            .arg(batch.rows.size())
            .arg(batch.outputDir);
    if (batch.rows.isEmpty() ||
        !Desktop::AskQuestion(this, question, QStringLiteral("Interrupted conversion"))) {
        static_cast<void>(journal.Remove());
        return;
    }

    if (!m_tasks->Restore(batch.rows, BatchJournal::OutputsByInput(converted)))
        return;
    // The folder and the profile it converted with, where they still are.
    edtOutputdir->setText(batch.outputDir);
    if (const int profile = cmbProfile->findText(batch.profile); profile >= 0) {
        cmbProfile->setCurrentIndex(profile);
        cmbProfileChange();
    }
    if (!QFileInfo(batch.outputDir).isDir()) {
        Desktop::ShowMessage(this,
                             QStringLiteral("The output path does not exist. Please specify "
                                            "another one."),
                             QStringLiteral("Output path does not exist"));
        return;
    }
    // The arguments the batch began with: its outputs so far came from them.
    StartBatch(batch.argumentText, converted);
}

void TMainForm::FormClose()
{
    SavePreferences();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Shown before its contents were made, the window runs FormShow once
    // they are (ShowContents).
    if (m_created)
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The encoders must not outlive the window: the batch is stopped and
    // ends without its cancel message; adding ends, its probes killed,
    // reporting nothing either, and the command line's files not yet begun
    // are not added.
    m_waiting.Clear();
    m_tasks->StopQuietly();
    Batch().StopQuietly();
    FormClose();
    event->accept();
}
