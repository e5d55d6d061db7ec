/*
 * Tests the settings dialog's Profiles tab against profile files on disk. Before each test, init
 * makes a new temporary folder holding four .apf profiles and swaps the Desktop message and
 * save-dialog handlers for lambdas that record what would have been shown. Each test then builds
 * the windows with start(), opens the dialog with openDetail() or the Settings button, and drives
 * the editors through EditorDriver. The files are then checked line by line with fileLines and
 * changedLines, or whole with contents. cleanup destroys the windows, restores the handlers and
 * deletes the folder.
 */
#include "FileSystemLimits.h"
#include "profiles/EditorDriver.h"
#include "profiles/Profile.h"
#include "profiles/widgets/ValueListEditor.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// A disk that is full after a few bytes of any file.
constexpr qint64 SmallFileBytes = 16;

const QByteArray ExampleProfile(
    "[Main]\nType=mp4\nPara=5\n0=Video Codec\n1=Video Size\n2=Bit Rate\n3=Disable Audio\n"
    "4=Bit Exact Algorithms\n\n"
    "[Video Codec]\nSort=1\nReadOnly=0\ncmd=-vcod\nList=1\nCaption=Codec A,Codec B,\n"
    "Value=codeca,codecb,\nIndex=0\n\n"
    "[Video Size]\nSort=1\nReadOnly=0\ncmd=-vsize\nList=1\n"
    "Caption=Original Size,320x240,640x480,Custom Size,\nValue=,320x240,640x480,,\nIndex=0\n\n"
    "[Bit Rate]\nSort=1\nReadOnly=0\ncmd=-vrate\nList=0\nCaption=800k\nValue=800k\n\n"
    "[Disable Audio]\nSort=2\nReadOnly=0\ncmd=-amute\nList=1\nCaption=No,Yes,\nValue=,\\,\n"
    "Index=0\n\n"
    "[Bit Exact Algorithms]\nSort=3\nReadOnly=1\ncmd=-exact\nList=0\nCaption=On\nValue=\\\n");
// Its only parameter has Sort=2, so after a pick it fills the audio editor and leaves the video
// editor empty.
const QByteArray OtherProfile("[Main]\nType=mkv\nPara=1\n0=Quality\n"
                              "[Quality]\nSort=2\ncmd=-q\nCaption=Low,High,\nValue=1,2,\n"
                              "Index=0\n");
// A pick parameter marked read-only beside a free one.
const QByteArray LockedProfile("[Main]\nPara=2\n0=Quality\n1=Rate\n"
                               "[Quality]\nSort=1\nReadOnly=1\ncmd=-q\nCaption=Low,High,\n"
                               "Value=1,2,\nIndex=0\n"
                               "[Rate]\nSort=1\nReadOnly=0\ncmd=-r\nList=0\nCaption=25\n"
                               "Value=25\n");
// Index=5 points past the pick's choices. The name sorts last, so picking it always comes after
// Example in the selector.
const QByteArray BadProfile("[Main]\nPara=1\n0=Broken Pick\n"
                            "[Broken Pick]\nSort=2\nCaption=A,B,\nValue=a,b,\nIndex=5\n");

// The user picks a profile in a selector.
void pick(QComboBox *selector, const QString &name)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand. A name that is not listed gives index -1.
    const int index = selector->findText(name);
    selector->setCurrentIndex(index);
    Q_EMIT selector->activated(index);
}

// A missing file gives an empty list, which then fails any size comparison.
QList<QByteArray> fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // The program writes CRLF line ends, as the "\r\n" checks below show; folding them lets the
    // result be compared with the LF-only constants above.
    text.replace("\r\n", "\n");
    return text.split('\n');
}

// The lines that differ between two versions of a file of the same length,
// as "line number: new text".
QStringList changedLines(const QList<QByteArray> &before, const QList<QByteArray> &after)
{
    // A length change is reported as one entry, so the QCOMPARE that follows fails with a readable
    // message and no line-by-line noise.
    if (before.size() != after.size())
        return {QStringLiteral("%1 lines became %2").arg(before.size()).arg(after.size())};
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // For example, picking Codec B in Example gives "16: Index=1".
        if (before[i] != after[i])
            changed << QStringLiteral("%1: %2").arg(i).arg(QString::fromUtf8(after[i]));
    }
    return changed;
}

} // namespace

// The settings dialog's Profiles tab: editing a profile, saving it with OK
// and under another name, and what the main window then shows.
class TestProfileEditing : public QObject
{
    Q_OBJECT

private:
    // A new folder is made in each init and deleted in cleanup, so no test sees another's saved
    // files.
    QTemporaryDir *m_dir = nullptr;
    // Reset and built again in workedExample to check what a fresh start reads from disk.
    std::unique_ptr<ProgramWindows> m_windows;
    TMainForm *m_main = nullptr;
    TSettingForm *m_dialog = nullptr;
    // The text of each message the program would have shown, in order.
    QStringList m_messages;
    QStringList m_saveDialogs; // "filter|suffix" of each save dialog shown
    QString m_saveTarget;      // what the save dialog answers; empty: cancelled

    QString profilePath(const QString &name) const
    {
        return m_dir->filePath(QStringLiteral("Profiles/") + name + QStringLiteral(".apf"));
    }
    void writeProfile(const QString &name, const QByteArray &text)
    {
        QFile file(profilePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray contents(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The windows read their profiles from the temporary folder, so everything must be written
    // before this is called.
    void start()
    {
        m_windows = std::make_unique<ProgramWindows>(QStringList(), m_dir->path());
        m_main = &m_windows->MainForm;
        m_dialog = &m_windows->SettingForm;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }
    void openDetail()
    {
        // This is the "&Detail" button. Waiting until the dialog is the active window makes sure
        // it has opened before the tests touch it.
        QTest::mouseClick(m_main->bbtnSetting, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activeWindow(), m_dialog);
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void profilesTab();
    void workedExample();
    void okOnAnotherProfileLeavesTheMainWindow();
    void changesSurviveCancel();
    void saveAs_data();
    void saveAs();
    void saveAsRefused_data();
    void saveAsRefused();
    void saveAsWithoutProfileAsksNothing();
    void readOnlyPickIsNotSaved();
    void erasedFreeValueIsSavedEmpty();
    void unwritableProfileKeepsTheDialogOpen();
    void malformedProfileIsRefusedWhole();
};

void TestProfileEditing::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Profiles")));
    writeProfile(QStringLiteral("Example"), ExampleProfile);
    writeProfile(QStringLiteral("Other"), OtherProfile);
    writeProfile(QStringLiteral("Locked"), LockedProfile);
    writeProfile(QStringLiteral("X Bad"), BadProfile);
    m_messages.clear();
    m_saveDialogs.clear();
    m_saveTarget.clear();
    // From here on, messages are recorded without being shown. The save dialog returns
    // m_saveTarget and logs its filter and suffix, so each test sets the answer before clicking
    // Save as.
    Desktop::SetMessageHandler(
        [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
    Desktop::SetSaveFileHandler([this](QWidget *, const QString &filter, const QString &suffix) {
        m_saveDialogs << filter + u'|' + suffix;
        return m_saveTarget;
    });
}

void TestProfileEditing::cleanup()
{
    // The windows go first, while the handlers they were given and the folder they read still
    // exist.
    m_windows.reset();
    Desktop::ResetHandlers();
    delete m_dir;
}

void TestProfileEditing::profilesTab()
{
    start();
    QCOMPARE(m_dialog->pgcSetting->tabText(1), QStringLiteral("     Profiles     "));
    QCOMPARE(m_dialog->pgcSetting->widget(1), m_dialog->TabSheet2);
    QComboBox *selector = m_dialog->cmbProfile;
    QCOMPARE(selector->parentWidget(), m_dialog->TabSheet2);
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    // The profiles were written in the order Example, Other, Locked, X Bad, so this order shows
    // that the selector lists them sorted by name.
    QCOMPARE(items, (QStringList{"Example", "Locked", "Other", "X Bad"}));
    // Nothing is picked until the dialog is opened with Detail.
    QCOMPARE(selector->currentIndex(), -1);
    QVERIFY(!selector->isEditable());
    QCOMPARE(selector->geometry().topLeft(), QPoint(8, 7));
    QCOMPARE(selector->width(), 283);
    QCOMPARE(m_dialog->btnSaveAs->text(), QStringLiteral("&Save as..."));
    QCOMPARE(m_dialog->btnSaveAs->geometry(), QRect(298, 4, 75, 25));
    QCOMPARE(m_dialog->ScrollBox1->geometry(), QRect(8, 36, 366, 373));
    QVERIFY(m_dialog->memDescription->isHidden());
    QCOMPARE(m_dialog->memDescription->toPlainText(), QStringLiteral("Description:"));
    QVERIFY(m_dialog->Bevel1->isHidden());
    // Until a profile is loaded, the editors show the same rows as the main
    // window's at start.
    QCOMPARE(EditorDriver::Keys(m_dialog->vleVideo),
             (QStringList{"Video Codec", "Video Size", "Bit Rate", "Frame Rate", "Aspect",
                          "Disable Video"}));
    QCOMPARE(EditorDriver::Keys(m_dialog->vleAudio),
             (QStringList{"Audio Codec", "Audio Bitrate", "Sample Rate", "Channels", "Volumn",
                          "Disable Audio"}));
    QCOMPARE(EditorDriver::Keys(m_dialog->vleAdvanced),
             (QStringList{"Bit Exact Algorithms", "Deinterlace"}));
    // Six rows take 108 pixels here, and three rows take 54 in workedExample, so the height
    // follows the row count at 18 pixels a row.
    QCOMPARE(m_dialog->vleAudio->height(), 108);
}

void TestProfileEditing::workedExample()
{
    start();
    QCOMPARE(m_main->cmbProfile->currentText(), QStringLiteral("Example"));
    const QList<QByteArray> before = fileLines(profilePath(QStringLiteral("Example")));
    openDetail();
    QCOMPARE(m_dialog->pgcSetting->currentIndex(), 1);
    QCOMPARE(m_dialog->cmbProfile->currentIndex(), m_main->cmbProfile->currentIndex());
    QCOMPARE(EditorDriver::Values(m_dialog->vleVideo),
             (QStringList{"Codec A", "Original Size", "800k"}));
    // Only the three Sort=1 rows of Example remain, 3 × 18 = 54.
    QCOMPARE(m_dialog->vleVideo->height(), 54);

    EditorDriver::ChooseValue(m_dialog->vleVideo, QStringLiteral("Video Codec"),
                              QStringLiteral("Codec B"));
    EditorDriver::ChooseValue(m_dialog->vleAudio, QStringLiteral("Disable Audio"),
                              QStringLiteral("Yes"));
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Bit Rate"),
                            QStringLiteral("1200k"));
    // OK by its shortcut while the typed value is still being edited.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);

    QTRY_VERIFY(!m_dialog->isVisible());
    QVERIFY(m_messages.isEmpty());
    // Alt+O was pressed while Bit Rate was still being edited, yet 1200k appears in both its
    // Caption and Value lines, so OK commits the open edit before saving.
    QCOMPARE(changedLines(before, fileLines(profilePath(QStringLiteral("Example")))),
             (QStringList{"16: Index=1", "32: Caption=1200k", "33: Value=1200k", "42: Index=1"}));
    // The main window shows the same profile and has loaded it again.
    QCOMPARE(EditorDriver::Values(m_main->vleVideo),
             (QStringList{"Codec B", "Original Size", "1200k"}));
    QCOMPARE(EditorDriver::Values(m_main->vleAudio), QStringList{"Yes"});

    // And so does the next start.
    m_windows.reset();
    start();
    QCOMPARE(EditorDriver::Values(m_main->vleVideo),
             (QStringList{"Codec B", "Original Size", "1200k"}));
    // Video Size is at index 0 with an empty value, so it adds no switch at all. Disable Audio at
    // index 1 and Bit Exact Algorithms each have a backslash as their value and add only their
    // switch.
    QCOMPARE(m_main->BuildEncoderArgs(profilePath(QStringLiteral("Example"))).value(),
             QStringLiteral(" -vcod codecb -vrate 1200k -amute  -exact "));
}

void TestProfileEditing::okOnAnotherProfileLeavesTheMainWindow()
{
    start();
    // This value is set in the main window without being saved, so a reload there would lose it.
    m_main->vleVideo->setValueOf(QStringLiteral("Bit Rate"), QStringLiteral("999k"));
    openDetail();
    pick(m_dialog->cmbProfile, QStringLiteral("Other"));
    QCOMPARE(EditorDriver::Values(m_dialog->vleAudio), QStringList{"Low"});
    // Other has no Sort=1 parameter, so the video editor is emptied.
    QCOMPARE(m_dialog->vleVideo->count(), 0);
    EditorDriver::ChooseValue(m_dialog->vleAudio, QStringLiteral("Quality"),
                              QStringLiteral("High"));
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);

    QVERIFY(!m_dialog->isVisible());
    // OK saves the profile picked in the dialog. The checks below show that Example's file, the
    // main window's unsaved 999k and its selection all stay as they were.
    QVERIFY(contents(profilePath(QStringLiteral("Other"))).contains("\r\nIndex=1\r\n"));
    QCOMPARE(contents(profilePath(QStringLiteral("Example"))), ExampleProfile);
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Bit Rate")), QStringLiteral("999k"));
    QCOMPARE(m_main->cmbProfile->currentText(), QStringLiteral("Example"));
}

void TestProfileEditing::changesSurviveCancel()
{
    start();
    openDetail();
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Bit Rate"),
                            QStringLiteral("1500k"));
    // Cancel only hides the dialog: its editors keep the typed 1500k, which the next OK saves.
    QTest::mouseClick(m_dialog->btnCancel, Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(contents(profilePath(QStringLiteral("Example"))), ExampleProfile);

    // "Settings" shows the General tab and leaves the Profiles tab alone.
    QTest::mouseClick(m_main->tbtnSetting, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // The Settings button opens the General tab. It does not load the profile again.
    QCOMPARE(m_dialog->pgcSetting->currentIndex(), 0);
    QCOMPARE(m_dialog->cmbProfile->currentText(), QStringLiteral("Example"));
    QCOMPARE(m_dialog->vleVideo->valueOf(QStringLiteral("Bit Rate")), QStringLiteral("1500k"));
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    QVERIFY(contents(profilePath(QStringLiteral("Example"))).contains("\r\nCaption=1500k\r\n"));
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Bit Rate")), QStringLiteral("1500k"));

    // "&Detail" loads the profile again, dropping what was not saved.
    openDetail();
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Bit Rate"), QStringLiteral("1k"));
    QTest::mouseClick(m_dialog->btnCancel, Qt::LeftButton);
    // Detail loads the file again, so the 1k typed before Cancel is dropped.
    openDetail();
    QCOMPARE(m_dialog->vleVideo->valueOf(QStringLiteral("Bit Rate")), QStringLiteral("1500k"));
}

void TestProfileEditing::saveAs_data()
{
    QTest::addColumn<QString>("target"); // a profile name
    QTest::newRow("new name") << "Copy";
    QTest::newRow("its own file") << "Example";
    QTest::newRow("another existing profile") << "Other";
}

void TestProfileEditing::saveAs()
{
    QFETCH(QString, target);
    start();
    openDetail();
    EditorDriver::ChooseValue(m_dialog->vleVideo, QStringLiteral("Video Codec"),
                              QStringLiteral("Codec B"));
    m_saveTarget = profilePath(target);
    QTest::mouseClick(m_dialog->btnSaveAs, Qt::LeftButton);

    // Exactly one save dialog is asked for, with this filter and the suffix apf.
    QCOMPARE(m_saveDialogs, QStringList{"Profiles (*.apf)|apf"});
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    const QList<QByteArray> source = [] {
        QByteArray text = ExampleProfile;
        return text.split('\n');
    }();
    // The target gets Example's text with only the new codec index. With "Other" this replaces
    // that profile's contents completely.
    QCOMPARE(changedLines(source, fileLines(profilePath(target))), QStringList{"16: Index=1"});
    if (target != QLatin1String("Example"))
        QCOMPARE(contents(profilePath(QStringLiteral("Example"))), ExampleProfile);
    // Neither the main window is loaded again nor the dialog closed, and no
    // selector learns of a new name.
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Codec")), QStringLiteral("Codec A"));
    // Still 4 entries even after saving to the new name "Copy".
    QCOMPARE(m_main->cmbProfile->count(), 4);
    QCOMPARE(m_dialog->cmbProfile->count(), 4);
}

void TestProfileEditing::saveAsRefused_data()
{
    QTest::addColumn<QString>("target"); // "": the save dialog is cancelled
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("message");
    QTest::newRow("cancelled") << "" << false << false;
    QTest::newRow("folder missing") << "no such folder/Copy.apf" << false << true;
    QTest::newRow("disk full") << "Profiles/Other.apf" << true << true;
}

void TestProfileEditing::saveAsRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, diskFull);
    QFETCH(bool, message);
    start();
    openDetail();
    EditorDriver::ChooseValue(m_dialog->vleVideo, QStringLiteral("Video Codec"),
                              QStringLiteral("Codec B"));
    // With an empty target, m_saveTarget keeps the empty value that init set, and the save dialog
    // reports a cancel.
    if (!target.isEmpty())
        m_saveTarget = m_dir->filePath(target);
    {
        // The limit lives only inside this block, so the checks below read and list files without
        // it.
        std::optional<FileSizeLimit> limit;
        if (diskFull) {
            limit.emplace(SmallFileBytes);
            if (!limit->Active())
                QSKIP("no file size limit on this system");
        }
        // A folder that does not exist and a file held to 16 bytes must both fail the save, and
        // each produces one message naming the target in native separators.
        QTest::mouseClick(m_dialog->btnSaveAs, Qt::LeftButton);
    }
    QCOMPARE(m_messages.size(), message ? 1 : 0);
    if (message)
        QVERIFY2(m_messages[0].contains(QDir::toNativeSeparators(m_saveTarget)),
                 qPrintable(m_messages[0]));
    QCOMPARE(contents(profilePath(QStringLiteral("Other"))), OtherProfile);
    QCOMPARE(contents(profilePath(QStringLiteral("Example"))), ExampleProfile);
    // QDir's count includes "." and "..", so 4 + 2 means no new or partly written profile was left
    // behind.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Profiles"))).count(), 4u + 2u);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->vleVideo->valueOf(QStringLiteral("Video Codec")), QStringLiteral("Codec B"));
}

void TestProfileEditing::saveAsWithoutProfileAsksNothing()
{
    start();
    QTest::mouseClick(m_main->tbtnSetting, Qt::LeftButton);
    // The dialog was opened by the Settings button, so no profile is picked when the tab is shown.
    m_dialog->pgcSetting->setCurrentIndex(1);
    m_saveTarget = profilePath(QStringLiteral("Copy"));
    QTest::mouseClick(m_dialog->btnSaveAs, Qt::LeftButton);
    QVERIFY(m_saveDialogs.isEmpty());
    QVERIFY(!QFileInfo::exists(m_saveTarget));
    // OK saves no profile either, not even one named ".apf".
    writeProfile(QString(), ExampleProfile);
    // A file named just ".apf" was written first; it must come through OK unchanged.
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    QCOMPARE(contents(profilePath(QString())), ExampleProfile);
    QVERIFY(m_messages.isEmpty());
}

void TestProfileEditing::readOnlyPickIsNotSaved()
{
    start();
    openDetail();
    pick(m_dialog->cmbProfile, QStringLiteral("Locked"));
    EditorDriver::ChooseValue(m_dialog->vleVideo, QStringLiteral("Quality"),
                              QStringLiteral("High"));
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Rate"), QStringLiteral("30"));
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    const QList<QByteArray> before = QByteArray(LockedProfile).split('\n');
    QCOMPARE(changedLines(before, fileLines(profilePath(QStringLiteral("Locked")))),
             (QStringList{"16: Caption=30", "17: Value=30"}));
}

void TestProfileEditing::erasedFreeValueIsSavedEmpty()
{
    start();
    openDetail();
    // A free value that is erased is written as empty Caption and Value lines. It is not dropped
    // or kept at 800k.
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Bit Rate"), QString());
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    QCOMPARE(changedLines(QByteArray(ExampleProfile).split('\n'),
                          fileLines(profilePath(QStringLiteral("Example")))),
             (QStringList{"32: Caption=", "33: Value="}));
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Bit Rate")), QString());
}

void TestProfileEditing::unwritableProfileKeepsTheDialogOpen()
{
    // Larger than a file's write buffer, so the full disk shows in the
    // write itself.
    const QByteArray text = ExampleProfile + "\n[Notes]\nText=" + QByteArray(20000, 'x') + '\n';
    // At 20000 bytes past the profile, the data goes past the write buffer, so the 16-byte limit
    // already fails while writing and not only when the file is closed.
    writeProfile(QStringLiteral("Example"), text);
    start();
    openDetail();
    EditorDriver::ChooseValue(m_dialog->vleVideo, QStringLiteral("Video Codec"),
                              QStringLiteral("Codec B"));
    {
        // The limit is lifted at the end of this block, so the second OK below can succeed.
        FileSizeLimit diskFull(SmallFileBytes);
        if (!diskFull.Active())
            QSKIP("no file size limit on this system");
        QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    }
    // The preferences could not be written either; each says so.
    const QString file = QDir::toNativeSeparators(profilePath(QStringLiteral("Example")));
    // Other messages, such as one about the preferences, may appear, but exactly one must name the
    // profile.
    QVERIFY2(m_messages.filter(file).size() == 1, qPrintable(m_messages.join(u'\n')));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->vleVideo->valueOf(QStringLiteral("Video Codec")), QStringLiteral("Codec B"));
    // A failed write leaves the old file whole, 20000-byte note included, and does not reload the
    // main window.
    QCOMPARE(contents(profilePath(QStringLiteral("Example"))), text);
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Codec")), QStringLiteral("Codec A"));

    // Once the file can be written, OK saves what the user chose.
    m_messages.clear();
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_main->vleVideo->valueOf(QStringLiteral("Video Codec")), QStringLiteral("Codec B"));
}

void TestProfileEditing::malformedProfileIsRefusedWhole()
{
    start();
    openDetail();
    EditorDriver::TypeValue(m_dialog->vleVideo, QStringLiteral("Bit Rate"),
                            QStringLiteral("1200k"));
    // Focus moves to the selector as a user's click would, so the Bit Rate editor is left before
    // the pick.
    m_dialog->cmbProfile->setFocus();
    pick(m_dialog->cmbProfile, QStringLiteral("X Bad"));
    // One message names the broken parameter in quotes. The whole profile is refused, not just
    // that row.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("\"Broken Pick\"")), qPrintable(m_messages[0]));
    // Selector and editors still agree on the profile loaded before.
    QCOMPARE(m_dialog->cmbProfile->currentText(), QStringLiteral("Example"));
    QCOMPARE(EditorDriver::Values(m_dialog->vleVideo),
             (QStringList{"Codec A", "Original Size", "1200k"}));
    QCOMPARE(EditorDriver::Values(m_dialog->vleAudio), QStringList{"No"});
    // Nothing from the bad profile was loaded: three rows, three editor values, and 1200k still
    // unsaved until OK writes it to Example.
    QCOMPARE(m_dialog->vleVideo->height(), 54);
    QTest::mouseClick(m_dialog->btnOK, Qt::LeftButton);
    QVERIFY(contents(profilePath(QStringLiteral("Example"))).contains("\r\nCaption=1200k\r\n"));
    QCOMPARE(contents(profilePath(QStringLiteral("X Bad"))), BadProfile);
}

QTEST_MAIN(TestProfileEditing)
#include "test_profile_editing.moc"
