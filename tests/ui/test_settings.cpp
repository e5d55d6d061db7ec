/*
 * Tests the settings dialog and how it works with the main window. Each test builds a fresh
 * ProgramWindows over a temporary program folder. init points the Desktop message, shell-open,
 * question and folder-picker hooks at lambdas that record what they receive and answer from
 * m_answer and m_chosenFolder, so no real box or shell call appears; cleanup restores the
 * handlers. The preferences file is written and read as raw bytes, so tests can check the exact
 * key order and CRLF line ends a save produces. Most tests show the main window, open the dialog
 * with the toolbar button, act on its controls, then check the controls, the main window's output
 * path and the file.
 */
#include "app/Preferences.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can replace it for each test; destroying the previous QTemporaryDir
    // deletes its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The temporary path plus a trailing '/', the form the windows use for the program folder and
    // the form edits are compared against.
    QString m_programDir;
    // Texts passed to the message handler; tests that expect no error check it stays empty.
    QStringList m_messages;
    // Targets passed to the shell-open handler, which always reports success.
    QStringList m_opened;
    // Each question as "caption|text", so one comparison checks both parts.
    QStringList m_questions;
    // What the question handler returns; false means the question is answered No.
    bool m_answer = false;
    QString m_chosenFolder; // empty: the picker is cancelled

    // Replaces the whole preferences file with a fixture; the bytes are written unchanged, so
    // fixtures carry their own CRLF line ends.
    void writePreferences(const QByteArray &content)
    {
        QFile file(PreferencesFile::FileName(m_programDir));
        // Truncate drops any earlier content; without a fixture the test means nothing, so qFatal
        // stops the run.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the preferences fixture");
        file.write(content);
    }
    // Returns "<missing>" when the file cannot be opened, so a test can assert that nothing has
    // been saved yet.
    QByteArray readPreferences() const
    {
        QFile file(PreferencesFile::FileName(m_programDir));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void showWindow(ProgramWindows &windows)
    {
        // The window must be exposed before tests click or grab it, since input and painting need
        // a mapped window.
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
    }
    // A click that takes the way of real input, through the window, where
    // a modal dialog can hold it back.
    static void clickThroughWindow(QWidget *widget)
    {
        // The click goes to the top-level QWindow at the widget's centre, mapped into window
        // coordinates. Delivery through the window lets an open modal dialog block it, which a
        // click sent straight to the widget would skip.
        QWidget *window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(window, widget->rect().center()));
    }
    static void openSettings(ProgramWindows &windows)
    {
        // tbtnSetting opens the dialog on its first tab; bbtnSetting opens it on the second (see
        // tabsOpenedBySettingsAndDetail).
        QTest::mouseClick(windows.MainForm.tbtnSetting, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&windows.SettingForm));
    }

private Q_SLOTS:
    // Every test starts from an empty folder, so there is no preferences file until a test writes
    // one or a save happens.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_programDir = m_dir->path() + u'/';
        m_messages.clear();
        m_opened.clear();
        m_questions.clear();
        m_answer = false;
        m_chosenFolder.clear();
        // Records only the message text; the parent and caption are ignored.
        Desktop::SetMessageHandler(
            [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
        Desktop::SetShellOpenHandler([this](QWidget *, const QString &target) {
            m_opened << target;
            return true;
        });
        Desktop::SetQuestionHandler([this](QWidget *, const QString &caption, const QString &text) {
            m_questions << caption + u'|' + text;
            return m_answer;
        });
        // An empty m_chosenFolder acts as a cancelled picker: false is returned and *folder is
        // left as it is.
        Desktop::SetFolderHandler([this](QWidget *, const QString &, QString *folder) {
            if (m_chosenFolder.isEmpty())
                return false;
            *folder = m_chosenFolder;
            return true;
        });
    }
    // The lambdas capture this; resetting stops them from outliving the test.
    void cleanup() { Desktop::ResetHandlers(); }

    void generalTabControls();
    void firstRun();
    void storedPreferencesReachTheControls();
    void firstCloseWritesKeysInReverseOrder();
    void cancelKeepsOptionsButNotThePath();
    void okWritesOptionsAndPathWithBracket();
    void loadDefault_data();
    void loadDefault();
    void dialogBlocksTheMainWindowWithoutALoop();
    void tabsOpenedBySettingsAndDetail();
    void browseButtons_data();
    void browseButtons();
    void openButton_data();
    void openButton();
    void storeErrorsAreShown();
    void returnConfirmsTheDialog_data();
    void returnConfirmsTheDialog();
    void returnInTheDefaultsQuestionAnswersNo();
};

// Checks texts, size and the order of the controls without showing the window.
void TestSettings::generalTabControls()
{
    ProgramWindows windows({}, m_programDir);
    TSettingForm &dialog = windows.SettingForm;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(dialog.size(), QSize(391, 498));
    QCOMPARE(dialog.pgcSetting->count(), 2);
    QCOMPARE(dialog.pgcSetting->tabText(0), QStringLiteral("     General     "));
    QCOMPARE(dialog.pgcSetting->tabText(1), QStringLiteral("     Profiles     "));
    QCOMPARE(dialog.btnDefault->text(), QStringLiteral("&Load Default"));
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(dialog.btnCancel->text(), QStringLiteral("&Cancel"));
    QVERIFY(dialog.btnDefault->x() < dialog.btnOK->x() &&
            dialog.btnOK->x() < dialog.btnCancel->x());
    QCOMPARE(dialog.cmbSyn->count(), 3);
    QCOMPARE(dialog.cmbSyn->itemText(0), QStringLiteral("Auto"));
    QCOMPARE(dialog.cmbSyn->itemText(1), QStringLiteral("Force Mode"));
    QCOMPARE(dialog.cmbSyn->itemText(2), QStringLiteral("Progressive Mode"));
    QVERIFY(!dialog.cmbSyn->isEditable());
    QCOMPARE(dialog.chkOpenDir->text(),
             QStringLiteral("Open the output directory when the task is completed. "));
    QCOMPARE(dialog.chkExit->text(),
             QStringLiteral("Exit the program when the task is completed."));
    QCOMPARE(dialog.chkTurnoff->text(),
             QStringLiteral("Turn off the computer when the task is completed."));
    QCOMPARE(dialog.gpbOverWrite->title(), QStringLiteral("Output File Overwrite"));
    QCOMPARE(dialog.rdbOverWrite->text(), QStringLiteral("Overwrite"));
    QCOMPARE(dialog.rdbRename->text(),
             QStringLiteral("Not overwrite (Rename to <Filename> + Index"));
    // Top to bottom, as the tab lists them.
    const QList<QWidget *> order{dialog.edtOutputDir, dialog.cmbSyn,     dialog.chkOpenDir,
                                 dialog.chkExit,      dialog.chkTurnoff, dialog.gpbOverWrite};
    // Each control must sit lower than the one before; the object name of the later control is the
    // failure message.
    for (qsizetype i = 1; i < order.size(); ++i)
        QVERIFY2(order[i - 1]->y() < order[i]->y(), qPrintable(order[i]->objectName()));
    // The browse button must begin to the right of the edit's last pixel column, x + width - 1.
    QVERIFY(dialog.sbtnBrowse->x() > dialog.edtOutputDir->x() + dialog.edtOutputDir->width() - 1);
    QVERIFY(dialog.rdbOverWrite->y() < dialog.rdbRename->y());
}

// Without a preferences file the defaults apply: Auto, open folder checked, Overwrite, output path
// set to the program folder, and the first of two profiles selected. Nothing is reported.
void TestSettings::firstRun()
{
    ProgramWindows windows({}, m_programDir);
    windows.MainForm.cmbProfile->addItems({QStringLiteral("A"), QStringLiteral("B")});
    showWindow(windows);
    const TSettingForm &dialog = windows.SettingForm;
    QCOMPARE(dialog.cmbSyn->currentText(), QStringLiteral("Auto"));
    QVERIFY(dialog.chkOpenDir->isChecked());
    QVERIFY(!dialog.chkExit->isChecked());
    QVERIFY(!dialog.chkTurnoff->isChecked());
    QVERIFY(dialog.rdbOverWrite->isChecked());
    QVERIFY(!dialog.rdbRename->isChecked());
    QCOMPARE(windows.MainForm.edtOutputdir->text(), m_programDir);
    QCOMPARE(windows.MainForm.cmbProfile->currentIndex(), 0);
    QVERIFY(m_messages.isEmpty());
}

void TestSettings::storedPreferencesReachTheControls()
{
    // Syn Mode=2 gives combo index 2; each 0/1 flag becomes a check state; Overwrite=0 selects
    // Rename; the bracketed path comes through as written; Profile=1 selects "B".
    writePreferences("[Main]\r\nProfile=1\r\nOutput Path=/videos/[new]/\r\nSyn Mode=2\r\n"
                     "Auto Open Dir=0\r\nAuto Exit=1\r\nAuto Turn Off=1\r\nOverwrite=0\r\n");
    ProgramWindows windows({}, m_programDir);
    windows.MainForm.cmbProfile->addItems({QStringLiteral("A"), QStringLiteral("B")});
    showWindow(windows);
    const TSettingForm &dialog = windows.SettingForm;
    QCOMPARE(dialog.cmbSyn->currentIndex(), 2);
    QVERIFY(!dialog.chkOpenDir->isChecked());
    QVERIFY(dialog.chkExit->isChecked());
    QVERIFY(dialog.chkTurnoff->isChecked());
    QVERIFY(!dialog.rdbOverWrite->isChecked());
    QVERIFY(dialog.rdbRename->isChecked());
    QCOMPARE(windows.MainForm.edtOutputdir->text(), QStringLiteral("/videos/[new]/"));
    QCOMPARE(windows.MainForm.cmbProfile->currentIndex(), 1);
}

// The block destroys the windows before the file is read. The expected bytes show the save order:
// Overwrite first, Profile last, and Profile=-1 because the combo has no items.
void TestSettings::firstCloseWritesKeysInReverseOrder()
{
    {
        ProgramWindows windows({}, m_programDir);
        showWindow(windows);
        windows.MainForm.close();
    }
    // No profile installed: nothing selected.
    QCOMPARE(readPreferences(), QByteArray("[Main]\r\n"
                                           "Overwrite=1\r\n"
                                           "Auto Turn Off=0\r\n"
                                           "Auto Exit=0\r\n"
                                           "Auto Open Dir=1\r\n"
                                           "Syn Mode=0\r\n"
                                           "Output Path=" +
                                           m_programDir.toUtf8() +
                                           "\r\n"
                                           "Profile=-1\r\n"));
}

// Cancel keeps the toggled options but restores the path. Later, closing the main window saves the
// kept options with the program-folder path.
void TestSettings::cancelKeepsOptionsButNotThePath()
{
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    openSettings(windows);
    QTest::mouseClick(dialog.chkExit, Qt::LeftButton);
    QTest::mouseClick(dialog.rdbRename, Qt::LeftButton);
    dialog.edtOutputDir->setText(QStringLiteral("/typed/"));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.chkExit->isChecked());
    // The main window already uses the Rename choice made before Cancel.
    QVERIFY(!windows.MainForm.GeneralOptionsInForce().overwrite);
    QCOMPARE(windows.MainForm.edtOutputdir->text(), m_programDir);
    // Neither the start nor Cancel wrote anything.
    QCOMPARE(readPreferences(), QByteArray("<missing>"));

    // When the dialog opens again, its path edit shows the main window's path again, not the
    // "/typed/" text from before.
    openSettings(windows);
    QCOMPARE(dialog.edtOutputDir->text(), m_programDir);
    // Escape closes the dialog the same way Cancel does.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    windows.MainForm.close();
    const QByteArray saved = readPreferences();
    QVERIFY(saved.contains("\r\nAuto Exit=1\r\n"));
    QVERIFY(saved.contains("\r\nOverwrite=0\r\n"));
    QVERIFY(saved.contains("\r\nOutput Path=" + m_programDir.toUtf8() + "\r\n"));
}

// The fixture has a Main section with Version and Profile, and a Default section. After OK, the
// general keys come first in Main in the usual reverse order, followed by the kept Version and
// Profile lines. OK leaves Profile and Default unchanged.
void TestSettings::okWritesOptionsAndPathWithBracket()
{
    writePreferences("[Main]\r\nVersion=3.0\r\nProfile=0\r\n[Default]\r\nSyn Mode=1\r\n");
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    openSettings(windows);
    const QString path = QStringLiteral("/v/[2024]/");
    dialog.edtOutputDir->setText(path);
    // The open-folder box starts checked, so this click gives "Auto Open Dir=0"; combo index 1
    // gives "Syn Mode=1".
    QTest::mouseClick(dialog.chkOpenDir, Qt::LeftButton);
    dialog.cmbSyn->setCurrentIndex(1);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(windows.MainForm.edtOutputdir->text(), path);
    QCOMPARE(readPreferences(),
             QByteArray("[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\n"
                        "Auto Open Dir=0\r\nSyn Mode=1\r\nOutput Path=/v/[2024]/\r\n"
                        "Version=3.0\r\nProfile=0\r\n[Default]\r\nSyn Mode=1\r\n"));
    // A restart finds everything again.
    PreferencesFile file(m_programDir);
    MainPreferences values;
    QVERIFY(file.ReadMain(&values));
    QCOMPARE(values.outputPath, path);
    QCOMPARE(values.options, dialog.Options());
}

// "<program>" in outputPath stands for the program folder, because rows are built before the
// folder exists.
void TestSettings::loadDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("outputPath"); // "<program>": the program folder
    QTest::addColumn<bool>("openDir");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("synMode");
    const QByteArray stored("[Main]\r\nSyn Mode=2\r\nAuto Open Dir=1\r\nOverwrite=0\r\n");
    // Answering No leaves the typed path and the stored options (Syn 2, open folder on, Rename).
    QTest::newRow("answered No") << stored << false << "/typed/" << true << false << 2;
    // With no Default section, Yes gives the program folder, open folder off, Overwrite and Syn
    // index 0.
    QTest::newRow("no Default section") << stored << true << "<program>" << false << true << 0;
    // With a Default section, Yes takes its path and values.
    QTest::newRow("installed Default section")
        << QByteArray(stored + "[Default]\r\nOutput Path=/factory/\r\nSyn Mode=1\r\n"
                               "Auto Open Dir=1\r\nOverwrite=0\r\n")
        << true << "/factory/" << true << false << 1;
}

// In each row the question is asked exactly once with the same caption and text. The dialog stays
// open and the file is not changed.
void TestSettings::loadDefault()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, answer);
    QFETCH(QString, outputPath);
    QFETCH(bool, openDir);
    QFETCH(bool, overwrite);
    QFETCH(int, synMode);
    writePreferences(file);
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    openSettings(windows);
    dialog.edtOutputDir->setText(QStringLiteral("/typed/"));
    // Taken after the fixture is written and the dialog opened, so a later match shows that
    // loading defaults wrote nothing.
    const QByteArray before = readPreferences();
    m_answer = answer;
    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);
    QCOMPARE(m_questions,
             QStringList({"Load Default|Are you sure to load the default preferences?"}));
    QCOMPARE(dialog.edtOutputDir->text(),
             outputPath == QLatin1String("<program>") ? m_programDir : outputPath);
    QCOMPARE(dialog.chkOpenDir->isChecked(), openDir);
    QCOMPARE(dialog.rdbOverWrite->isChecked(), overwrite);
    QCOMPARE(dialog.rdbRename->isChecked(), !overwrite);
    QCOMPARE(dialog.cmbSyn->currentIndex(), synMode);
    // Nothing reaches "Main" before OK.
    QCOMPARE(readPreferences(), before);
    QVERIFY(dialog.isVisible());
}

// openSettings returns while the dialog is still shown, so the dialog is not run in a nested loop.
// Even so, it is the active modal widget and blocks input to the main window.
void TestSettings::dialogBlocksTheMainWindowWithoutALoop()
{
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    // show() returned: no modal loop runs inside the click.
    openSettings(windows);
    QVERIFY(windows.SettingForm.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &windows.SettingForm);
    QVERIFY(windows.SettingForm.isEnabled());
    // Sent through the main window while the dialog is modal, this click is held back, so nothing
    // is opened.
    clickThroughWindow(windows.MainForm.bbtnOpen);
    QVERIFY(m_opened.isEmpty());
    clickThroughWindow(windows.SettingForm.btnCancel);
    QVERIFY(!windows.SettingForm.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Once the dialog is closed, the same click opens the output path, which is still the program
    // folder.
    clickThroughWindow(windows.MainForm.bbtnOpen);
    QCOMPARE(m_opened, QStringList{m_programDir});
}

void TestSettings::tabsOpenedBySettingsAndDetail()
{
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    // The main window's bbtnSetting opens the dialog on the Profiles tab, index 1.
    QTest::mouseClick(windows.MainForm.bbtnSetting, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pgcSetting->currentIndex(), 1);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    // The toolbar button switches back to index 0, even though the dialog was last left on index
    // 1.
    openSettings(windows);
    QCOMPARE(dialog.pgcSetting->currentIndex(), 0);
}

// An empty "chosen" makes the picker handler cancel, so "/before/" stays.
void TestSettings::browseButtons_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("chosen"); // empty: cancelled
    QTest::addColumn<QString>("expected");
    // A '/' is added to the picked folder only when it does not already end in one.
    QTest::newRow("main window, confirmed") << false << "/picked"
                                            << "/picked/";
    QTest::newRow("main window, already ending in a separator") << false << "/picked/"
                                                                << "/picked/";
    QTest::newRow("main window, cancelled") << false << ""
                                            << "/before/";
    // Spaces and brackets in the picked folder are kept; only the separator is added.
    QTest::newRow("dialog, confirmed") << true << "/picked [1]"
                                       << "/picked [1]/";
    QTest::newRow("dialog, cancelled") << true << ""
                                       << "/before/";
}

// Tests the main window's pair by default and the dialog's pair when inDialog is set;
// m_chosenFolder is set before the click so the handler returns it.
void TestSettings::browseButtons()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    m_chosenFolder = chosen;
    QLineEdit *edit = windows.MainForm.edtOutputdir;
    QAbstractButton *button = windows.MainForm.bbtnBrowser;
    if (inDialog) {
        openSettings(windows);
        edit = windows.SettingForm.edtOutputDir;
        button = windows.SettingForm.sbtnBrowse;
    }
    edit->setText(QStringLiteral("/before/"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), expected);
}

// "<program>" is replaced with the program folder; the last row adds the preferences file name
// after the folder.
void TestSettings::openButton_data()
{
    QTest::addColumn<QString>("path"); // "<program>": the program folder
    QTest::addColumn<bool>("opened");
    QTest::newRow("existing folder") << "<program>" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("missing folder") << "/no/such/folder/" << false;
    QTest::newRow("a file") << "<program>Preferences.ini" << false;
}

// Only an existing folder is passed to shell-open, as typed. The other rows open nothing, and none
// of them shows a message.
void TestSettings::openButton()
{
    QFETCH(QString, path);
    QFETCH(bool, opened);
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    path.replace(QLatin1String("<program>"), m_programDir);
    windows.MainForm.edtOutputdir->setText(path);
    QTest::mouseClick(windows.MainForm.bbtnOpen, Qt::LeftButton);
    QCOMPARE(m_opened, opened ? QStringList{path} : QStringList());
    QVERIFY(m_messages.isEmpty());
}

// A directory made at the preferences file's path makes the OK save fail with one message that
// names the path. Closing the main window saves again and adds a second message. The directory is
// still there afterwards.
void TestSettings::storeErrorsAreShown()
{
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    openSettings(windows);
    // A folder takes the file's place: it can be neither read nor replaced.
    QVERIFY(QDir().mkpath(PreferencesFile::FileName(m_programDir)));
    QTest::mouseClick(windows.SettingForm.btnOK, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(PreferencesFile::FileName(m_programDir)),
             qPrintable(m_messages[0]));
    windows.MainForm.close();
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(QFileInfo(PreferencesFile::FileName(m_programDir)).isDir());
}

namespace {

// Preferences whose every general value differs from its default.
const QByteArray NonDefaultPreferences("[Main]\r\nSyn Mode=2\r\nAuto Open Dir=0\r\nAuto Exit=1\r\n"
                                       "Overwrite=0\r\n[Default]\r\nOutput Path=/factory/\r\n"
                                       "Syn Mode=0\r\nAuto Open Dir=1\r\nAuto Exit=0\r\n"
                                       "Overwrite=1\r\n");

} // namespace

// Each row names the objectName of the control given focus before Return is pressed.
void TestSettings::returnConfirmsTheDialog_data()
{
    QTest::addColumn<QString>("control"); // the one holding the focus
    QTest::newRow("path edit") << "edtOutputDir";
    QTest::newRow("check box") << "chkExit";
    QTest::newRow("radio button") << "rdbRename";
}

// Return from each focused control acts as OK: no question is asked, the dialog closes, and the
// typed path reaches the main window and the file. The stored non-default options stay.
void TestSettings::returnConfirmsTheDialog()
{
    QFETCH(QString, control);
    writePreferences(NonDefaultPreferences);
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    openSettings(windows);
    dialog.edtOutputDir->setText(QStringLiteral("/typed/"));
    // Should Return ever reach "&Load Default", its question is answered Yes.
    m_answer = true;
    QWidget *focused = dialog.findChild<QWidget *>(control);
    QVERIFY(focused);
    focused->setFocus();

    QTest::keyClick(focused, Qt::Key_Return);

    QVERIFY(m_questions.isEmpty());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(windows.MainForm.edtOutputdir->text(), QStringLiteral("/typed/"));
    const GeneralOptions options = dialog.Options();
    QCOMPARE(options.synMode, 2);
    QVERIFY(options.autoExit && !options.autoOpenDir && !options.overwrite);
    const QByteArray saved = readPreferences();
    // "\nSyn Mode=2\r\n" matches whether the key directly follows "[Main]\r\n" or another key
    // line. The Default section's Syn Mode=0 does not match.
    QVERIFY2(saved.contains("\r\nOutput Path=/typed/\r\n") && saved.contains("\nSyn Mode=2\r\n"),
             saved.constData());
}

// The real box is shown, and Return answers No: the dialog stays open with the typed path and the
// stored non-default values.
void TestSettings::returnInTheDefaultsQuestionAnswersNo()
{
    writePreferences(NonDefaultPreferences);
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    TSettingForm &dialog = windows.SettingForm;
    openSettings(windows);
    dialog.edtOutputDir->setText(QStringLiteral("/typed/"));
    // The real question box, answered with Return once it is up.
    Desktop::SetQuestionHandler({});
    QString asked;
    // The click on btnDefault does not return until the box is closed. The timer fires inside the
    // box's own event loop and is the only way to reach it.
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks before the box is up find no QMessageBox as active modal widget and keep polling.
        if (!box)
            return;
        answer.stop();
        asked = box->text();
        // Return goes to the focused button, or to the box itself when no child has focus.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    answer.start();

    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);

    // Stops the timer if the box never appeared, so it cannot fire in a later test.
    answer.stop();
    QCOMPARE(asked, QStringLiteral("Are you sure to load the default preferences?"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.edtOutputDir->text(), QStringLiteral("/typed/"));
    QCOMPARE(dialog.cmbSyn->currentIndex(), 2);
    QVERIFY(dialog.chkExit->isChecked() && dialog.rdbRename->isChecked());
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
