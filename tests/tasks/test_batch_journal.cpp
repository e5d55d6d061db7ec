#include "TestFiles.h"
#include "tasks/BatchJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

BatchJournal::Contents someBatch(const QString &outputDir)
{
    BatchJournal::Contents contents;
    contents.outputDir = outputDir;
    contents.outputExt = QStringLiteral(".mp4");
    contents.overwrite = true;
    contents.argumentText = QStringLiteral(" -vcodec mpeg4 -b 800k");
    contents.profile = QStringLiteral("MP4 - MPEG-4 Video");
    contents.rows << TaskRecord::RowTexts{
        "/v/a \"1\".avi", "00:00:10.0", " 320x240",   "OK",         "a \"1\"",   ".mp4",
        "00:00:00.0",     "00:00:10.0", "00:00:10.0", "00:00:00.0", "00:00:10.0"};
    contents.commandLine = QStringList{"--profile", "MP4", "/v/a \"1\".avi"};
    contents.workingDir = QStringLiteral("/home/user");
    return contents;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An output of the given size, as a converted task leaves it.
    QString output(const QString &name, int size)
    {
        const QString file = path(name);
        return TestFiles::Write(file, QByteArray(size, 'v')) ? file : QString();
    }

private Q_SLOTS:
    void readsBackWhatItWrote();
    void onlyWholeLinesCount_data();
    void onlyWholeLinesCount();
    void notAJournal_data();
    void notAJournal();
    void passesOverOnlyOutputsStillAsLeft();
    void endsOfTheBatch_data();
    void endsOfTheBatch();
    void runNames();
    void neverWritesThroughALink();
};

void TestBatchJournal::readsBackWhatItWrote()
{
    const BatchJournal journal(path(QStringLiteral("read back")));
    // An older journal at the path is replaced whole.
    QVERIFY(TestFiles::Write(journal.Path(), "{\"old\":1}\n{\"converted\":{}}\n"));
    BatchJournal::Contents contents = someBatch(path(QStringLiteral("out/")));
    contents.converted << BatchJournal::Converted{"/v/z.avi", "/out/z.mp4", 7};
    QVERIFY(journal.Begin(contents).ok());
    const QString first = output(QStringLiteral("a.mp4"), 300);
    QVERIFY(journal.RecordConverted(QStringLiteral("/v/a \"1\".avi"), first).ok());
    ConversionBatch::TaskEnd failed{1, TaskStatus::Failed, "/v/b.avi", "/out/b.mp4", "no", {}};
    ConversionBatch::TaskEnd passed{2, TaskStatus::Complete, "/v/z.avi", "/out/z.mp4", {}, {}};
    passed.earlier = true;
    // Neither a failure nor a task the first line holds adds a line.
    QVERIFY(journal.TaskEnded(failed).ok());
    QVERIFY(journal.TaskEnded(passed).ok());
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
    QCOMPARE(back.converted.size(), 2);
    QCOMPARE(back.converted[0].outputSize, 7);
    QCOMPARE(back.converted[1].inputFile, QStringLiteral("/v/a \"1\".avi"));
    QCOMPARE(back.converted[1].outputPath, first);
    QCOMPARE(back.converted[1].outputSize, 300);
}

void TestBatchJournal::onlyWholeLinesCount_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("converted");
    // A crash in the middle of an append: the change did not happen.
    QTest::newRow("a line cut short") << QByteArray("{\"converted\":{\"input\":\"/v/b") << 1;
    QTest::newRow("a whole line without its end") << QByteArray("{\"converted\":{}}") << 1;
    QTest::newRow("a second whole line")
        << QByteArray("{\"converted\":{\"input\":\"/v/b\"}}\n") << 2;
    QTest::newRow("a damaged line stops the reading")
        << QByteArray("{\"conv\n{\"converted\":{\"input\":\"/v/c\"}}\n") << 1;
}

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
    QVERIFY2(read.error().contains(file), qPrintable(read.error()));
    QVERIFY(!BatchJournal::Read(path(QStringLiteral("missing"))).ok());
}

// A task is passed over only while its output is still the file the batch
// left: one removed, or replaced by another, is converted again.
void TestBatchJournal::passesOverOnlyOutputsStillAsLeft()
{
    BatchJournal::Contents contents;
    const QString kept = output(QStringLiteral("kept.mp4"), 100);
    const QString changed = output(QStringLiteral("changed.mp4"), 100);
    const QString again = output(QStringLiteral("again.mp4"), 50);
    const QString empty = output(QStringLiteral("empty.mp4"), 0);
    contents.converted = {{"/v/kept.avi", kept, 100},
                          {"/v/changed.avi", changed, 99},
                          {"/v/removed.avi", path(QStringLiteral("removed.mp4")), 100},
                          {"/v/empty.avi", empty, 0},
                          {"/v/folder.avi", m_dir.path(), 4096},
                          // Converted twice: the last record counts.
                          {"/v/again.avi", kept, 100},
                          {"/v/again.avi", again, 50},
                          {"/v/lost.avi", kept, 100},
                          {"/v/lost.avi", path(QStringLiteral("gone.mp4")), 10}};
    const QList<BatchJournal::Converted> still = BatchJournal::StillConverted(contents);
    QStringList inputs;
    for (const BatchJournal::Converted &task : still)
        inputs << task.inputFile;
    QCOMPARE(inputs, QStringList({"/v/kept.avi", "/v/again.avi"}));
    const QHash<QString, QString> outputs = BatchJournal::OutputsByInput(still);
    QCOMPARE(outputs.value(QStringLiteral("/v/again.avi")), again);
}

void TestBatchJournal::endsOfTheBatch_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("kept");
    // The window's next start offers, unasked, to resume what it finds.
    QTest::addColumn<bool>("keptByTheWindow");
    using Outcome = ConversionBatch::Outcome;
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
    QVERIFY(journal.BatchEnded(end).ok());
    QCOMPARE(QFile::exists(journal.Path()), kept);
    QCOMPARE(!BatchJournal::EndsWindowJournal(end), keptByTheWindow);
}

void TestBatchJournal::runNames()
{
    const QStringList run{"/out/", ".mp4", " -b 800k", "/v/a.avi"};
    const QString name = BatchJournal::RunFileName(run);
    QVERIFY2(name.startsWith(u'.') && !name.contains(u'/'), qPrintable(name));
    QCOMPARE(BatchJournal::RunFileName(run), name);
    for (int changed = 0; changed < run.size(); ++changed) {
        QStringList other = run;
        other[changed] += u'x';
        QVERIFY(BatchJournal::RunFileName(other) != name);
    }
    // The words are kept apart: moving a letter between two is another run.
    QVERIFY(BatchJournal::RunFileName({"/out/.", "mp4", " -b 800k", "/v/a.avi"}) != name);
}

// A link planted at the journal's name leaves the file it points to alone.
void TestBatchJournal::neverWritesThroughALink()
{
    const QString victim = path(QStringLiteral("someone's file"));
    QVERIFY(TestFiles::Write(victim, "keep me"));
    const BatchJournal journal(path(QStringLiteral("linked")));
    QVERIFY(QFile::link(victim, journal.Path()));
    const Result<void> begun = journal.Begin(someBatch(path(QStringLiteral("out/"))));
    QVERIFY(!begun.ok());
    QVERIFY2(begun.error().contains(QStringLiteral("link")), qPrintable(begun.error()));
    QVERIFY(!journal.RecordConverted(QStringLiteral("/v/a.avi"), victim).ok());
    QCOMPARE(bytesOf(victim), QByteArray("keep me"));
}

QTEST_GUILESS_MAIN(TestBatchJournal)
#include "test_batch_journal.moc"
