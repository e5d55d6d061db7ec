#include "TMainForm.h"

#include "Desktop.h"
#include "MainFormConversion.h"
#include "PictureButton.h"
#include "TSettingForm.h"
#include "app/CommandLinePaths.h"
#include "app/InputTypes.h"
#include "app/Paths.h"
#include "app/TNewInifile.h"
#include "convert/ConversionBatch.h"
#include "convert/EncoderProcess.h"
#include "profiles/EditorStack.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ValueListEditor.h"
#include "tasks/MediaProbe.h"
#include "tasks/OutputOptions.h"
#include "tasks/TaskAdder.h"
#include "tasks/TaskListView.h"
#include "tasks/TaskRecord.h"
#include "tasks/TimeText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int ClientWidth = 812;
constexpr int ClientHeight = 547;
constexpr int TopHeight = 15;
constexpr int BottomHeight = 90;
constexpr int ProfileWidth = 260;
constexpr int MainWidth = ClientWidth - ProfileWidth;
constexpr int MiddleHeight = ClientHeight - TopHeight - BottomHeight;
constexpr int BottomPanelWidth = 637;

// Text over the dark pictures of the tool bar and the bottom strip.
const QColor LightGreyText(235, 235, 235);

QWidget *makePanel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    return panel;
}

// The white margin strips between the regions.
QWidget *makeStrip(QWidget *parent, const char *name, const QRect &geometry)
{
    QWidget *strip = makePanel(parent, name, geometry);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Qt::white);
    strip->setPalette(palette);
    return strip;
}

QToolButton *makeFlatButton(QWidget *parent, const char *name, const QString &text,
                            QStyle::StandardPixmap icon, const QRect &geometry, int iconSize)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text,
                        const QRect &geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

TMainForm::TMainForm(const QStringList &arguments, const QString &executableDir, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    CreateControls();
    FormCreate(arguments, executableDir);
    ConnectRunHandlers();
}

TMainForm::~TMainForm() = default;

void TMainForm::AttachDialogs(TAboutForm *aboutForm, TSettingForm *settingForm, TSizeForm *sizeForm)
{
    m_aboutForm = aboutForm;
    m_settingForm = settingForm;
    m_sizeForm = sizeForm;
}

QString TMainForm::PreferencesPath() const
{
    return m_programDir + QStringLiteral("Preferences.ini");
}

void TMainForm::FormCreate(const QStringList &arguments, const QString &executableDir)
{
    m_programDir = EnsureTrailingSeparator(executableDir);
    edtOutputdir->setText(m_programDir);
    m_encoderPath = m_programDir + QStringLiteral("wmaspi.dll");

    TNewInifile preferences(PreferencesPath());
    m_versionText = preferences.ReadString(QStringLiteral("Main"), QStringLiteral("Version"),
                                           QStringLiteral("3.0"));
    if (!preferences.Free())
        Desktop::ShowMessage(this, preferences.errorString());

    InitProgramInfo();

    m_inputExts = InputTypes::InputExts();
    m_inputMask = InputTypes::InputMask(m_inputExts);
    m_openDialogFilter = InputTypes::OpenDialogFilter(m_inputExts);
    CreateTaskAdder();

    FillProfileList();

    const CommandLinePaths commandLine = CommandLinePaths::FromArguments(arguments);
    // Start-up goes on without the list; the user hears of it once the
    // window is up rather than through a box with no window behind it.
    if (!commandLine.error.isEmpty()) {
        QTimer::singleShot(
            0, this, [this, error = commandLine.error] { Desktop::ShowMessage(this, error); });
    }
    // Probing takes a while per file: they are added once the window shows,
    // with the saved profile loaded (FormShow).
    m_commandLinePaths = commandLine.paths;

    setAcceptDrops(true);

    panBottomCenter->setGeometry(0, 0, BottomPanelWidth, BottomHeight);
    panBottomLeft->setGeometry(0, 0, BottomPanelWidth, BottomHeight);
    panBottomLeft->hide();
    ltvTask->SetStartColumnWidths();
}

void TMainForm::InitProgramInfo()
{
    m_programInfo = ProgramInfo::ForProgramDir(m_programDir);
    QApplication::setApplicationDisplayName(m_programInfo.programName);
    setWindowTitle(m_programInfo.MainTitle(m_versionText));
    labProgramName->setText(m_programInfo.WelcomeName());
}

void TMainForm::AddCommandLinePaths(const QStringList &paths)
{
    m_tasks->AddPaths(paths);
}

void TMainForm::FillProfileList()
{
    cmbProfile->addItems(ProfileCatalogue::ProfileNames(m_programDir));
    cmbProfile->setCurrentIndex(-1); // the preferences choose when the window is shown
}

void TMainForm::ProbeMediaFile(const QString &fileName)
{
    m_probeEncoder = EncoderProcess::Create();
    const ProbeResult probe = MediaProbe::Run(*m_probeEncoder, m_encoderPath, fileName);
    ProbeDuration = probe.duration;
    ProbeFrameSize = probe.frameSize;
    ProbeStart = probe.start;
    ProbeEnd = probe.end;
    ProbeFailure = probe.failure;
}

void TMainForm::TerminateEncoder()
{
    if (m_probeEncoder)
        m_probeEncoder->Terminate();
}

void TMainForm::cmbProfileChange()
{
    if (cmbProfile->currentIndex() < 0)
        return;
    const QString path = ProfileCatalogue::ProfilePath(m_programDir, cmbProfile->currentText());
    if (!QFileInfo(path).isFile())
        return;
    if (LoadProfile(path))
        m_loadedProfileIndex = cmbProfile->currentIndex();
    else
        cmbProfile->setCurrentIndex(m_loadedProfileIndex); // back to what the editors show
}

bool TMainForm::LoadProfile(const QString &path)
{
    const ProfileReadResult read = ReadProfile(path);
    if (read.status == ProfileReadResult::Status::Malformed)
        Desktop::ShowMessage(this, read.error);
    if (!read.ok())
        return false;
    Editors().Fill(read.profile);
    OutputExt = u'.' + read.profile.type;
    return true;
}

EncoderArgsResult TMainForm::BuildEncoderArgs(const QString &profilePath) const
{
    return ::BuildEncoderArgs(profilePath, Editors().ShownValues());
}

void TMainForm::LoadPreferences()
{
    PreferencesFile file(m_programDir);
    MainPreferences values;
    const bool ok = file.ReadMain(&values);
    edtOutputdir->setText(values.outputPath);
    if (cmbProfile->count() > 0) {
        // An index outside the list leaves the selector without a selection.
        cmbProfile->setCurrentIndex(values.profile);
        cmbProfileChange();
    }
    if (!ok)
        Desktop::ShowMessage(this, file.errorString());
}

void TMainForm::SavePreferences()
{
    PreferencesFile file(m_programDir);
    GeneralOptions options;
    if (m_settingForm)
        options = m_settingForm->Options();
    if (!file.WriteMain(cmbProfile->currentIndex(), edtOutputdir->text(),
                        m_settingForm ? &options : nullptr))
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
    m_conversion = std::make_unique<MainFormConversion>(*this);
    m_batch = std::make_unique<ConversionBatch>(*m_conversion);
    m_batch->SetProcessFactory(&EncoderProcess::Create);
    m_batch->SetCommandBuilder(&EncoderCommand::Conversion);
    timerTime = new QTimer(this);
    timerTime->setObjectName(QStringLiteral("timerTime"));
    timerTime->setInterval(1000);
    connect(timerTime, &QTimer::timeout, this, &TMainForm::timerTimeTimer);
    connect(imgStart, &PictureButton::clicked, this, &TMainForm::imgStartClick);
    connect(imgStop, &PictureButton::clicked, this, &TMainForm::imgStopClick);
    connect(tbtnSetting, &QToolButton::clicked, this, &TMainForm::tbtnSettingClick);
    connect(btnDetail, &QPushButton::clicked, this, &TMainForm::bbtnSettingClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TMainForm::bbtnBrowserClick);
    connect(btnOpen, &QPushButton::clicked, this, &TMainForm::bbtnOpenClick);
}

void TMainForm::CreatePictureButtons()
{
    const QSize size(133, 65);
    imgStart = new PictureButton(
        PictureButton::MakePictures(QStringLiteral("Start"), QColor(47, 133, 74), size), Panel1);
    imgStart->setObjectName(QStringLiteral("imgStart"));
    imgStart->move(16, 16);
    imgStop = new PictureButton(
        PictureButton::MakePictures(QStringLiteral("Stop"), QColor(176, 52, 44), size), Panel1);
    imgStop->setObjectName(QStringLiteral("imgStop"));
    imgStop->move(16, 16);
    imgStop->hide();
    for (PictureButton *button : {imgStart, imgStop})
        button->WatchSurroundings({panBottomRight, Image3});
}

void TMainForm::imgStartClick()
{
    if (ltvTask->topLevelItemCount() > 0)
        tbtnStartClick();
}

void TMainForm::tbtnStartClick()
{
    if (m_batch->IsRunning() || m_tasks->IsAdding())
        return;
    ltvTask->setFocus();
    if (!QFileInfo(edtOutputdir->text()).isDir()) {
        Desktop::ShowMessage(this,
                             QStringLiteral("The output path does not exist. Please specify "
                                            "another one."),
                             QStringLiteral("Output path does not exist"));
        edtOutputdir->setFocus();
        return;
    }
    if (ltvTask->topLevelItemCount() == 0)
        return;
    DisableRunControls();
    QString arguments;
    QString error;
    if (BuildRunArguments(&arguments, &error))
        m_batch->Run(m_encoderPath, arguments);
    else
        Desktop::ShowMessage(this, error);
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
        m_batch->Stop();
}

void TMainForm::DisableRunControls()
{
    // The preview is stopped here once the preview player exists.
    SetRunControlsEnabled(false);
}

void TMainForm::EnableRunControls()
{
    SetRunControlsEnabled(true);
}

void TMainForm::SetRunControlsEnabled(bool enabled)
{
    for (QWidget *control :
         std::initializer_list<QWidget *>{tbtnAddFile, tbtnAddDir, sbtnUp, sbtnDown, sbtnDelete,
                                          sbtnClear, tbtnSetting, ltvTask})
        control->setEnabled(enabled);
    imgStart->setVisible(enabled);
    imgStop->setVisible(!enabled);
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

bool TMainForm::BuildRunArguments(QString *arguments, QString *error)
{
    const EncoderArgsResult result =
        BuildEncoderArgs(ProfileCatalogue::ProfilePath(m_programDir, cmbProfile->currentText()));
    *arguments = result.args;
    *error = result.error;
    return result.ok;
}

ConversionTask TMainForm::ConversionTaskAt(int row) const
{
    ltvItemData data;
    ltvTask->GetItemData(row, TaskRecord::WholeRow, data);
    return TaskRecord::ForConversion(data);
}

// The detail of a failed task (why, and the encoder's last lines) is the
// status cell's tool tip.
void TMainForm::SetConversionStatus(int row, const QString &status, const QString &detail)
{
    ltvItemData data;
    data.Status = status;
    ltvTask->SetItemData(row, TaskRecord::StatusText, data);
    ltvTask->topLevelItem(row)->setToolTip(3, detail);
}

void TMainForm::FormShow()
{
    LoadPreferences();
    // After the window has come up: the files are probed one by one with
    // the window handling events between them.
    if (!m_commandLinePaths.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            AddCommandLinePaths(std::exchange(m_commandLinePaths, QStringList()));
        });
    }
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
    FormShow();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The batch runs nested inside the Start handler; the encoder must not
    // outlive the window. The batch then ends without its cancel message.
    // Adding ends before its next file, reporting nothing either, and the
    // command line's files not yet begun are not added.
    m_commandLinePaths.clear();
    m_tasks->StopQuietly();
    m_batch->StopQuietly();
    FormClose();
    event->accept();
}

void TMainForm::CreateControls()
{
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);

    panTop = makeStrip(this, "panTop", QRect(0, 0, ClientWidth, TopHeight));
    CreateMainRegion();
    CreateProfileRegion();
    CreateBottomRegion();
}

void TMainForm::CreateMainRegion()
{
    panMain = makePanel(this, "panMain", QRect(0, TopHeight, MainWidth, MiddleHeight));
    panMain->setStyleSheet(
        QStringLiteral("#panMain { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #f4f8fd, stop:1 #dfe9f5); }"));
    Panel2 = makeStrip(panMain, "Panel2", QRect(0, 0, 10, MiddleHeight));

    ltvTask = new TaskListView(panMain);
    ltvTask->setObjectName(QStringLiteral("ltvTask"));
    ltvTask->setGeometry(18, 12, 519, 323);

    panSmallToolbar = makePanel(panMain, "panSmallToolbar", QRect(18, 334, 519, 35));
    panSmallToolbar->setStyleSheet(
        QStringLiteral("#panSmallToolbar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #e9f0f8, stop:1 #c9d8ea); }"
                       // The buttons' widths are fixed; at the form's font
                       // size "Move Down" would not fit beside its icon.
                       "QToolButton { padding: 0px; font-size: 10px; }"));
    sbtnDelete = makeFlatButton(panSmallToolbar, "sbtnDelete", QStringLiteral("Delete"),
                                QStyle::SP_DialogDiscardButton, QRect(11, 6, 75, 22), 16);
    sbtnClear = makeFlatButton(panSmallToolbar, "sbtnClear", QStringLiteral("Clear"),
                               QStyle::SP_DialogResetButton, QRect(91, 6, 75, 22), 16);
    sbtnUp = makeFlatButton(panSmallToolbar, "sbtnUp", QStringLiteral("Move Up"),
                            QStyle::SP_ArrowUp, QRect(171, 6, 85, 22), 16);
    sbtnDown = makeFlatButton(panSmallToolbar, "sbtnDown", QStringLiteral("Move Down"),
                              QStyle::SP_ArrowDown, QRect(260, 6, 85, 22), 16);
    sbtnAbout = makeFlatButton(panSmallToolbar, "sbtnAbout", QStringLiteral("About"),
                               QStyle::SP_MessageBoxInformation, QRect(350, 6, 75, 22), 16);
    sbtnHelp = makeFlatButton(panSmallToolbar, "sbtnHelp", QStringLiteral("Help"),
                              QStyle::SP_DialogHelpButton, QRect(430, 6, 75, 22), 16);

    // The welcome panel covers the list and its buttons until a file is added.
    panbg = new QFrame(panMain);
    panbg->setObjectName(QStringLiteral("panbg"));
    panbg->setGeometry(18, 12, 519, 357);
    panbg->setStyleSheet(
        QStringLiteral("#panbg { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 #ffffff, stop:1 #cfe0f4); border: 1px solid #9fb7d3; }"));
    labProgramName = makeLabel(panbg, "labProgramName", QString(), QRect(95, 21, 400, 24));
    labProgramName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont welcomeFont(QStringLiteral("Verdana"));
    welcomeFont.setPixelSize(17);
    welcomeFont.setBold(true);
    welcomeFont.setItalic(true);
    labProgramName->setFont(welcomeFont);
    labProgramName->setStyleSheet(QStringLiteral("color: #1f4f8f; background: transparent;"));
    QLabel *welcomeHint =
        makeLabel(panbg, nullptr,
                  QStringLiteral("Add video files with \"Add File\", \"Add Dir\" or by dropping "
                                 "them here,\npick a profile and press Start."),
                  QRect(53, 150, 420, 60));
    welcomeHint->setStyleSheet(QStringLiteral("color: #3a5a80; background: transparent;"));
    panbg->raise();

    const int toolbarTop = MiddleHeight - 62;
    panToolbar = makePanel(panMain, "panToolbar", QRect(0, toolbarTop, MainWidth, 62));
    panToolbar->setStyleSheet(
        QStringLiteral("#panToolbar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #4b5d74, stop:1 #26303d); }"
                       "QToolButton { color: %1; }")
            .arg(LightGreyText.name()));
    Panel3 = makeStrip(panToolbar, "Panel3", QRect(0, 0, 10, 62));
    tbtnAddFile = makeFlatButton(panToolbar, "tbtnAddFile", QStringLiteral("Add File"),
                                 QStyle::SP_FileIcon, QRect(19, 10, 99, 41), 32);
    tbtnAddDir = makeFlatButton(panToolbar, "tbtnAddDir", QStringLiteral("Add Dir"),
                                QStyle::SP_DirIcon, QRect(124, 10, 99, 41), 32);
    tbtnSetting = makeFlatButton(panToolbar, "tbtnSetting", QStringLiteral("Settings"),
                                 QStyle::SP_FileDialogDetailedView, QRect(229, 10, 100, 41), 32);
    ConnectTaskList();
}

void TMainForm::CreateProfileRegion()
{
    panProfile =
        makePanel(this, "panProfile", QRect(MainWidth, TopHeight, ProfileWidth, MiddleHeight));
    panProfile->setStyleSheet(QStringLiteral("#panProfile { background: #dfe9f5; }"));
    panPreview = makePanel(panProfile, "panPreview", QRect(0, 0, ProfileWidth - 10, 225));
    panPreview->setStyleSheet(QStringLiteral("#panPreview { background: #26303d; }"));
    labProfileCaption = makeLabel(panProfile, "labProfileCaption", QStringLiteral("  Profile"),
                                  QRect(0, 225, ProfileWidth - 10, 20));
    labProfileCaption->setStyleSheet(
        QStringLiteral("background: #4b5d74; color: #ebebeb; font-weight: bold;"));
    ScrollBox1 = new QScrollArea(panProfile);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(6, 245, 237, 196);
    ScrollBox1->setBackgroundRole(QPalette::Window);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    CreateParameterEditors();
    panRight = makeStrip(panProfile, "panRight", QRect(ProfileWidth - 10, 0, 10, MiddleHeight));
}

void TMainForm::CreateParameterEditors()
{
    EditorStack stack(ScrollBox1, EditorStack::MainWindowStyle());
    vleOutput = stack.Add(
        "panOutput", QStringLiteral("Output"), "vleOutput",
        {OutputOptions::NewFilenameKey, OutputOptions::StartTimeKey, OutputOptions::EndTimeKey},
        &panOutput);
    vleVideo = stack.Add("panVideo", QStringLiteral("Video"), "vleVideo",
                         ParameterEditors::InitialRows(1), &panVideo);
    vleAudio = stack.Add("panAudio", QStringLiteral("Audio"), "vleAudio",
                         ParameterEditors::InitialRows(2), &panAudio);
    vleAdvanced = stack.Add("panAdvanced", QStringLiteral("Advanced"), "vleAdvanced",
                            ParameterEditors::InitialRows(3), &panAdvanced);
    ConnectOutputEditor();
}

void TMainForm::CreateBottomRegion()
{
    panBottom = makePanel(this, "panBottom",
                          QRect(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight));
    panBottom->setStyleSheet(
        QStringLiteral("#panBottom { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #3d4b5e, stop:1 #1d242e); }"
                       "QLabel { color: %1; background: transparent; }")
            .arg(LightGreyText.name()));
    panLeft = makeStrip(panBottom, "panLeft", QRect(0, 0, 10, BottomHeight));
    panBottomRight =
        makePanel(panBottom, "panBottomRight", QRect(10, 0, ClientWidth - 10, BottomHeight));

    panBottomCenter =
        makePanel(panBottomRight, "panBottomCenter", QRect(0, 0, BottomPanelWidth, BottomHeight));
    makeLabel(panBottomCenter, nullptr, QStringLiteral("Profile:"), QRect(20, 14, 75, 22));
    cmbProfile = new QComboBox(panBottomCenter);
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    cmbProfile->setGeometry(100, 14, 380, 22);
    connect(cmbProfile, &QComboBox::activated, this, &TMainForm::cmbProfileChange);
    btnDetail =
        makeButton(panBottomCenter, "btnDetail", QStringLiteral("&Detail"), QRect(490, 13, 75, 24));
    makeLabel(panBottomCenter, nullptr, QStringLiteral("Output Path:"), QRect(20, 50, 75, 22));
    edtOutputdir = new QLineEdit(panBottomCenter);
    edtOutputdir->setObjectName(QStringLiteral("edtOutputdir"));
    edtOutputdir->setGeometry(100, 50, 300, 22);
    btnBrowse =
        makeButton(panBottomCenter, "btnBrowse", QStringLiteral("&Browse"), QRect(410, 49, 75, 24));
    btnOpen =
        makeButton(panBottomCenter, "btnOpen", QStringLiteral("&Open"), QRect(490, 49, 75, 24));

    panBottomLeft =
        makePanel(panBottomRight, "panBottomLeft", QRect(0, 0, BottomPanelWidth, BottomHeight));
    makeLabel(panBottomLeft, nullptr, QStringLiteral("Converting:"), QRect(20, 6, 90, 16));
    labConvertingFile =
        makeLabel(panBottomLeft, "labConvertingFile", QString(), QRect(110, 6, 510, 16));
    makeLabel(panBottomLeft, nullptr, QStringLiteral("Time Elapsed:"), QRect(20, 25, 90, 16));
    labElapsed =
        makeLabel(panBottomLeft, "labElapsed", QStringLiteral("00:00:00"), QRect(110, 25, 100, 16));
    makeLabel(panBottomLeft, nullptr, QStringLiteral("Time Remaining:"), QRect(260, 25, 100, 16));
    labRemaining = makeLabel(panBottomLeft, "labRemaining", QStringLiteral("00:00:00"),
                             QRect(360, 25, 100, 16));
    makeLabel(panBottomLeft, nullptr, QStringLiteral("Current:"), QRect(20, 46, 90, 16));
    pgbCurrent = new QProgressBar(panBottomLeft);
    pgbCurrent->setObjectName(QStringLiteral("pgbCurrent"));
    pgbCurrent->setGeometry(110, 47, 450, 14);
    pgbCurrent->setRange(0, 100);
    pgbCurrent->setTextVisible(false);
    labCurProgress =
        makeLabel(panBottomLeft, "labCurProgress", QStringLiteral("0%"), QRect(570, 46, 50, 16));
    makeLabel(panBottomLeft, nullptr, QStringLiteral("Total:"), QRect(20, 66, 90, 16));
    pgbTotal = new QProgressBar(panBottomLeft);
    pgbTotal->setObjectName(QStringLiteral("pgbTotal"));
    pgbTotal->setGeometry(110, 67, 450, 14);
    pgbTotal->setRange(0, 100);
    pgbTotal->setTextVisible(false);
    labTotalProgress =
        makeLabel(panBottomLeft, "labTotalProgress", QStringLiteral("0%"), QRect(570, 66, 50, 16));

    Panel1 = makePanel(panBottomRight, "Panel1", QRect(BottomPanelWidth, 0, 165, BottomHeight));
    Image3 = makeLabel(Panel1, "Image3", QString(), QRect(0, 0, 165, BottomHeight));
    Image3->setStyleSheet(
        QStringLiteral("#Image3 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #56687f, stop:1 #2a3441); }"));
    CreatePictureButtons();
}
