/*
 * Drives the main window's task list through a fresh ProgramWindows per test, pointed at a
 * temporary program folder, and checks row order, the output editor, the file and folder dialogs,
 * drops and command-line paths. initTestCase creates the empty media files and the encoder script
 * once, before any test. Tests add rows with AddTask or a command and then wait on
 * WindowRuns::AddingEnded, or poll with QTRY, before reading rows. Dialogs are replaced by Desktop
 * handlers that capture test locals by reference, so cleanup resets them after every test so that
 * no handler outlives the locals it uses.
 */
#include "EncoderScripts.h"
#include "TestFiles.h"
#include "WindowRuns.h"
#include "app/FileNames.h"
#include "app/InputTypes.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/TaskAdding.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

// The three values of the output editor.
QStringList outputValues(const TMainForm &main)
{
    // The order is fixed as name, start, end, so the tests compare against three-element lists; an
    // empty editor reads as three empty strings.
    return {main.vleOutput->valueOf(QStringLiteral("New Filename")),
            main.vleOutput->valueOf(QStringLiteral("Start Time")),
            main.vleOutput->valueOf(QStringLiteral("End Time"))};
}

void clickRow(TaskListView *list, int index)
{
    // The click goes to the centre of the row's rectangle in viewport coordinates, so the window
    // must be shown for it to land on the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(index)).center());
}

QStringList captions(const TaskListView *list)
{
    // Column 0 of each top-level row, top to bottom; the tests expect it to hold the path exactly
    // as it was added.
    QStringList rows;
    for (int index = 0; index < list->RowCount(); ++index)
        rows.append(list->topLevelItem(index)->text(0));
    return rows;
}

} // namespace

// The main window's task list commands: toolbar buttons, keys, menu, the
// dialogs, dropped files and the command line. The probe is not the point
// here; the files are empty, and the encoder says nothing.
class TestMainFormTasks : public QObject
{
    Q_OBJECT

private:
    // Holds the encoder script written in initTestCase; every ProgramWindows in this file is given
    // this folder.
    QTemporaryDir m_programDir;
    QTemporaryDir m_videos;
    // Only builds a path inside the temporary folder; it creates nothing, so a name that
    // initTestCase did not touch stays missing.
    QString video(const QString &name) const { return m_videos.filePath(name); }

private Q_SLOTS:
    void initTestCase();
    void cleanup() { Desktop::ResetHandlers(); }

    void buttonsAndKeys();
    void outputEditorFollowsTheList();
    void addFileDialog_data();
    void addFileDialog();
    void addDirectory();
    void focusAfterAdding_data();
    void focusAfterAdding();
    void menuItems();
    void droppedFiles();
    void dropIgnoredWhileListDisabled();
    void commandLinePaths();
};

void TestMainFormTasks::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    QVERIFY(m_videos.isValid());
    // The hidden file, the subfolder file, the text file and the upper-case extension exist so the
    // folder and drop tests can show what is left out: of "folder", only a.AVI and b.mp4 are
    // added, in that order.
    for (const char *name : {"A.avi", "B.avi", "C.avi", "movie.txt", "folder/b.mp4", "folder/a.AVI",
                             "folder/.hidden.avi", "folder/sub/deep.avi"}) {
        QVERIFY(TestFiles::Touch(video(QLatin1String(name))));
    }
    // An encoder that describes nothing, but runs.
    QVERIFY(!EncoderScripts::Write(m_programDir.path(), QStringLiteral("wmaspi.dll"), "exit 0")
                 .isEmpty());
}

void TestMainFormTasks::buttonsAndKeys()
{
    // An empty list means no command-line paths; this test never shows the window, so buttons and
    // keys act on a hidden form.
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    TaskListView *list = main.ltvTask;
    // The /v paths do not exist, yet AddTask lists them as given.
    for (const char *name : {"/v/0.avi", "/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi"}) {
        main.AddTask(QLatin1String(name));
        QVERIFY(WindowRuns::AddingEnded(main));
    }

    // With rows 2 and 3 selected, Up moves the block above row 1, giving 0,2,3,1,4; Down then
    // moves the still-selected pair back, giving 0,1,2,3,4.
    list->SetRowSelected(2, true);
    list->SetRowSelected(3, true);
    main.sbtnUp->click();
    QCOMPARE(captions(list),
             (QStringList{"/v/0.avi", "/v/2.avi", "/v/3.avi", "/v/1.avi", "/v/4.avi"}));
    main.sbtnDown->click();
    QCOMPARE(captions(list),
             (QStringList{"/v/0.avi", "/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi"}));

    // The Delete button removes the two rows that are still selected, leaving 0, 1 and 4.
    main.sbtnDelete->click();
    QCOMPARE(captions(list), (QStringList{"/v/0.avi", "/v/1.avi", "/v/4.avi"}));
    list->SetRowSelected(0, true);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(captions(list), (QStringList{"/v/1.avi", "/v/4.avi"}));
    // Backspace is expected to empty the whole list, while the Delete key above removed only the
    // selected row.
    QTest::keyClick(list, Qt::Key_Backspace);
    QCOMPARE(list->RowCount(), 0);

    main.AddTask(QStringLiteral("/v/0.avi"));
    QVERIFY(WindowRuns::AddingEnded(main));
    // Clear removes every row without any selection.
    main.sbtnClear->click();
    QCOMPARE(list->RowCount(), 0);
}

void TestMainFormTasks::outputEditorFollowsTheList()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    // The extension replaces only the last suffix: beach.part1.avi is shown as beach.part1.wmv.
    main.OutputExt = QStringLiteral(".wmv");
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TaskListView *list = main.ltvTask;
    for (const char *name : {"/v/holiday.avi", "/v/beach.part1.avi", "/v/city.avi"}) {
        main.AddTask(QLatin1String(name));
        QVERIFY(WindowRuns::AddingEnded(main));
    }
    // The row's data is read before changing the times, so the other fields are written back
    // unchanged.
    ltvItemData beach;
    list->GetItemData(1, TaskRecord::WholeRow, beach);
    beach.StartTime = QStringLiteral("00:00:05");
    beach.EndTime = QStringLiteral("00:00:50");
    list->SetItemData(1, TaskRecord::WholeRow, beach);
    const QStringList empty = {QString(), QString(), QString()};

    // A click shows the clicked task's name with the current extension.
    clickRow(list, 1);
    QCOMPARE(outputValues(main), (QStringList{"beach.part1.wmv", "00:00:05", "00:00:50"}));
    // A click that leaves nothing selected empties the editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 250));
    // The point (20, 250) is taken to lie below the three rows, so the click selects nothing.
    QCOMPARE(outputValues(main), empty);

    clickRow(list, 1);
    main.sbtnDelete->click();
    QCOMPARE(captions(list), (QStringList{"/v/holiday.avi", "/v/city.avi"}));
    // Removing the shown row empties the editor instead of loading a neighbouring row.
    QCOMPARE(outputValues(main), empty);

    // Remove with nothing selected keeps every row and still empties it.
    clickRow(list, 0);
    // The editor still shows row 0, as the next check proves, but Remove is then pressed with
    // nothing selected.
    list->SetRowSelected(0, false);
    QVERIFY(!outputValues(main).first().isEmpty());
    main.sbtnDelete->click();
    QCOMPARE(list->RowCount(), 2);
    QCOMPARE(outputValues(main), empty);

    clickRow(list, 0);
    QCOMPARE(outputValues(main).first(), QStringLiteral("holiday.wmv"));
    QTest::keyClick(list, Qt::Key_Backspace);
    QCOMPARE(list->RowCount(), 0);
    QCOMPARE(outputValues(main), empty);
    main.close();
}

void TestMainFormTasks::addFileDialog_data()
{
    // before lists rows added first, chosen lists what the fake dialog returns, rows lists the
    // expected order and current gives the expected current row.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");

    // Three files chosen on an empty list end up as B, C, A with no current row; with exactly one
    // row afterwards, whether new or already there, that row becomes current. An empty choice acts
    // as a cancel, and a text file chosen in the dialog is still added.
    QTest::newRow("three chosen") << QStringList{} << QStringList{"A.avi", "B.avi", "C.avi"}
                                  << QStringList{"B.avi", "C.avi", "A.avi"} << -1;
    QTest::newRow("one chosen on an empty list")
        << QStringList{} << QStringList{"A.avi"} << QStringList{"A.avi"} << 0;
    QTest::newRow("cancelled with one row")
        << QStringList{"B.avi"} << QStringList{} << QStringList{"B.avi"} << 0;
    QTest::newRow("a text file chosen")
        << QStringList{} << QStringList{"movie.txt"} << QStringList{"movie.txt"} << 0;
}

void TestMainFormTasks::addFileDialog()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    QFETCH(int, current);

    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    main.OutputExt = QStringLiteral(".mp4");
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    for (const QString &name : before) {
        main.AddTask(video(name));
        QVERIFY(WindowRuns::AddingEnded(main));
    }

    QStringList filters;
    // Records the filters the form passes and returns full paths for the chosen names.
    Desktop::SetOpenFilesHandler([&](QWidget *, const QStringList &nameFilters) {
        filters = nameFilters;
        QStringList paths;
        for (const QString &name : chosen)
            paths.append(video(name));
        return paths;
    });
    main.tbtnAddFile->click();
    QVERIFY(WindowRuns::AddingEnded(main));

    // The dialog's filters must match the ones built from the form's own filter string.
    QCOMPARE(filters, InputTypes::NameFilters(main.OpenDialogFilter()));
    QStringList expected;
    for (const QString &name : rows)
        expected.append(video(name));
    QCOMPARE(captions(main.ltvTask), expected);
    QCOMPARE(main.ltvTask->CurrentRow(), current);
    // With one row, its options are loaded; otherwise the editor stays empty.
    const QString shownName =
        current < 0 ? QString() : StripFileExt(rows[current]) + QStringLiteral(".mp4");
    // For example, A.avi with ".mp4" gives A.mp4.
    QCOMPARE(main.vleOutput->valueOf(QStringLiteral("New Filename")), shownName);
    // Focus returns to the list and the background panel is hidden even when the dialog was
    // cancelled.
    QVERIFY(main.ltvTask->hasFocus());
    QVERIFY(!main.panbg->isVisible());
    main.close();
}

void TestMainFormTasks::addDirectory()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QStringList titles;
    QString chosen;
    // Anything but an empty starting folder owned by the main window, with a folder chosen, is
    // treated as a cancel. The first click, made while chosen is empty, therefore adds nothing.
    Desktop::SetFolderHandler([&](QWidget *owner, const QString &title, QString *folder) {
        titles.append(title);
        if (owner != &main || !folder->isEmpty() || chosen.isEmpty())
            return false;
        *folder = chosen;
        return true;
    });

    main.tbtnAddDir->click();
    QVERIFY(WindowRuns::AddingEnded(main));
    QCOMPARE(titles, QStringList{QStringLiteral("Add a directory to the Task List")});
    QCOMPARE(main.ltvTask->RowCount(), 0);

    chosen = video(QStringLiteral("folder"));
    main.tbtnAddDir->click();
    QVERIFY(WindowRuns::AddingEnded(main));
    // The upper-case extension is accepted, while the hidden file and the subfolder are skipped.
    QCOMPARE(captions(main.ltvTask), (QStringList{video("folder/a.AVI"), video("folder/b.mp4")}));
    // Adding a folder selects nothing.
    QCOMPARE(main.ltvTask->CurrentRow(), -1);
}

void TestMainFormTasks::focusAfterAdding_data()
{
    // how picks the Add Dir button or a drop; the focus columns are object names found with
    // findChild.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("focusedBefore"); // object names
    QTest::addColumn<QString>("focusedAfter");
    QTest::newRow("Add Dir: the list") << "Add Dir"
                                       << "edtOutputdir"
                                       << "ltvTask";
    QTest::newRow("a drop on the list: the list") << "drop"
                                                  << "ltvTask"
                                                  << "ltvTask";
    QTest::newRow("a drop, the output folder focused: kept") << "drop"
                                                             << "edtOutputdir"
                                                             << "edtOutputdir";
}

// The list is out of reach while its files are added; taking it away must
// not leave the focus wherever the window handed it on.
void TestMainFormTasks::focusAfterAdding()
{
    QFETCH(QString, how);
    QFETCH(QString, focusedBefore);
    QFETCH(QString, focusedAfter);
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.AddTask(video(QStringLiteral("A.avi")));
    QVERIFY(WindowRuns::AddingEnded(main));
    QWidget *before = main.findChild<QWidget *>(focusedBefore);
    QVERIFY(before);
    before->setFocus();
    // QTRY gives the focus change time to go through the event loop.
    QTRY_VERIFY(before->hasFocus());
    bool listTakenAway = false;
    connect(&main.Adding(), &TaskAdding::addingChanged, this, [&](bool adding) {
        // Set once adding starts while the list is disabled; the OR keeps it true after the list
        // is enabled again.
        listTakenAway = listTakenAway || (adding && !main.ltvTask->isEnabled());
    });

    if (how == QLatin1String("Add Dir")) {
        Desktop::SetFolderHandler([&](QWidget *, const QString &, QString *folder) {
            *folder = video(QStringLiteral("folder"));
            return true;
        });
        main.tbtnAddDir->click();
    } else {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(video(QStringLiteral("folder")))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&main, &enter);
        QDropEvent drop(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &drop);
    }
    // Three rows: A.avi plus the two media files in the folder.
    QTRY_COMPARE(main.ltvTask->RowCount(), 3);
    QVERIFY(WindowRuns::AddingEnded(main));
    QVERIFY(listTakenAway);
    QTRY_COMPARE(QApplication::focusWidget(), main.findChild<QWidget *>(focusedAfter));
    main.close();
}

void TestMainFormTasks::menuItems()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    TaskListView *list = main.ltvTask;
    int dialogs = 0;
    int pickers = 0;
    Desktop::SetOpenFilesHandler([&](QWidget *, const QStringList &) {
        ++dialogs;
        return QStringList{video("A.avi"), video("B.avi"), video("C.avi")};
    });
    Desktop::SetFolderHandler([&](QWidget *, const QString &, QString *) {
        ++pickers;
        return false;
    });

    // Triggers the list's own actions. The files come back as B, C, A, as in the dialog test.
    list->AddFiles1->trigger();
    QVERIFY(WindowRuns::AddingEnded(main));
    QCOMPARE(dialogs, 1);
    QCOMPARE(list->RowCount(), 3);
    // The picker cancels, so nothing is added and there is no adding to wait for.
    list->AddDirectorys1->trigger();
    QCOMPARE(pickers, 1);
    // Removing row 1 (C) leaves B then A.
    list->SetRowSelected(1, true);
    list->Remove1->trigger();
    QCOMPARE(captions(list), (QStringList{video("B.avi"), video("A.avi")}));
    list->Clear1->trigger();
    QCOMPARE(list->RowCount(), 0);
}

void TestMainFormTasks::droppedFiles()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QMimeData mime;
    // A text file, a local media file, a remote URL and a folder. Only C.avi and the folder's two
    // media files are expected, so a dropped text file is skipped, unlike one chosen in the
    // dialog.
    mime.setUrls({QUrl::fromLocalFile(video("movie.txt")), QUrl::fromLocalFile(video("C.avi")),
                  QUrl(QStringLiteral("https://example.org/remote.avi")),
                  QUrl::fromLocalFile(video("folder"))});
    const QPoint where(100, 100);
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    // The enter event must be accepted, or the drop that follows would not be offered.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
    QVERIFY(drop.isAccepted());

    // Polls for up to a minute while the folder is read.
    QTRY_COMPARE_WITH_TIMEOUT(
        captions(main.ltvTask),
        (QStringList{video("C.avi"), video("folder/a.AVI"), video("folder/b.mp4")}), 60000);
    QVERIFY(WindowRuns::AddingEnded(main));
    // Dropping selects nothing.
    QCOMPARE(main.ltvTask->CurrentRow(), -1);
    main.close();
}

void TestMainFormTasks::dropIgnoredWhileListDisabled()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    // The window is never shown; the list alone is disabled.
    main.ltvTask->setEnabled(false);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(video("C.avi"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QVERIFY(!enter.isAccepted());
    // A drop that got through before the list was disabled is ignored too.
    QDropEvent drop(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
    // Runs any queued work before counting, so an add started late by the drop would show up.
    QCoreApplication::processEvents();
    QCOMPARE(main.ltvTask->RowCount(), 0);
    // isVisibleTo is used because the window is hidden; the panel stays visible while the list is
    // empty.
    QVERIFY(main.panbg->isVisibleTo(&main));
}

void TestMainFormTasks::commandLinePaths()
{
    // The arguments include a duplicate of B.avi, a missing file, a text file and a folder. Only
    // one B.avi and the folder's two media files are expected.
    ProgramWindows windows(
        {video("B.avi"), video("movie.txt"), video("gone.avi"), video("folder"), video("B.avi")},
        m_programDir.path());
    TMainForm &main = windows.MainForm;
    // They are added once the window is up.
    main.show();
    QTRY_COMPARE_WITH_TIMEOUT(
        captions(main.ltvTask),
        (QStringList{video("B.avi"), video("folder/a.AVI"), video("folder/b.mp4")}), 60000);
    QVERIFY(WindowRuns::AddingEnded(main));
    // Once rows exist, the background panel is hidden.
    QVERIFY(!main.panbg->isVisibleTo(&main));
    main.close();
}

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMainFormTasks)
#include "test_main_form_tasks.moc"
