#include "TemporaryOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// One run's folder work, over and over, in a process of its own: the
// folder it made must stay in place, and writable, until it discards it.
// The exit status counts the runs that lost their folder.
int makeFoldersRepeatedly(const QString &folder, int runs)
{
    int lost = 0;
    const std::string output =
        QDir(folder).filePath(QStringLiteral("out%1.mkv").arg(getpid())).toStdString();
    for (int run = 0; run < runs; ++run) {
        TemporaryOutput temporary;
        if (!temporary.Open(output, true) || !temporary.MakeFolder()) {
            ++lost;
            continue;
        }
        struct stat named;
        const int written =
            openat(temporary.FolderHandle(), "out.mkv", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (written < 0 || fstatat(temporary.ParentHandle(), temporary.FolderName().c_str(), &named,
                                   AT_SYMLINK_NOFOLLOW) != 0)
            ++lost;
        if (written >= 0)
            close(written);
    }
    return std::min(lost, 100);
}

} // namespace

// The encoder program's temporary folders: named outputs, stale folders,
// and runs side by side in one output folder.
class TestTemporaryOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberedName_data();
    void numberedName();
    void staleFolders_data();
    void staleFolders();
    void runsSideBySideKeepTheirFolders();
};

void TestTemporaryOutput::numberedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("numbered");

    QTest::newRow("first is the name itself") << "clip.mp4" << 1 << "clip.mp4";
    QTest::newRow("second") << "clip.mp4" << 2 << "clip_2.mp4";
    QTest::newRow("numbered again") << "clip_3.mp4" << 2 << "clip_3_2.mp4";
    QTest::newRow("the last dot counts") << "a.b.c.mkv" << 12 << "a.b.c_12.mkv";
    QTest::newRow("no dot") << "clip" << 3 << "clip_3";
    QTest::newRow("a dot at the start") << ".hidden" << 2 << "_2.hidden";
}

void TestTemporaryOutput::numberedName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QTEST(Q(TemporaryOutput::NumberedName(name.toStdString(), number)), "numbered");
}

void TestTemporaryOutput::staleFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");

    QTest::newRow("lock free: its run is gone") << "unlocked" << true;
    QTest::newRow("no lock file: its run died making it") << "no lock" << true;
    QTest::newRow("locked: its run is alive") << "locked" << false;
    QTest::newRow("a link named like one") << "link" << false;
    QTest::newRow("a file named like one") << "file" << false;
}

void TestTemporaryOutput::staleFolders()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(elsewhere));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/kept.mkv"), "kept"));
    const QString name = QStringLiteral(".wmaspi-Stale1");
    const QString folder = QDir(output).filePath(name);
    int held = -1;
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(folder, "a file"));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/half.mkv"), "half-written"));
        if (kind != QLatin1String("no lock")) {
            const QString lock = folder + u'/' + name + QStringLiteral(".lock");
            held = open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(held >= 0);
            // A lock of this process's own open file: another open of the
            // file, as the clean-up makes, cannot take it.
            if (kind == QLatin1String("locked"))
                QCOMPARE(flock(held, LOCK_EX | LOCK_NB), 0);
            else
                close(std::exchange(held, -1));
        }
    }
    const int parent = open(QFile::encodeName(output).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(parent >= 0);

    TemporaryOutput::RemoveStaleFolders(parent);

    close(parent);
    if (held >= 0)
        close(held);
    QCOMPARE(entries(output), removed ? QStringList() : QStringList{name});
    QCOMPARE(entries(elsewhere), QStringList{"kept.mkv"});
}

void TestTemporaryOutput::runsSideBySideKeepTheirFolders()
{
    // Each run first removes the stale folders it finds, while the others
    // make theirs: none may take another's folder, however their steps
    // interleave.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<pid_t> runs;
    for (int run = 0; run < 4; ++run) {
        const pid_t child = fork();
        if (child == 0)
            _exit(makeFoldersRepeatedly(dir.path(), 500));
        QVERIFY(child > 0);
        runs << child;
    }
    // Every run is waited for before anything is compared.
    QList<int> lost;
    for (const pid_t child : runs) {
        int status = 0;
        const bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status);
        lost << (ended ? WEXITSTATUS(status) : -1);
    }
    QCOMPARE(lost, QList<int>(runs.size(), 0));
    QCOMPARE(entries(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestTemporaryOutput)
#include "test_temporary_output.moc"
