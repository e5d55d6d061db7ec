/*
 * Tests the parameter editors of the main window and the settings dialog through a ProgramWindows
 * built over a temporary program folder. Each case writes its .apf profile texts into the Profiles
 * subfolder, then calls start() to build and show the windows. init makes the folder and collects
 * every Desktop message into m_messages as "caption|text". cleanup destroys the windows, then
 * resets the handlers, then deletes the folder. Helpers pick a profile from the combo box, open
 * the dialog on its second tab and pick "Custom Size" as the cell's drop-down would; the cases
 * then check colours, collapsing, repaints and the size dialog's outcomes.
 */
#include "profiles/EditorDriver.h"
#include "profiles/PaintSpy.h"
#include "profiles/widgets/ValueListEditor.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Exact text colour the "fixed" rows of valueColoursByKind must show; other rows need only be
// dark.
const QColor Silver(192, 192, 192);
// Background expected behind the key cell of the current row while its editor has the focus; the
// cases check that other rows and unfocused editors differ.
const QColor CurrentKeyColor(49, 106, 197);

// Five parameters over sorts 1, 2 and 3. "Video Size" offers "Custom Size" with an empty value and
// starts on index 0, "Original Size", which is what the size dialog cases expect back when no size
// is given. Its -vsize cmd is what sizeDialogOk looks for in the encoder arguments.
const QByteArray ExampleProfile(
    "[Main]\nType=mp4\nPara=5\n0=Video Codec\n1=Video Size\n2=Bit Rate\n3=Disable Audio\n"
    "4=Bit Exact Algorithms\n"
    "[Video Codec]\nSort=1\nReadOnly=0\ncmd=-vcod\nList=1\nCaption=Codec A,Codec B,\n"
    "Value=codeca,codecb,\nIndex=0\n"
    "[Video Size]\nSort=1\nReadOnly=0\ncmd=-vsize\nList=1\n"
    "Caption=Original Size,320x240,640x480,Custom Size,\nValue=,320x240,640x480,,\nIndex=0\n"
    "[Bit Rate]\nSort=1\nReadOnly=0\ncmd=-vrate\nList=0\nCaption=800k\nValue=800k\n"
    "[Disable Audio]\nSort=2\nReadOnly=0\ncmd=-amute\nList=1\nCaption=No,Yes,\nValue=,\\,\n"
    "Index=0\n"
    "[Bit Exact Algorithms]\nSort=3\nReadOnly=1\ncmd=-exact\nList=0\nCaption=On\nValue=\\\n");
// Four video parameters; "Custom Size" is selected in the first.
const QByteArray CustomFirstProfile(
    "[Main]\nPara=4\n0=Video Size\n1=V2\n2=V3\n3=V4\n"
    "[Video Size]\nSort=1\ncmd=-vsize\nCaption=Original Size,Custom Size,\nValue=,,\nIndex=1\n"
    "[V2]\nSort=1\nList=0\n[V3]\nSort=1\nList=0\n[V4]\nSort=1\nList=0\n");
// The size parameter's name in other letter case, without "Original Size".
const QByteArray LowerKeyProfile("[Main]\nPara=2\n0=Video Codec\n1=video size\n"
                                 "[Video Codec]\nSort=1\nList=0\nCaption=x\n"
                                 "[video size]\nSort=1\ncmd=-vsize\nCaption=Small,Custom Size,\n"
                                 "Value=,,\nIndex=0\n");

} // namespace

// The parameter editors of both windows: cell colours, the repaint of all
// editors when one is pressed, collapsing, and the custom size dialog.
class TestParameterEditors : public QObject
{
    Q_OBJECT

private:
    // Owned by hand: made new in init and deleted in cleanup, after the windows over its path are
    // gone, so each case gets an empty program folder.
    QTemporaryDir *m_dir = nullptr;
    // Built by start() rather than init, so a case can write its profiles before the program reads
    // the folder.
    std::unique_ptr<ProgramWindows> m_windows;
    TMainForm *m_main = nullptr;
    TSettingForm *m_dialog = nullptr;
    TSizeForm *m_size = nullptr;
    // Appended to by the handler set in init; the size dialog cases compare it with the one
    // message they expect, or with none.
    QStringList m_messages; // "caption|text"

    // Writes Profiles/<name>.apf; the file is closed when QFile leaves scope. Rewriting an
    // existing name takes effect at the next choose(), which sizeDialogOnlyForTheExactKey relies
    // on.
    void writeProfile(const QString &name, const QByteArray &text)
    {
        // The name must match the text choose() later looks up in the profile combo box.
        QFile file(m_dir->filePath(QStringLiteral("Profiles/") + name + ".apf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The program with its profiles, its main window shown.
    void start()
    {
        // No arguments, and the temporary folder as the program folder, so only the profiles
        // written by this case are found.
        m_windows = std::make_unique<ProgramWindows>(QStringList(), m_dir->path());
        m_main = &m_windows->MainForm;
        m_dialog = &m_windows->SettingForm;
        m_size = &m_windows->SizeForm;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }
    void choose(const QString &name)
    {
        // Sets the index and then calls the change handler directly, so the profile is loaded by
        // the time choose() returns.
        m_main->cmbProfile->setCurrentIndex(m_main->cmbProfile->findText(name));
        m_main->cmbProfileChange();
    }
    // The editor of that name on the main window or, opened on its Profiles
    // tab, on the settings dialog.
    ValueListEditor *editorOf(bool inDialog, const QString &name)
    {
        // Main window editors are found by object name among the window's children.
        if (!inDialog)
            return m_main->findChild<ValueListEditor *>(name);
        // The dialog is opened only once per case; later calls reuse it on whatever tab it shows.
        if (!m_dialog->isVisible()) {
            m_main->tbtnSettingClick();
            m_dialog->pgcSetting->setCurrentIndex(1);
            // Returns null if the dialog never shows; headerPanelsAndButtons and
            // clickedValueOnWindowColour check for that.
            if (!QTest::qWaitForWindowExposed(m_dialog))
                return nullptr;
        }
        return m_dialog->findChild<ValueListEditor *>(name);
    }
    // Chooses "Custom Size" in the main window's "Video Size" row as the
    // drop-down list of the cell does.
    void chooseCustomSize()
    {
        ValueListEditor *video = m_main->vleVideo;
        const int row = video->findRow(QStringLiteral("Video Size"));
        // The editor needs the focus and the value cell current before F2 opens that cell's
        // drop-down.
        video->setFocus();
        video->setCurrentCell(row, 1);
        QTest::keyClick(video, Qt::Key_F2);
        auto *list = video->findChild<QComboBox *>();
        // QVERIFY here returns only from this helper; the callers' QTRY_VERIFY on the size dialog
        // then fails instead.
        QVERIFY(list);
        QTRY_VERIFY(list->view()->isVisible());
        const int index = list->findText(QStringLiteral("Custom Size"));
        // The popup is closed before the pick so that no open list is left behind the size dialog.
        list->hidePopup();
        list->setCurrentIndex(index);
        // Setting the index does not emit activated, which a real pick from the list would, so it
        // is emitted by hand.
        Q_EMIT list->activated(index);
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void headerPanelsAndButtons_data();
    void headerPanelsAndButtons();
    void clickedValueOnWindowColour_data();
    void clickedValueOnWindowColour();
    void valueColoursByKind_data();
    void valueColoursByKind();
    void pressRepaintsEveryEditor();
    void collapseAndExpand_data();
    void collapseAndExpand();
    void loadKeepsTheCaption();
    void doubleClickOnHeaderPanel_data();
    void doubleClickOnHeaderPanel();
    void sizeDialogLayout();
    void sizeDialogOk_data();
    void sizeDialogOk();
    void sizeDialogClosedWithoutSize_data();
    void sizeDialogClosedWithoutSize();
    void sizeDialogOnlyForTheExactKey();
    void sizeDialogDuringLoad();
};

void TestParameterEditors::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Profiles")));
    m_messages.clear();
    // The parent widget is ignored; only caption and text are kept, joined by '|'.
    Desktop::SetMessageHandler([this](QWidget *, const QString &caption, const QString &text) {
        m_messages << caption + u'|' + text;
    });
}

void TestParameterEditors::cleanup()
{
    // The windows go first, while the folder they were built over still exists, and the message
    // handler is reset before the next case installs its own.
    m_windows.reset();
    Desktop::ResetHandlers();
    delete m_dir;
}

void TestParameterEditors::headerPanelsAndButtons_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("title");
    // Three editors on the main window and Audio on the dialog cover both windows' panels.
    QTest::newRow("main, Output") << false << "Output";
    QTest::newRow("main, Video") << false << "Video";
    QTest::newRow("main, Advanced") << false << "Advanced";
    QTest::newRow("dialog, Audio") << true << "Audio";
}

void TestParameterEditors::headerPanelsAndButtons()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, title);
    start();
    ValueListEditor *editor = editorOf(inDialog, QStringLiteral("vle") + title);
    QVERIFY(editor);
    QWidget *window = editor->window();
    auto *panel = window->findChild<QLabel *>(QStringLiteral("pan") + title);
    auto *button = window->findChild<QToolButton *>(QStringLiteral("btn") + title);
    QVERIFY(panel && button);
    // Six leading spaces in the caption leave room for the 12-pixel button at x 5.
    QCOMPARE(panel->text(), QStringLiteral("      ") + title);
    QCOMPARE(panel->height(), 18);
    QCOMPARE(button->parentWidget(), panel);
    // 3 pixels above and below a 12-pixel button make up the 18-pixel panel height.
    QCOMPARE(button->geometry(), QRect(5, 3, 12, 12));
    QCOMPARE(button->text(), QStringLiteral("-"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Collapse ") + title);
    // Each editor starts right under its 18-pixel panel.
    QCOMPARE(editor->y(), panel->y() + 18);
    if (inDialog) {
        QCOMPARE(editor->width(), 362);
        QCOMPARE(editor->columnWidth(0), 160);
    } else {
        QCOMPARE(editor->width(), 216);
    }

    // As drawn: the panel's colour, RGB(91, 172, 242) on the main window and
    // the system's button-shadow colour on the dialog, under the caption in
    // bold black.
    const QImage shown = panel->grab().toImage();
    // Sampled at x width-4 and y 9, the panel's middle row, to the right of the caption.
    const QColor background =
        inDialog ? panel->palette().color(QPalette::Dark) : QColor(91, 172, 242);
    QCOMPARE(shown.pixelColor(panel->width() - 4, 9).rgb(), background.rgb());
    QVERIFY(panel->font().bold());
    // Starts from the background and keeps the darkest pixel between x 20 and the end of the
    // caption text; a bold black caption makes that pure black.
    QColor darkest = background;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 20; x < panel->fontMetrics().horizontalAdvance(panel->text()) + 4; ++x) {
            if (qGray(shown.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = shown.pixelColor(x, y);
        }
    }
    QCOMPARE(darkest.rgb(), QColor(Qt::black).rgb());
}

void TestParameterEditors::clickedValueOnWindowColour_data()
{
    // Four editors on the main window and three on the dialog.
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("editor");
    for (const char *name : {"vleOutput", "vleVideo", "vleAudio", "vleAdvanced"})
        QTest::addRow("main, %s", name) << false << QString::fromLatin1(name);
    for (const char *name : {"vleVideo", "vleAudio", "vleAdvanced"})
        QTest::addRow("dialog, %s", name) << true << QString::fromLatin1(name);
}

void TestParameterEditors::clickedValueOnWindowColour()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, editor);
    start();
    ValueListEditor *vle = editorOf(inDialog, editor);
    QVERIFY(vle);
    const QPalette &colors = vle->palette();
    const QColor window = colors.color(QPalette::Active, QPalette::Base);
    // Base and Highlight must differ, or matching Base below could not prove the value cell is
    // unhighlighted.
    QVERIFY(colors.color(QPalette::Active, QPalette::Highlight) != window);

    // Clicking row 1's value cell makes it current and gives its editor the focus.
    EditorDriver::ClickCell(vle, 1, 1);
    QCOMPARE(vle->currentRow(), 1);
    QVERIFY(vle->hasInputFocus());
    // The value cell keeps the window colour; only the key cell of that row takes CurrentKeyColor.
    QCOMPARE(EditorDriver::CellColor(vle, 1, 1), window);
    QCOMPARE(EditorDriver::CellColor(vle, 1, 0), CurrentKeyColor);
    QVERIFY(EditorDriver::CellColor(vle, 0, 0) != CurrentKeyColor);
}

void TestParameterEditors::valueColoursByKind_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("silver");
    // Columns: window, editor, row, and whether the value text must be exactly Silver.
    QTest::newRow("main, fixed") << false << "vleAdvanced" << 0 << true;
    QTest::newRow("main, pick") << false << "vleVideo" << 1 << false;
    QTest::newRow("main, free") << false << "vleVideo" << 2 << false;
    QTest::newRow("dialog, fixed") << true << "vleAdvanced" << 0 << true;
    QTest::newRow("dialog, pick") << true << "vleAudio" << 0 << false;
}

void TestParameterEditors::valueColoursByKind()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, editor);
    QFETCH(int, row);
    QFETCH(bool, silver);
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    start();
    // Dialog cases call bbtnSettingClick first; the count check below then requires the editor to
    // hold at least row+1 rows.
    if (inDialog)
        m_main->bbtnSettingClick();
    ValueListEditor *vle = editorOf(inDialog, editor);
    QVERIFY(vle->count() > row); // the example profile is loaded
    const QColor text = EditorDriver::TextColor(vle, row, 1);
    if (silver) {
        QCOMPARE(text, Silver);
    } else {
        // Non-silver text only has to be dark: gray level under 64. Its name is printed on
        // failure.
        QVERIFY2(qGray(text.rgb()) < 64, qPrintable(text.name()));
    }
    // The current value keeps its text colour.
    vle->setFocus();
    vle->setCurrentCell(row, 1);
    // Becoming current keeps the colour: silver exactly when the row was silver before.
    QCOMPARE(EditorDriver::TextColor(vle, row, 1) == Silver, silver);
}

void TestParameterEditors::pressRepaintsEveryEditor()
{
    start();
    ValueListEditor *video = m_main->vleVideo;
    ValueListEditor *audio = m_main->vleAudio;
    ValueListEditor *advanced = m_main->vleAdvanced;
    // The scroll box shows the lower editors, the last row of the video
    // editor current, without the focus, among them.
    video->setCurrentCell(5, 1);
    QScrollBar *scroll = m_main->ScrollBox1->verticalScrollBar();
    // Scrolling to the bottom brings the audio and advanced editors into view while video's row 5
    // stays current.
    scroll->setValue(scroll->maximum());
    EditorDriver::ClickCell(audio, 3, 1);
    QCOMPARE(EditorDriver::CellColor(audio, 3, 0), CurrentKeyColor);
    // Paints already queued are handled now, so the spies made next record only what the later
    // click causes.
    QCoreApplication::processEvents();

    std::vector<std::unique_ptr<PaintSpy>> spies;
    const QList<ValueListEditor *> editors{video, audio, advanced};
    for (ValueListEditor *editor : editors)
        spies.push_back(std::make_unique<PaintSpy>(editor->viewport()));
    // The click moves the focus from audio to advanced; video never had it.
    EditorDriver::ClickCell(advanced, 1, 1);
    // Every editor in view redraws its current key for where the focus is
    // now, the video editor too, whose focus did not change.
    for (qsizetype i = 0; i < editors.size(); ++i) {
        const QPoint key = EditorDriver::CellRect(editors[i], editors[i]->currentRow(), 0).center();
        // The key must be on screen, or a missing paint could just be clipping.
        QVERIFY(editors[i]->viewport()->visibleRegion().contains(key));
        QTRY_VERIFY2(spies[i]->painted.contains(key), qPrintable(editors[i]->objectName()));
    }
    QCOMPARE(EditorDriver::CellColor(advanced, 1, 0), CurrentKeyColor);
    const QColor window = audio->palette().color(QPalette::Base);
    // Audio lost the focus, so its current key turns to the window colour with dark text.
    QCOMPARE(EditorDriver::CellColor(audio, 3, 0), window);
    QVERIFY(qGray(EditorDriver::TextColor(audio, 3, 0).rgb()) < 64);
    // Video's current key is also plain, now painted again for the new focus.
    QCOMPARE(EditorDriver::CellColor(video, 5, 0), window);
}

void TestParameterEditors::collapseAndExpand_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expanded");
    // Expanded height is 18 per row plus 1: 3*18+1 = 55, 6*18+1 = 109, 2*18+1 = 37.
    QTest::newRow("main, Output: three rows") << false << "Output" << 55;
    QTest::newRow("main, Video: six rows") << false << "Video" << 109;
    QTest::newRow("main, Advanced: two rows") << false << "Advanced" << 37;
    QTest::newRow("dialog, Video") << true << "Video" << 109;
    QTest::newRow("dialog, Audio") << true << "Audio" << 109;
}

void TestParameterEditors::collapseAndExpand()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, title);
    QFETCH(int, expanded);
    start();
    ValueListEditor *editor = editorOf(inDialog, QStringLiteral("vle") + title);
    QWidget *window = editor->window();
    auto *button = window->findChild<QToolButton *>(QStringLiteral("btn") + title);
    // The last panel of the window, below every editor.
    auto *last = window->findChild<QLabel *>(QStringLiteral("panAdvanced"));
    const int lastTop = last->y();
    const int before = editor->height();

    QTest::mouseClick(button, Qt::LeftButton);
    // Collapsing leaves a 1-pixel editor rather than hiding it.
    QCOMPARE(editor->height(), 1);
    QCOMPARE(button->text(), QStringLiteral("+"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Expand ") + title);
    // A collapsed editor moves the last panel up by its old height minus 1, for example 109-1 =
    // 108 for Video. Advanced has nothing below it, so it is skipped.
    if (editor != window->findChild<ValueListEditor *>(QStringLiteral("vleAdvanced")))
        QTRY_COMPARE(last->y(), lastTop - before + 1);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(editor->height(), expanded);
    QCOMPARE(button->text(), QStringLiteral("-"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Collapse ") + title);
}

void TestParameterEditors::loadKeepsTheCaption()
{
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    writeProfile(QStringLiteral("X Custom First"), CustomFirstProfile);
    start();
    QTest::mouseClick(m_main->btnVideo, Qt::LeftButton);
    // The Video editor is collapsed before the new profile loads.
    QCOMPARE(m_main->vleVideo->height(), 1);
    choose(QStringLiteral("X Custom First"));
    // This profile selects "Custom Size", so loading it opens the size dialog; it is closed before
    // the checks.
    m_size->close();
    QCOMPARE(m_main->vleVideo->count(), 4);
    // After the load the collapsed editor is 72 high, 4*18, and still shows "+".
    QCOMPARE(m_main->vleVideo->height(), 72);
    QCOMPARE(m_main->btnVideo->text(), QStringLiteral("+"));
    QTest::mouseClick(m_main->btnVideo, Qt::LeftButton);
    // Expanding then gives 4*18+1 = 73.
    QCOMPARE(m_main->vleVideo->height(), 73);
    QCOMPARE(m_main->btnVideo->text(), QStringLiteral("-"));
}

void TestParameterEditors::doubleClickOnHeaderPanel_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::newRow("main window: toggles") << false;
    QTest::newRow("settings dialog: nothing") << true;
}

void TestParameterEditors::doubleClickOnHeaderPanel()
{
    QFETCH(bool, inDialog);
    start();
    ValueListEditor *audio = editorOf(inDialog, QStringLiteral("vleAudio"));
    auto *panel = audio->window()->findChild<QLabel *>(QStringLiteral("panAudio"));
    auto *button = audio->window()->findChild<QToolButton *>(QStringLiteral("btnAudio"));
    // The middle of the panel, well right of the button at x 5 to 17.
    const QPoint onCaption(panel->width() / 2, panel->height() / 2);

    QTest::mouseDClick(panel, Qt::LeftButton, {}, onCaption);
    // On the main window a double click collapses Audio to 1; the dialog's Audio stays 108 and its
    // button keeps "-".
    QCOMPARE(audio->height(), inDialog ? 108 : 1);
    QCOMPARE(button->text(), QString::fromLatin1(inDialog ? "-" : "+"));
    QTest::mouseDClick(panel, Qt::LeftButton, {}, onCaption);
    QCOMPARE(audio->height(), inDialog ? 108 : 109);
    QCOMPARE(button->text(), QStringLiteral("-"));
}

void TestParameterEditors::sizeDialogLayout()
{
    start();
    // The size dialog is built with the other windows; its layout is checked while it is still
    // hidden.
    QCOMPARE(m_size->windowTitle(), QStringLiteral("Video Size of output files"));
    QCOMPARE(m_size->size(), QSize(336, 106));
    QCOMPARE(m_size->btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(m_size->btnCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(m_size->edtWidth->width(), 81);
    QCOMPARE(m_size->edtHeight->width(), 97);
    for (const char *label : {"Width:", "Height:"}) {
        bool found = false;
        // The labels are found by their text, as they have no names checked here.
        for (const QLabel *l : m_size->findChildren<QLabel *>())
            found = found || l->text() == QLatin1String(label);
        QVERIFY2(found, label);
    }
    QVERIFY(!m_size->isVisible());
}

void TestParameterEditors::sizeDialogOk_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // An expected message is written "caption|text", as the handler in init stores it.
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("shown");   // what "Video Size" shows afterwards
    const QString widthMessage =
        QStringLiteral("Incorrect Width|Please specify a proper width for output videos.");
    QTest::newRow("640 x 480") << "640"
                               << "480" << QString() << "640x480";
    // With both fields wrong only the width is named: the OK check stops at the width.
    QTest::newRow("both wrong: only the width is named") << "abc"
                                                         << "def" << widthMessage << "Custom Size";
    QTest::newRow("empty width") << ""
                                 << "480" << widthMessage << "Custom Size";
    // The text goes into the value unchanged, with width and height joined by 'x': " 640" and
    // "480" give " 640x480".
    QTest::newRow("blank before the width") << " 640"
                                            << "480" << QString() << " 640x480";
    QTest::newRow("bad height")
        << "640"
        << "4 8"
        << "Incorrect Height|Please specify a proper height for output videos."
        << "Custom Size";
    // Neither sign nor zero is refused: "-2" and "0" give "-2x0".
    QTest::newRow("no range") << "-2"
                              << "0" << QString() << "-2x0";
}

void TestParameterEditors::sizeDialogOk()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    start();
    chooseCustomSize();
    QTRY_VERIFY(m_size->isVisible());
    // The main window takes no input while the dialog shows.
    QCOMPARE(QApplication::activeModalWidget(), m_size);
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Size")),
             QStringLiteral("Custom Size"));
    // The dialog is centred on the main window to within one pixel.
    QVERIFY(qAbs(m_size->frameGeometry().center().x() - m_main->frameGeometry().center().x()) <= 1);

    QTRY_COMPARE(QApplication::activeWindow(), m_size);
    m_size->edtWidth->setText(width);
    m_size->edtHeight->setText(height);
    QTest::mouseClick(m_size->btnOK, Qt::LeftButton);
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Size")), shown);
    // A refused size leaves the dialog open; an accepted one closes it.
    QCOMPARE(m_size->isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        // The focus goes to the field whose name the message's caption carries.
        QLineEdit *offending = message.startsWith(QLatin1String("Incorrect Width"))
                                   ? m_size->edtWidth
                                   : m_size->edtHeight;
        QCOMPARE(QApplication::focusWidget(), offending);
        return;
    }
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The size reaches the encoder as typed.
    const Result<QString> args =
        m_main->BuildEncoderArgs(m_dir->filePath(QStringLiteral("Profiles/Example.apf")));
    // The encoder arguments hold the -vsize cmd followed by the shown size and a space.
    QVERIFY(args.value().contains(QStringLiteral(" -vsize ") + shown + u' '));
    // The edits keep their text for the next time.
    m_main->vleVideo->setValueOf(QStringLiteral("Video Size"), QStringLiteral("Custom Size"));
    QTRY_VERIFY(m_size->isVisible());
    QCOMPARE(m_size->edtWidth->text(), width);
    QCOMPARE(m_size->edtHeight->text(), height);
}

void TestParameterEditors::sizeDialogClosedWithoutSize_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("after a refused width") << "refused";
}

void TestParameterEditors::sizeDialogClosedWithoutSize()
{
    QFETCH(QString, how);
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    start();
    chooseCustomSize();
    QTRY_VERIFY(m_size->isVisible());
    // A width is typed but never taken.
    m_size->edtWidth->setText(QStringLiteral("480"));
    if (how == QLatin1String("cancel")) {
        QTest::mouseClick(m_size->btnCancel, Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        m_size->close();
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(m_size, Qt::Key_Escape);
    } else {
        // The refused case empties the width, gets one message, then cancels from the still-open
        // dialog.
        m_size->edtWidth->clear();
        QTest::mouseClick(m_size->btnOK, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QTest::mouseClick(m_size->btnCancel, Qt::LeftButton);
    }
    QVERIFY(!m_size->isVisible());
    // Without a size the row goes back to "Original Size", index 0 of the example profile.
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Size")),
             QStringLiteral("Original Size"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestParameterEditors::sizeDialogOnlyForTheExactKey()
{
    writeProfile(QStringLiteral("Lower Key"), LowerKeyProfile);
    start();
    // Row 1 is "video size" in other letter case; setting "Custom Size" there must not open the
    // dialog.
    choose(QStringLiteral("Lower Key"));
    ValueListEditor *video = m_main->vleVideo;
    video->setCurrentCell(1, 1);
    video->setValue(1, QStringLiteral("Custom Size"));
    // Events are handled so that a queued opening of the dialog would show before the check.
    QCoreApplication::processEvents();
    QVERIFY(!m_size->isVisible());
    // A change while another row is current does not ask either.
    writeProfile(QStringLiteral("Lower Key"), ExampleProfile);
    choose(QStringLiteral("Lower Key"));
    // With "Video Codec" current, a change to "Video Size" does not open the dialog either.
    video->setCurrentCell(0, 1);
    video->setValueOf(QStringLiteral("Video Size"), QStringLiteral("Custom Size"));
    QCoreApplication::processEvents();
    QVERIFY(!m_size->isVisible());
}

void TestParameterEditors::sizeDialogDuringLoad()
{
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    writeProfile(QStringLiteral("X Custom First"), CustomFirstProfile);
    start();
    choose(QStringLiteral("X Custom First"));
    // The dialog is already showing when choose() returns, opened during the load.
    QVERIFY(m_size->isVisible());
    QCOMPARE(m_main->vleVideo->value(0), QStringLiteral("Custom Size"));
    // The load went on to the end.
    QCOMPARE(m_main->vleVideo->count(), 4);
    QTest::mouseClick(m_size->btnCancel, Qt::LeftButton);
    // Cancelling after the load puts row 0 back to "Original Size".
    QCOMPARE(m_main->vleVideo->value(0), QStringLiteral("Original Size"));
}

QTEST_MAIN(TestParameterEditors)
#include "test_parameter_editors.moc"
