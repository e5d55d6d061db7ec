/*
 * Checks TaskSources against a temporary folder that initTestCase fills once. ListInputFiles lists
 * the supported videos lying directly in a folder, matching extensions regardless of case and
 * sorting names without regard to case. Classify sorts a single path into a folder, a supported
 * file or a skipped path. The supported extensions come from InputTypes.
 */
#include "TestFiles.h"
#include "app/InputTypes.h"
#include "tasks/TaskSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(TaskSources::PathKind)

class TestTaskSources : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object, so every test slot sees the same files.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase();
    void folderListing();
    void missingFolderListsNothing();
    void classify_data();
    void classify();
};

void TestTaskSources::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QStringList files = {"b.avi",       "A.MP4",     "c.Avi",         "d.mpeg",
                               "e.vob",       "movie.txt", "movie.avi.bak", "noext",
                               ".hidden.avi", "B.wmv",     "a.asf"};
    for (const QString &name : files)
        QVERIFY(TestFiles::Touch(m_dir.filePath(name)));
    // A folder with a video's name, and a video inside a sub-folder.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub.avi")));
    QVERIFY(TestFiles::Touch(m_dir.filePath(QStringLiteral("sub/inner.avi"))));
#ifdef Q_OS_UNIX
    // A named pipe is no file to convert, and opening it would hang a probe.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.avi"))).constData(), 0600),
        0);
#endif
}

void TestTaskSources::folderListing()
{
    const QString mask = InputTypes::InputMask(InputTypes::InputExts());
    // The list leaves out the hidden file, the folder named sub.avi, the file inside sub, the .bak
    // and .txt files, the name without an extension and, on Unix, the pipe.
    const QStringList expected = {"a.asf", "A.MP4", "b.avi", "B.wmv", "c.Avi", "d.mpeg", "e.vob"};
    QCOMPARE(TaskSources::ListInputFiles(m_dir.path(), mask), expected);
    // The folder may be given with its separator.
    QCOMPARE(TaskSources::ListInputFiles(m_dir.path() + u'/', mask), expected);
}

void TestTaskSources::missingFolderListsNothing()
{
    const QString mask = InputTypes::InputMask(InputTypes::InputExts());
    // A folder that does not exist gives an empty list.
    QVERIFY(TaskSources::ListInputFiles(m_dir.filePath(QStringLiteral("gone")), mask).isEmpty());
    QVERIFY(TaskSources::ListInputFiles(m_dir.filePath(QStringLiteral("sub.avi")), mask).isEmpty());
}

void TestTaskSources::classify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TaskSources::PathKind>("kind");

    using TaskSources::PathKind;
    QTest::newRow("folder") << "sub" << PathKind::Folder;
    QTest::newRow("folder named like a video") << "sub.avi" << PathKind::Folder;
    QTest::newRow("supported file") << "b.avi" << PathKind::SupportedFile;
    QTest::newRow("upper-case extension") << "A.MP4" << PathKind::SupportedFile;
    QTest::newRow("text file") << "movie.txt" << PathKind::Skipped;
    QTest::newRow("video name with another extension") << "movie.avi.bak" << PathKind::Skipped;
    QTest::newRow("no extension") << "noext" << PathKind::Skipped;
    // A path that names nothing on disk is skipped even though its extension is supported.
    QTest::newRow("names nothing") << "gone.avi" << PathKind::Skipped;
}

void TestTaskSources::classify()
{
    QFETCH(QString, name);
    QFETCH(TaskSources::PathKind, kind);
    QCOMPARE(TaskSources::Classify(m_dir.filePath(name), InputTypes::InputExts()), kind);
}

QTEST_GUILESS_MAIN(TestTaskSources)
#include "test_task_sources.moc"
