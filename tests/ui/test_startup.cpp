/*
 * Checks the state ProgramWindows sets up at start. This covers the paths derived from a temporary
 * program folder, the version read from the preferences file, the fixed window layout and list
 * columns, and the report of an unreadable list file. The last test inspects the assembled program
 * folder named by a macro fixed at build time. init records message texts through the Desktop
 * hook, and cleanup restores it.
 */
#include "app/TNewInifile.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    QStringList m_messages;

private Q_SLOTS:
    void init()
    {
        m_messages.clear();
        Desktop::SetMessageHandler(
            [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
    }
    void cleanup() { Desktop::ResetHandlers(); }

    void firstStartWithoutPreferences();
    void versionFromPreferences();
    void windowLayoutAtStart();
    void unreadableListFileIsReportedAndStartupGoesOn();
    void assembledProgramFolder();
};

// The program folder is reported with a trailing '/'; the encoder path and the default output path
// are built from it. With no file, the version is "3.0".
void TestStartup::firstStartWithoutPreferences()
{
    QTemporaryDir dir;
    ProgramWindows windows({}, dir.path());
    const TMainForm &main = windows.MainForm;
    const QString programDir = dir.path() + u'/';
    QCOMPARE(main.ProgramDir(), programDir);
    QCOMPARE(main.EncoderPath(), programDir + QStringLiteral("wmaspi.dll"));
    QCOMPARE(main.edtOutputdir->text(), programDir);
    QCOMPARE(main.VersionText(), QStringLiteral("3.0"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Korvel WMV Video Converter V3.0"));
    QCOMPARE(main.labProgramName->text(), QStringLiteral("WMV Video Converter"));
    // Every extension, including the last, is followed by ';'.
    QCOMPARE(main.InputMask(), QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;"
                                              "*.mkv;*.webm;*.m4v;*.3gp;*.flv;*.ogv;*.ts;*.mts;"
                                              "*.m2ts;*.dv;"));
    // Reading the version wrote nothing: the file appears only when the
    // preferences are saved.
    QVERIFY(!QFile::exists(programDir + QStringLiteral("Preferences.ini")));
    QVERIFY(m_messages.isEmpty());

    // The dialogs belong to the main window, which is the application's window.
    QCOMPARE(windows.AboutForm.parentWidget(), &windows.MainForm);
    QCOMPARE(windows.SettingForm.parentWidget(), &windows.MainForm);
    QCOMPARE(windows.SizeForm.parentWidget(), &windows.MainForm);
    QVERIFY(!windows.AboutForm.isVisible());
}

// The section and key match despite differing case, LF line ends are read, and a value with a
// space is kept whole.
void TestStartup::versionFromPreferences()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Preferences.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[MAIN]\nversion=3.1 beta\n");
    file.close();
    ProgramWindows windows({}, dir.path());
    QCOMPARE(windows.MainForm.windowTitle(),
             QStringLiteral("Korvel WMV Video Converter V3.1 beta"));
}

void TestStartup::windowLayoutAtStart()
{
    QTemporaryDir dir;
    ProgramWindows windows({}, dir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Equal minimum and maximum sizes fix the window at 812 x 547.
    QCOMPARE(main.size(), QSize(812, 547));
    QCOMPARE(main.minimumSize(), main.maximumSize());
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));

    QVERIFY(main.panBottomCenter->isVisible());
    QVERIFY(!main.panBottomLeft->isVisible());
    // Both bottom panels share one geometry; only the centre one is visible at start.
    QCOMPARE(main.panBottomCenter->geometry(), QRect(0, 0, 637, 90));
    QCOMPARE(main.panBottomLeft->geometry(), QRect(0, 0, 637, 90));

    const QTreeWidget *list = main.ltvTask;
    QCOMPARE(list->columnCount(), 4);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Input File"));
    const int widths[] = {230, 90, 80, 100};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list->columnWidth(column), widths[column]);
    QCOMPARE(list->topLevelItemCount(), 0);
    // The welcome panel covers the list until a file is added.
    QVERIFY(main.panbg->isVisible());
    QCOMPARE(main.panbg->geometry(), QRect(18, 12, 519, 357));
    QVERIFY(main.acceptDrops());
    main.close();
}

// A missing list file passed at start is reported while startup goes on. QTRY_COMPARE keeps
// polling because the message comes only after show, once events run.
void TestStartup::unreadableListFileIsReportedAndStartupGoesOn()
{
    QTemporaryDir dir;
    const QString listFile = dir.filePath(QStringLiteral("missing.TMP"));
    ProgramWindows windows({listFile}, dir.path());
    windows.MainForm.show();
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(listFile));
    QVERIFY(windows.MainForm.acceptDrops());
    QVERIFY(!windows.MainForm.panBottomLeft->isVisibleTo(&windows.MainForm));
    windows.MainForm.close();
}

void TestStartup::assembledProgramFolder()
{
    // The macro names the folder assembled by the build; a '/' is added to form paths.
    const QString programDir = QStringLiteral(KORVEL_PROGRAM_DIR) + u'/';
    QVERIFY(QFileInfo(programDir + QStringLiteral("korvel-converter")).isExecutable());
    QVERIFY(QFileInfo(programDir + QStringLiteral("Profiles")).isDir());
    // Read the installed file through a copy: releasing a store writes it back.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Preferences.ini"));
    QVERIFY(QFile::copy(programDir + QStringLiteral("Preferences.ini"), copy));
    TNewInifile installed(copy);
    QCOMPARE(installed.ReadString("Main", "Version", QString()), QStringLiteral("3.0"));
    // A result of zero or more means the Default section was found.
    QVERIFY(installed.FindSectionLine(QStringLiteral("Default")) >= 0);
    // Without "Output Path" in "Default", its fallback, the program folder, applies.
    QCOMPARE(installed.ReadString("Default", "Output Path", "<none>"), QStringLiteral("<none>"));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
