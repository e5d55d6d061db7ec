// The main window's chrome: its regions, strips and bars, the tool bar
// buttons, the welcome panel, the profile column with the preview and the
// parameter editors, the bottom strip with the Start and Stop picture
// buttons, and the About and Help buttons.

#include "ChromeParts.h"
#include "Desktop.h"
#include "FlatButton.h"
#include "MainWindowLayout.h"
#include "PictureButton.h"
#include "PicturePanel.h"
#include "Pictures.h"
#include "Skin.h"
#include "TAboutForm.h"
#include "TMainForm.h"
#include "preview/widgets/PreviewPane.h"
#include "profiles/widgets/EditorStack.h"
#include "tasks/OutputOptions.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

using namespace MainWindowLayout;
using ChromeParts::Button;
using ChromeParts::Flat;
using ChromeParts::Label;
using ChromeParts::Panel;
using ChromeParts::Picture;
using ChromeParts::Strip;

namespace {

// While the welcome panel covers the task list and its small tool bar,
// neither can be reached, with the mouse or with the keyboard. The list
// takes the focus once the panel has gone; the small bar's buttons never
// do, as flat picture buttons, so they draw no focus frame either.
class WelcomeCover : public QObject
{
public:
    WelcomeCover(QWidget *panel, QWidget *list, const QList<QWidget *> &flatButtons)
        : QObject(panel), m_list(list), m_listFocus(list->focusPolicy())
    {
        for (QWidget *button : flatButtons)
            button->setFocusPolicy(Qt::NoFocus);
        list->setFocusPolicy(Qt::NoFocus);
        panel->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::HideToParent)
            m_list->setFocusPolicy(m_listFocus);
        return false;
    }

private:
    QWidget *m_list;
    Qt::FocusPolicy m_listFocus;
};

} // namespace

// Builds the whole window in one pass, region by region; each region's own function creates and
// places its controls, so this order is the order the regions' children are created in.
void TMainForm::CreateControls()
{
    // The window's font is inherited by every child that does not set one of its own;
    // labProgramName is given its own below.
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);

    // A strip across the full client width above the middle regions, which start at y TopHeight.
    panTop = Strip(this, "panTop", QRect(0, 0, ClientWidth, TopHeight));
    CreateMainRegion();
    CreateProfileRegion();
    CreateBottomRegion();
}

// The left middle region: the task list with its small tool bar, the welcome panel over both, and
// the large tool bar along the region's bottom edge.
void TMainForm::CreateMainRegion()
{
    panMain = Panel(this, "panMain", QRect(0, TopHeight, MainWidth, MiddleHeight));
    Panel2 = Strip(panMain, "Panel2", QRect(0, 0, StripWidth, MiddleHeight));
    imgMainBackground = Picture(panMain, "imgMainBackground", QStringLiteral("main_background"),
                                QRect(StripWidth, 0, MainWidth - StripWidth, MiddleHeight));

    // The list is created before the small bar and the welcome panel, since CreateWelcomePanel
    // hands it to WelcomeCover.
    ltvTask = new TaskListView(panMain);
    ltvTask->setObjectName(QStringLiteral("ltvTask"));
    ltvTask->setGeometry(18, 12, 519, 323);

    // Starts at y 334, one pixel above the list's bottom edge at 12 + 323 = 335.
    panSmallToolbar = Picture(panMain, "panSmallToolbar", QStringLiteral("small_toolbar"),
                              QRect(18, 334, 519, 35));
    Skin::Exclude(panSmallToolbar);
    // The small bar's captions use the skin's dark text colour; the large tool bar further down
    // uses its light one.
    const QColor darkCaption = Skin::Colour("flatText");
    sbtnDelete = Flat(panSmallToolbar, "sbtnDelete", QStringLiteral("Delete"),
                      QStringLiteral("delete"), darkCaption, QRect(11, 6, 75, 22));
    sbtnClear = Flat(panSmallToolbar, "sbtnClear", QStringLiteral("Clear"), QStringLiteral("clear"),
                     darkCaption, QRect(91, 6, 75, 22));
    sbtnUp = Flat(panSmallToolbar, "sbtnUp", QStringLiteral("Move Up"), QStringLiteral("up"),
                  darkCaption, QRect(171, 6, 85, 22));
    sbtnDown = Flat(panSmallToolbar, "sbtnDown", QStringLiteral("Move Down"),
                    QStringLiteral("down"), darkCaption, QRect(260, 6, 85, 22));
    sbtnAbout = Flat(panSmallToolbar, "sbtnAbout", QStringLiteral("About"), QStringLiteral("about"),
                     darkCaption, QRect(350, 6, 75, 22));
    sbtnHelp = Flat(panSmallToolbar, "sbtnHelp", QStringLiteral("Help"), QStringLiteral("help"),
                    darkCaption, QRect(430, 6, 75, 22));
    connect(sbtnAbout, &QToolButton::clicked, this, &TMainForm::tbtnAboutClick);
    connect(sbtnHelp, &QToolButton::clicked, this, &TMainForm::tbtnHelpClick);

    // Must come after the list and all six small-bar buttons exist, because the cover takes
    // pointers to them and changes their focus policy at once.
    CreateWelcomePanel();

    // Its top is MiddleHeight - ToolbarHeight, so its bottom edge meets the bottom of panMain.
    panToolbar = Picture(panMain, "panToolbar", QStringLiteral("toolbar"),
                         QRect(0, MiddleHeight - ToolbarHeight, MainWidth, ToolbarHeight));
    Panel3 = Strip(panToolbar, "Panel3", QRect(0, 0, StripWidth, ToolbarHeight));
    const QColor lightCaption = Skin::Colour("lightText");
    tbtnAddFile = Flat(panToolbar, "tbtnAddFile", QStringLiteral("Add File"),
                       QStringLiteral("add_file"), lightCaption, QRect(19, 10, 99, 41));
    tbtnAddDir = Flat(panToolbar, "tbtnAddDir", QStringLiteral("Add Dir"),
                      QStringLiteral("add_dir"), lightCaption, QRect(124, 10, 99, 41));
    tbtnSetting = Flat(panToolbar, "tbtnSetting", QStringLiteral("Settings"),
                       QStringLiteral("settings"), lightCaption, QRect(229, 10, 100, 41));
    // Runs only once the list and both tool bars' buttons exist.
    ConnectTaskList();
}

// The right column: the preview on top, then the profile caption, then the scrolling parameter
// editors, with a white strip down the right edge below the preview.
void TMainForm::CreateProfileRegion()
{
    // Placed at x MainWidth, directly right of panMain and at the same height.
    panProfile = Panel(this, "panProfile", QRect(MainWidth, TopHeight, ProfileWidth, MiddleHeight));
    panPreview = new PreviewPane(panProfile);
    panPreview->setGeometry(0, 0, ProfileWidth, PreviewHeight);
    // The preview's three buttons are handed to Skin::Exclude, as the small tool bar is.
    for (QWidget *button : {panPreview->sbtnPlay, panPreview->sbtnPause, panPreview->sbtnStop})
        Skin::Exclude(button);
    ConnectPreview();
    // Below the preview, between the column's left edge and the white strip.
    const int columnWidth = ProfileWidth - StripWidth;
    imgProfileCaption = Picture(panProfile, "imgProfileCaption", QStringLiteral("profile_caption"),
                                QRect(0, PreviewHeight, columnWidth, ProfileCaptionHeight));
    // Indented 26 pixels with width columnWidth - 26, so its right edge falls on columnWidth,
    // where panRight begins.
    labProfileCaption = Label(imgProfileCaption, "labProfileCaption", QStringLiteral("Profile"),
                              QRect(26, 0, columnWidth - 26, ProfileCaptionHeight));
    const int scrollTop = PreviewHeight + ProfileCaptionHeight;
    ScrollBox1 = new QScrollArea(panProfile);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Its height is MiddleHeight - scrollTop, so it fills the column from just under the caption
    // down to the bottom of the middle region.
    ScrollBox1->setGeometry(ScrollBoxLeft, scrollTop, ScrollBoxWidth, MiddleHeight - scrollTop);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // A new QScrollArea has no content widget, so the lines below that call widget() rely on the
    // editors' stack having put one in first.
    CreateParameterEditors();
    // In the window background colour, the one the editors' cells are drawn
    // on, wherever the editors leave it free.
    ScrollBox1->setBackgroundRole(QPalette::Base);
    ScrollBox1->widget()->setBackgroundRole(QPalette::Base);
    // A plain QWidget does not paint its background, so without this the Base role set above would
    // not show.
    ScrollBox1->widget()->setAutoFillBackground(true);
    // Starts at PreviewHeight, so it runs beside the caption and the editors but not beside the
    // preview.
    panRight = Strip(panProfile, "panRight",
                     QRect(columnWidth, PreviewHeight, StripWidth, MiddleHeight - PreviewHeight));
}

// Builds the four editors in one scroll area; each Add returns the editor and hands back its
// header label and collapse button through the two pointers.
void TMainForm::CreateParameterEditors()
{
    EditorStack stack(ScrollBox1, EditorStack::MainWindowStyle());
    // The output editor's rows are the three OutputOptions keys, the same keys
    // OutputEditorShowsTask and vleOutputValidate read back.
    vleOutput = stack.Add(
        "panOutput", QStringLiteral("Output"), "vleOutput",
        {OutputOptions::NewFilenameKey, OutputOptions::StartTimeKey, OutputOptions::EndTimeKey},
        &panOutput, &btnOutput);
    vleVideo = stack.Add("panVideo", QStringLiteral("Video"), "vleVideo",
                         ParameterEditors::InitialRows(ParameterSort::Video), &panVideo, &btnVideo);
    vleAudio = stack.Add("panAudio", QStringLiteral("Audio"), "vleAudio",
                         ParameterEditors::InitialRows(ParameterSort::Audio), &panAudio, &btnAudio);
    vleAdvanced = stack.Add("panAdvanced", QStringLiteral("Advanced"), "vleAdvanced",
                            ParameterEditors::InitialRows(ParameterSort::Advanced), &panAdvanced,
                            &btnAdvanced);
    // Both connections need all four editors, their header panels and their buttons to exist
    // already.
    ConnectParameterEditors();
    ConnectOutputEditor();
}

// The welcome panel covers the task list and its small tool bar exactly
// until the first file is added.
void TMainForm::CreateWelcomePanel()
{
    // Same x, y and width as the list, and 357 high, so it spans y 12 to 369: the list (12 to 335)
    // and the small bar (334 to 369) together.
    panbg =
        Picture(panMain, "panbg", QStringLiteral("welcome_background"), QRect(18, 12, 519, 357));
    // Right-aligned: the label's right edge is at x 495.
    labProgramName = Label(panbg, "labProgramName", QString(), QRect(95, 21, 400, 24));
    labProgramName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Pixel size rather than point size, and this font replaces the window's font for this label
    // only.
    QFont welcomeFont(QStringLiteral("Verdana"));
    welcomeFont.setPixelSize(17);
    welcomeFont.setBold(true);
    welcomeFont.setItalic(true);
    labProgramName->setFont(welcomeFont);
    // The decoration keeps its picture's natural size; the hint below takes the same left edge and
    // width, so its centred text sits centred under the picture.
    const QSize decoration = Pictures::NaturalSize(QStringLiteral("welcome_decoration"));
    imgWelcome = Picture(panbg, "imgWelcome", QStringLiteral("welcome_decoration"),
                         QRect(QPoint(53, 78), decoration));
    labWelcomeHint =
        Label(panbg, "labWelcomeHint",
              QStringLiteral("Add video files with \"Add File\" or \"Add Dir\", or drop them "
                             "here.\nThen pick a profile and an output path, and press Start."),
              QRect(53, 262, decoration.width(), 40));
    labWelcomeHint->setAlignment(Qt::AlignCenter);
    // Puts the panel above its siblings in panMain, the list and the small bar included.
    panbg->raise();
    // Parented to panbg through QObject, so the cover is destroyed with the panel.
    new WelcomeCover(panbg, ltvTask,
                     {sbtnDelete, sbtnClear, sbtnUp, sbtnDown, sbtnAbout, sbtnHelp});
}

void TMainForm::FocusTaskList()
{
    // Not while the welcome panel covers it.
    if (panbg->isHidden())
        ltvTask->setFocus();
}

// The bottom strip: the profile and output-path controls, the progress readouts, and the
// Start/Stop frame at the right.
void TMainForm::CreateBottomRegion()
{
    panBottom = Picture(this, "panBottom", QStringLiteral("bottom"),
                        QRect(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight));
    panLeft = Strip(panBottom, "panLeft", QRect(0, 0, StripWidth, BottomHeight));
    panBottomRight = Panel(panBottom, "panBottomRight",
                           QRect(StripWidth, 0, ClientWidth - StripWidth, BottomHeight));

    // panBottomCenter and panBottomLeft are given the same rectangle in panBottomRight; the later
    // one, panBottomLeft, is stacked above it.
    panBottomCenter =
        Panel(panBottomRight, "panBottomCenter", QRect(0, 0, BottomPanelWidth, BottomHeight));
    // A fixed caption with no object name, kept in no member.
    Label(panBottomCenter, nullptr, QStringLiteral("Profile:"), QRect(20, 16, 75, 22));
    cmbProfile = new QComboBox(panBottomCenter);
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    cmbProfile->setGeometry(100, 16, 380, 22);
    // The ampersand makes D this button's keyboard mnemonic, as B and O are for Browse and Open.
    bbtnSetting =
        Button(panBottomCenter, "bbtnSetting", QStringLiteral("&Detail"), QRect(490, 15, 75, 24));
    Label(panBottomCenter, nullptr, QStringLiteral("Output Path:"), QRect(20, 52, 75, 22));
    edtOutputdir = new QLineEdit(panBottomCenter);
    edtOutputdir->setObjectName(QStringLiteral("edtOutputdir"));
    edtOutputdir->setGeometry(100, 52, 300, 22);
    bbtnBrowser =
        Button(panBottomCenter, "bbtnBrowser", QStringLiteral("&Browse"), QRect(410, 51, 75, 24));
    bbtnOpen = Button(panBottomCenter, "bbtnOpen", QStringLiteral("&Open"), QRect(490, 51, 75, 24));

    panBottomLeft =
        Panel(panBottomRight, "panBottomLeft", QRect(0, 0, BottomPanelWidth, BottomHeight));
    Label(panBottomLeft, nullptr, QStringLiteral("Converting:"), QRect(20, 6, 90, 16));
    labConvertingFile =
        Label(panBottomLeft, "labConvertingFile", QString(), QRect(110, 6, 510, 16));
    Label(panBottomLeft, nullptr, QStringLiteral("Time Elapsed:"), QRect(20, 25, 90, 16));
    labElapsed =
        Label(panBottomLeft, "labElapsed", QStringLiteral("00:00:00"), QRect(110, 25, 100, 16));
    Label(panBottomLeft, nullptr, QStringLiteral("Time Remaining:"), QRect(260, 25, 100, 16));
    labRemaining =
        Label(panBottomLeft, "labRemaining", QStringLiteral("00:00:00"), QRect(360, 25, 100, 16));
    Label(panBottomLeft, nullptr, QStringLiteral("Current:"), QRect(20, 46, 90, 16));
    pgbCurrent = new QProgressBar(panBottomLeft);
    pgbCurrent->setObjectName(QStringLiteral("pgbCurrent"));
    pgbCurrent->setGeometry(110, 47, 450, 14);
    // Range 0 to 100 with the bar's own text hidden; labCurProgress to its right shows the
    // percentage.
    pgbCurrent->setRange(0, 100);
    pgbCurrent->setTextVisible(false);
    labCurProgress =
        Label(panBottomLeft, "labCurProgress", QStringLiteral("0%"), QRect(570, 46, 50, 16));
    Label(panBottomLeft, nullptr, QStringLiteral("Total:"), QRect(20, 66, 90, 16));
    pgbTotal = new QProgressBar(panBottomLeft);
    pgbTotal->setObjectName(QStringLiteral("pgbTotal"));
    pgbTotal->setGeometry(110, 67, 450, 14);
    pgbTotal->setRange(0, 100);
    pgbTotal->setTextVisible(false);
    labTotalProgress =
        Label(panBottomLeft, "labTotalProgress", QStringLiteral("0%"), QRect(570, 66, 50, 16));

    // Sits right of the two bottom panels, at x BottomPanelWidth, 165 pixels wide; Image3 fills it
    // as the buttons' frame.
    Panel1 = Panel(panBottomRight, "Panel1", QRect(BottomPanelWidth, 0, 165, BottomHeight));
    Image3 =
        Picture(Panel1, "Image3", QStringLiteral("start_frame"), QRect(0, 0, 165, BottomHeight));
    CreatePictureButtons();
}

void TMainForm::CreatePictureButtons()
{
    imgStart = new PictureButton(Pictures::ButtonStates(QStringLiteral("start")), Panel1);
    imgStart->setObjectName(QStringLiteral("imgStart"));
    imgStart->setToolTip(QStringLiteral("Start"));
    imgStop = new PictureButton(Pictures::ButtonStates(QStringLiteral("stop")), Panel1);
    imgStop->setObjectName(QStringLiteral("imgStop"));
    imgStop->setToolTip(QStringLiteral("Stop"));
    // On top of each other, framed by Image3: 16 pixels left, above and
    // right, 9 below.
    for (PictureButton *button : {imgStart, imgStop}) {
        button->move(16, 16);
        // Screen readers get the same word the tooltip shows.
        button->setAccessibleName(button->toolTip());
        button->WatchSurroundings({panBottomRight, Image3});
    }
    // Both buttons share one spot, so only Start is visible once the window is built.
    imgStop->hide();
}

void TMainForm::tbtnAboutClick()
{
    // Made on the first click when none was attached; later clicks show the same dialog again.
    if (!m_aboutForm)
        m_aboutForm = new TAboutForm(this, Info(), VersionText());
    m_aboutForm->show();
}

void TMainForm::tbtnHelpClick()
{
    // A missing file or viewer is the desktop's to report.
    Desktop::ShellOpen(this, HelpFile());
}
