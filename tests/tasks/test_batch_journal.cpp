/*
 * Tests of the batch journal, the file that records a conversion batch so that it can be resumed.
 * Each test builds a journal through the public calls in their required order: Begin writes the
 * batch's settings, rows and command line as the first line, and RecordConverted appends one line
 * per converted output. The test then damages the file or changes inputs and outputs on disk, and
 * checks what Read and StillConverted make of the result. Other tests cover the run lock from
 * HoldRun, which batch endings keep the file, the hidden run file names, and refusing to write
 * through a symbolic link. Every file lives in the one temporary folder held by m_dir.
 */
#include "TestFiles.h"
#include "tasks/BatchJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Builds settings for a batch of one task whose input name holds spaces and double quotes, so a
// round trip through the journal's JSON shows that they are escaped and restored. Callers vary
// only the output folder.
BatchJournal::Contents someBatch(const QString &outputDir)
{
    BatchJournal::Contents contents;
    contents.outputDir = outputDir;
    contents.outputExt = QStringLiteral(".mp4");
    contents.overwrite = true;
    contents.argumentText = QStringLiteral(" -vcodec mpeg4 -b 800k");
    contents.profile = QStringLiteral("MP4 - MPEG-4 Video");
    // Eleven texts, as a task row holds them. When read back they must compare equal as a whole
    // list, in this order.
    contents.rows << TaskRecord::RowTexts{
        "/v/a \"1\".avi", "00:00:10.0", " 320x240",   "OK",         "a \"1\"",   ".mp4",
        "00:00:00.0",     "00:00:10.0", "00:00:10.0", "00:00:00.0", "00:00:10.0"};
    contents.commandLine = QStringList{"--profile", "MP4", "/v/a \"1\".avi"};
    contents.workingDir = QStringLiteral("/home/user");
    return contents;
}

// Returns the file's bytes, or an empty array when the file cannot be opened, so a missing file
// and an empty file read alike.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds raw bytes after the journal's own writes, as a crash during an append would leave them. It
// returns true only when every byte was written.
bool append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

} // namespace

class TestBatchJournal : public QObject
{
    Q_OBJECT

private:
    // Every journal, input and output the tests make lives under this folder, and the folder is
    // removed with the test object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An output of the given size, as a converted task leaves it.
    QString output(const QString &name, int size)
    {
        // Returns an empty path when the write fails, so any later comparison with the recorded
        // output path fails instead of hiding the error.
        const QString file = path(name);
        return TestFiles::Write(file, QByteArray(size, 'v')) ? file : QString();
    }

private Q_SLOTS:
    void readsBackWhatItWrote();
    void onlyWholeLinesCount_data();
    void onlyWholeLinesCount();
    void notAJournal_data();
    void notAJournal();
    void passesOverOnlyWhatIsStillAsLeft_data();
    void passesOverOnlyWhatIsStillAsLeft();
    void theLastRecordOfAnInputCounts();
    void readsOnlyTheUsersOwnJournal_data();
    void readsOnlyTheUsersOwnJournal();
    void oneRunOfAJournalAtATime();
    void endsOfTheBatch_data();
    void endsOfTheBatch();
    void runNames();
    void neverWritesThroughALink();
};

// Everything given to Begin, plus a conversion recorded afterwards, must come back unchanged from
// Read. The recorded output's size is measured from the file on disk, not passed in.
void TestBatchJournal::readsBackWhatItWrote()
{
    const BatchJournal journal(path(QStringLiteral("read back")));
    // An older journal at the path is replaced whole.
    QVERIFY(TestFiles::Write(journal.Path(), "{\"old\":1}\n{\"converted\":{}}\n"));
    BatchJournal::Contents contents = someBatch(path(QStringLiteral("out/")));
    // A conversion carried over from an earlier run. Its size of 7 is given here rather than
    // measured, and it must come back first.
    contents.converted << BatchJournal::Converted{"/v/z.avi", "/out/z.mp4", 7};
    QVERIFY(journal.Begin(contents).ok());
    // 300 bytes on disk. RecordConverted receives only the two paths, so the 300 read back at the
    // end can only come from measuring this file.
    const QString first = output(QStringLiteral("a.mp4"), 300);
    QVERIFY(journal.RecordConverted(QStringLiteral("/v/a \"1\".avi"), first).ok());
    ConversionBatch::TaskEnd failed{1, TaskStatus::Failed, "/v/b.avi", "/out/b.mp4", "no", {}};
    ConversionBatch::TaskEnd passed{2, TaskStatus::Complete, "/v/z.avi", "/out/z.mp4", {}, {}};
    // Marked earlier: this end repeats the conversion of /v/z.avi that the first line already
    // holds.
    passed.earlier = true;
    // Neither a failure nor a task the first line holds adds a line.
    QVERIFY(journal.TaskEnded(failed).ok());
    QVERIFY(journal.TaskEnded(passed).ok());
    // Two line ends: one from Begin and one from RecordConverted. The failed end and the earlier
    // end add none.
    QCOMPARE(bytesOf(journal.Path()).count('\n'), 2);

    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());
    QVERIFY2(read.ok(), qPrintable(read.error()));
    const BatchJournal::Contents &back = read.value();
    QCOMPARE(back.outputDir, contents.outputDir);
    QCOMPARE(back.outputExt, contents.outputExt);
    QCOMPARE(back.overwrite, contents.overwrite);
    QCOMPARE(back.argumentText, contents.argumentText);
    QCOMPARE(back.profile, contents.profile);
    QCOMPARE(back.rows, contents.rows);
    QCOMPARE(back.commandLine, contents.commandLine);
    QCOMPARE(back.workingDir, contents.workingDir);
    // Two entries, in order: the one given to Begin and then the one recorded.
    QCOMPARE(back.converted.size(), 2);
    QCOMPARE(back.converted[0].outputSize, 7);
    QCOMPARE(back.converted[1].inputFile, QStringLiteral("/v/a \"1\".avi"));
    QCOMPARE(back.converted[1].outputPath, first);
    QCOMPARE(back.converted[1].outputSize, 300);
}

// Each tail is appended to a journal that already records one conversion. The converted column
// gives how many conversions Read must then report.
void TestBatchJournal::onlyWholeLinesCount_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("converted");
    // A crash in the middle of an append: the change did not happen.
    QTest::newRow("a line cut short") << QByteArray("{\"converted\":{\"input\":\"/v/b") << 1;
    // Well formed, but with no line end, so it still counts as cut short and the count stays at
    // one.
    QTest::newRow("a whole line without its end") << QByteArray("{\"converted\":{}}") << 1;
    QTest::newRow("a second whole line")
        << QByteArray("{\"converted\":{\"input\":\"/v/b\"}}\n") << 2;
    // A broken line followed by a good one. Reading stops at the break, so the good line after it
    // is not counted either.
    QTest::newRow("a damaged line stops the reading")
        << QByteArray("{\"conv\n{\"converted\":{\"input\":\"/v/c\"}}\n") << 1;
}

// Read succeeds for every tail; only the number of conversions differs between rows.
void TestBatchJournal::onlyWholeLinesCount()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, converted);
    const BatchJournal journal(path(QStringLiteral("cut")));
    QVERIFY(journal.Begin(someBatch(path(QStringLiteral("out/")))).ok());
    QVERIFY(
        journal.RecordConverted(QStringLiteral("/v/a.avi"), path(QStringLiteral("a.mp4"))).ok());
    QVERIFY(append(journal.Path(), tail));
    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(read.value().converted.size(), converted);
}

// Files that Read must refuse: an empty file, a cut first line, JSON with another journal name or
// with version 2, and text that is not JSON at all.
void TestBatchJournal::notAJournal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("its first line cut short") << QByteArray("{\"journal\":\"korvel batch jour");
    QTest::newRow("another program's JSON") << QByteArray("{\"journal\":\"mine\",\"version\":1}\n");
    QTest::newRow("a later version")
        << QByteArray("{\"journal\":\"korvel batch journal\",\"version\":2}\n");
    QTest::newRow("not JSON") << QByteArray("[Main]\nProfile=1\n");
}

void TestBatchJournal::notAJournal()
{
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("strange"));
    QVERIFY(TestFiles::Write(file, bytes));
    const Result<BatchJournal::Contents> read = BatchJournal::Read(file);
    QVERIFY(!read.ok());
    // Each refusal must name the file it read. A path with no file behind it is refused as well.
    QVERIFY2(read.error().contains(file), qPrintable(read.error()));
    QVERIFY(!BatchJournal::Read(path(QStringLiteral("missing"))).ok());
}

// A task is passed over only while its input and its output are still the
// files the batch left, the output where the batch could have written it:
// anything else is converted again.
void TestBatchJournal::passesOverOnlyWhatIsStillAsLeft_data()
{
    QTest::addColumn<QString>("output"); // in the folder the batch wrote to, unless it says
    QTest::addColumn<QString>("change"); // made after the task was recorded
    QTest::addColumn<bool>("passedOver");

    // Unchanged since it was recorded and inside the batch's output folder, so this is the only
    // row that is passed over.
    QTest::newRow("as left") << "out/a.mp4"
                             << "" << true;
    QTest::newRow("output removed") << "out/a.mp4"
                                    << "remove output" << false;
    QTest::newRow("output of another size") << "out/a.mp4"
                                            << "rewrite output" << false;
    QTest::newRow("output changed in place") << "out/a.mp4"
                                             << "touch output" << false;
    QTest::newRow("input replaced") << "out/a.mp4"
                                    << "rewrite input" << false;
    QTest::newRow("input changed in place") << "out/a.mp4"
                                            << "touch input" << false;
    QTest::newRow("input removed") << "out/a.mp4"
                                   << "remove input" << false;
    QTest::newRow("an empty output") << "out/a.mp4"
                                     << "empty output" << false;
    // The output file exists and is unchanged, but it lies outside the folder the batch wrote to.
    QTest::newRow("an output outside the folder") << "elsewhere/a.mp4"
                                                  << "" << false;
    // Only outputs ending in the batch's extension, .mp4, count.
    QTest::newRow("an output of another type") << "out/a.mkv"
                                               << "" << false;
    // A name made of the extension alone is not an output the batch would have written.
    QTest::newRow("only the extension") << "out/.mp4"
                                        << "" << false;
}

void TestBatchJournal::passesOverOnlyWhatIsStillAsLeft()
{
    QFETCH(QString, output);
    QFETCH(QString, change);
    QFETCH(bool, passedOver);
    // The row's data tag names a subfolder, so each row has its own input, output and journal and
    // no row sees another row's files.
    const QString base = path(QString::fromLatin1(QTest::currentDataTag()) + u'/');
    QVERIFY(QDir().mkpath(base + QStringLiteral("out")) &&
            QDir().mkpath(base + QStringLiteral("elsewhere")));
    const QString input = base + QStringLiteral("in.avi");
    const QString outputPath = base + output;
    QVERIFY(TestFiles::Write(input, QByteArray(300, 'i')));
    // The input is 300 bytes. The output is 100 bytes, or 0 bytes in the row that tests an empty
    // output.
    QVERIFY(TestFiles::Write(outputPath,
                             QByteArray(change == QLatin1String("empty output") ? 0 : 100, 'v')));
    const BatchJournal journal(base + QStringLiteral("journal"));
    QVERIFY(journal.Begin(someBatch(base + QStringLiteral("out/"))).ok());
    QVERIFY(journal.RecordConverted(input, outputPath).ok());

    // A change whose name ends in "input" acts on the input; every other change acts on the
    // output. The first word picks the action. For example, "touch input" sets the input's
    // modification time back 60 seconds.
    const QString changed = change.endsWith(QLatin1String("input")) ? input : outputPath;
    if (change.startsWith(QLatin1String("remove")))
        QVERIFY(QFile::remove(changed));
    if (change.startsWith(QLatin1String("rewrite")))
        QVERIFY(TestFiles::Write(changed, QByteArray(99, 'x')));
    if (change.startsWith(QLatin1String("touch"))) {
        QFile file(changed);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moving the time back by one minute leaves the content and size as they were, so only the
        // modification time can reveal this change.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());
    QVERIFY2(read.ok(), qPrintable(read.error()));

    // Read succeeds in every row. StillConverted alone decides, returning the single recorded task
    // or nothing.
    QCOMPARE(BatchJournal::StillConverted(read.value()).size(), passedOver ? 1 : 0);
}

// One input is recorded twice with two different outputs, and both outputs are still on disk. Only
// the later record may survive, so the input maps to second.mp4.
void TestBatchJournal::theLastRecordOfAnInputCounts()
{
    const QString base = path(QStringLiteral("twice/"));
    QVERIFY(QDir().mkpath(base + QStringLiteral("out")));
    const QString input = base + QStringLiteral("in.avi");
    const QString first = base + QStringLiteral("out/first.mp4");
    const QString second = base + QStringLiteral("out/second.mp4");
    QVERIFY(TestFiles::Write(input, "input") && TestFiles::Write(first, "first") &&
            TestFiles::Write(second, "second"));
    const BatchJournal journal(base + QStringLiteral("journal"));
    QVERIFY(journal.Begin(someBatch(base + QStringLiteral("out/"))).ok());
    QVERIFY(journal.RecordConverted(input, first).ok());
    QVERIFY(journal.RecordConverted(input, second).ok());
    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());
    QVERIFY2(read.ok(), qPrintable(read.error()));

    const QList<BatchJournal::Converted> still = BatchJournal::StillConverted(read.value());
    QCOMPARE(still.size(), 1);
    QCOMPARE(BatchJournal::OutputsByInput(still).value(input), second);
}

// In a folder others may write in, a journal another user left would have
// their files (or any file of the right size) taken for this user's.
void TestBatchJournal::readsOnlyTheUsersOwnJournal_data()
{
    QTest::addColumn<bool>("anotherUsers");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("one others may write") << false << "may be written by other users";
    QTest::newRow("another user's") << true << "belongs to another user";
}

void TestBatchJournal::readsOnlyTheUsersOwnJournal()
{
    QFETCH(bool, anotherUsers);
    QFETCH(QString, refusal);
    const BatchJournal journal(path(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(journal.Begin(someBatch(path(QStringLiteral("out/")))).ok());
    // Begin must create the journal readable and writable by its owner only. The test runs as the
    // owner, so the user flags match the owner flags.
    QVERIFY(QFile::permissions(journal.Path()) ==
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
             QFileDevice::WriteUser));
    if (anotherUsers) {
        // Only root may change a file's owner, so without root this row is skipped.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user here");
        // Hands the journal to uid and gid 65534, which differ from root's uid 0.
        QVERIFY(::chown(QFile::encodeName(journal.Path()).constData(), 65534, 65534) == 0);
    } else {
        // Adds write permission for others and keeps the owner's permissions as they were.
        QVERIFY(QFile::setPermissions(journal.Path(), QFile::permissions(journal.Path()) |
                                                          QFileDevice::WriteOther));
    }

    const Result<BatchJournal::Contents> read = BatchJournal::Read(journal.Path());

    QVERIFY(!read.ok());
    // The refusal text shows which of the two checks failed.
    QVERIFY2(read.error().contains(refusal), qPrintable(read.error()));
}

// HoldRun takes a lock for a journal's run. A second call while the first lock lives must fail.
// Its message must name the holding process and the lock file, which takes the journal's base name
// with .lock.
void TestBatchJournal::oneRunOfAJournalAtATime()
{
    const QString journal = path(QStringLiteral("held.journal"));
    Result<std::unique_ptr<QLockFile>> first = BatchJournal::HoldRun(journal);
    QVERIFY2(first.ok(), qPrintable(first.error()));

    // A second run, here or in another process, while the first goes on.
    const Result<std::unique_ptr<QLockFile>> second = BatchJournal::HoldRun(journal);
    QVERIFY(!second.ok());
    // The holder is this same process, so the message must show its own pid.
    QVERIFY2(
        second.error().contains(QStringLiteral("another run of this batch is going on (process "
                                               "%1 on ")
                                    .arg(QCoreApplication::applicationPid())),
        qPrintable(second.error()));
    QVERIFY2(second.error().contains(path(QStringLiteral("held.lock"))),
             qPrintable(second.error()));

    // Once the first has ended the batch may run again.
    std::unique_ptr<QLockFile> ended = std::move(first).value();
    // Destroying the lock ends the first run and releases the lock file.
    ended.reset();
    QVERIFY(BatchJournal::HoldRun(journal).ok());
}

// For each way a batch can end, the expected results: whether BatchEnded leaves the journal on
// disk, and whether the window keeps the journal.
void TestBatchJournal::endsOfTheBatch_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("kept");
    // The window's next start offers, unasked, to resume what it finds.
    QTest::addColumn<bool>("keptByTheWindow");
    using Outcome = ConversionBatch::Outcome;
    // A completed batch, or one the user stopped, has nothing to resume, so its journal is
    // removed.
    QTest::newRow("completed") << int(Outcome::Completed) << false << false << false;
    QTest::newRow("stopped by the user") << int(Outcome::Cancelled) << false << false << false;
    // A closed window, a signal, the session ending: to be resumed.
    QTest::newRow("stopped as the program closes")
        << int(Outcome::Cancelled) << true << true << true;
    // korvel-batch --resume passes over what the run converted before.
    QTest::newRow("the encoder could not start")
        << int(Outcome::StartFailed) << false << true << false;
}

void TestBatchJournal::endsOfTheBatch()
{
    QFETCH(int, outcome);
    QFETCH(bool, quiet);
    QFETCH(bool, kept);
    QFETCH(bool, keptByTheWindow);
    const BatchJournal journal(path(QStringLiteral("ends")));
    QVERIFY(journal.Begin(someBatch(path(QStringLiteral("out/")))).ok());
    ConversionBatch::BatchEnd end;
    end.outcome = ConversionBatch::Outcome(outcome);
    end.quiet = quiet;
    // BatchEnded keeps or deletes the file according to the outcome and the quiet flag.
    QVERIFY(journal.BatchEnded(end).ok());
    QCOMPARE(QFile::exists(journal.Path()), kept);
    // EndsWindowJournal answers whether the window's journal ends, so it is negated before
    // comparing with keptByTheWindow.
    QCOMPARE(!BatchJournal::EndsWindowJournal(end), keptByTheWindow);
}

// RunFileName turns a run's words into a hidden file name with no slash. The same words must give
// the same name, and any change to the words must give a different name.
void TestBatchJournal::runNames()
{
    const QStringList run{"/out/", ".mp4", " -b 800k", "/v/a.avi"};
    const QString name = BatchJournal::RunFileName(run);
    QVERIFY2(name.startsWith(u'.') && !name.contains(u'/'), qPrintable(name));
    QCOMPARE(BatchJournal::RunFileName(run), name);
    for (int changed = 0; changed < run.size(); ++changed) {
        QStringList other = run;
        // Appending x to one word at a time shows that every word counts toward the name.
        other[changed] += u'x';
        QVERIFY(BatchJournal::RunFileName(other) != name);
    }
    // The words are kept apart: moving a letter between two is another run.
    QVERIFY(BatchJournal::RunFileName({"/out/.", "mp4", " -b 800k", "/v/a.avi"}) != name);
}

// A link planted at the journal's name leaves the file it points to alone.
void TestBatchJournal::neverWritesThroughALink()
{
    // The file the link points to. Its bytes must survive everything the journal does.
    const QString victim = path(QStringLiteral("someone's file"));
    QVERIFY(TestFiles::Write(victim, "keep me"));
    const BatchJournal journal(path(QStringLiteral("linked")));
    // Puts a symbolic link at exactly the path Begin would write.
    QVERIFY(QFile::link(victim, journal.Path()));
    const Result<void> begun = journal.Begin(someBatch(path(QStringLiteral("out/"))));
    QVERIFY(!begun.ok());
    QVERIFY2(begun.error().contains(QStringLiteral("link")), qPrintable(begun.error()));
    // Recording a conversion afterwards also fails, and neither call may change the linked file's
    // content.
    QVERIFY(!journal.RecordConverted(QStringLiteral("/v/a.avi"), victim).ok());
    QCOMPARE(bytesOf(victim), QByteArray("keep me"));
}

// Runs every private slot as a test under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBatchJournal)
#include "test_batch_journal.moc"
