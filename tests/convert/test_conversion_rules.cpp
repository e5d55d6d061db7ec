/*
 * Data-driven Qt tests of ConversionRules: OutputPath, which picks the output file name in a
 * scratch folder, SavedOutputPath, which reads back the name the encoder reports, ProgressTime,
 * which parses the time= field of a progress report, and Percent. Before each row, init empties
 * the folder, and touch fills it with the row's files and symbolic links. The rows then check
 * which names count as taken, including the input, links that are dangling or point at the input,
 * and files written earlier in the same batch.
 */
#include "convert/ConversionRules.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

class TestConversionRules : public QObject
{
    Q_OBJECT

private:
    // Holds the folder for every row; m_out is a subfolder of it, so entries such as
    // "../victim.txt" land beside the output folder rather than inside it.
    QTemporaryDir m_dir;
    // Always ends in a separator, so entry names are appended to it directly.
    QString m_out;

    // "name" makes a file, "name -> target" a symbolic link to target.
    void touch(const QString &entry)
    {
        // Exactly two parts marks a link; the target is used as written, so a relative target
        // resolves from the link's own folder.
        const QStringList link = entry.split(QStringLiteral(" -> "));
        if (link.size() == 2) {
            if (!QFile::link(link[1], m_out + link[0]))
                qFatal("cannot create a fixture link");
            return;
        }
        // A plain entry becomes a small regular file; "../" entries create files outside the
        // output folder.
        QFile file(m_out + entry);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create a fixture file");
        file.write("old");
    }

private Q_SLOTS:
    // QtTest runs this before every row, so each row starts from an empty output folder whatever
    // the previous row left there.
    void init()
    {
        m_out = m_dir.path() + QStringLiteral("/out/");
        // Removing first clears the links and numbered files of the previous row, which would
        // otherwise make names look taken.
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
    }

    void outputPath_data();
    void outputPath();
    void outputsOfTheBatchAreNotReplaced_data();
    void outputsOfTheBatchAreNotReplaced();
    void savedOutputPath_data();
    void savedOutputPath();
    void progressTime_data();
    void progressTime();
    void progressTimeIgnoresTheUserLocale();
    void percent_data();
    void percent();
};

void TestConversionRules::outputPath_data()
{
    QTest::addColumn<QStringList>("existing"); // entries already in the output folder
    QTest::addColumn<QString>("input");        // "<out>" stands for the output folder
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("expected");

    // Third row, NewName clip, profile type .mp4. The numbered name takes the
    // profile's extension whatever the task recorded when it was added.
    QTest::newRow("free name") << QStringList() << "/src/clip.mov" << false << "clip.mp4";
    // With clip.mp4 taken and no overwrite, the task's number is appended to the base name:
    // clip_3.mp4.
    QTest::newRow("existing, rename: numbered with the profile's extension")
        << QStringList{"clip.mp4"} << "/src/clip.mov" << false << "clip_3.mp4";
    QTest::newRow("existing, overwrite: replaced")
        << QStringList{"clip.mp4"} << "/src/clip.mov" << true << "clip.mp4";
    // Overwrite never replaces the input itself; its name is treated as taken.
    QTest::newRow("output is the input, overwrite: numbered")
        << QStringList{"clip.mp4"} << "<out>clip.mp4" << true << "clip_3.mp4";
    // The input path is compared after normalisation, so "./clip.mp4" still names the output
    // candidate.
    QTest::newRow("output is the input under another spelling")
        << QStringList{"clip.mp4"} << "<out>./clip.mp4" << true << "clip_3.mp4";
    // Here clip.mp4 is the input, and the numbered candidate clip_3.mp4 is an ordinary existing
    // file, so overwrite lets it be replaced.
    QTest::newRow("numbered exists too, overwrite: the numbered file is replaced")
        << QStringList{"clip.mp4", "clip_3.mp4"} << "<out>clip.mp4" << true << "clip_3.mp4";
    // Once clip_3 is taken, further counters are appended to it: clip_3_2, clip_3_3, and so on,
    // until a free one is found.
    QTest::newRow("numbered exists too, rename: a free name")
        << QStringList{"clip.mp4", "clip_3.mp4"} << "/src/clip.mov" << false << "clip_3_2.mp4";
    QTest::newRow("several taken, rename: the first free one")
        << QStringList{"clip.mp4", "clip_3.mp4", "clip_3_2.mp4", "clip_3_3.mp4"} << "/src/clip.mov"
        << false << "clip_3_4.mp4";
    QTest::newRow("the numbered name is the input, rename")
        << QStringList{"clip.mp4", "clip_3.mp4"} << "<out>clip_3.mp4" << false << "clip_3_2.mp4";
    // A link is never written through: with overwrite the encoder replaces
    // the link itself; without it the link's name is taken.
    QTest::newRow("link, rename: numbered")
        << QStringList{"../victim.txt", "clip.mp4 -> ../victim.txt"} << "/src/clip.mov" << false
        << "clip_3.mp4";
    // A link whose target does not exist still occupies its name.
    QTest::newRow("dangling link, rename: numbered")
        << QStringList{"clip.mp4 -> ../nowhere/new.mp4"} << "/src/clip.mov" << false
        << "clip_3.mp4";
    QTest::newRow("dangling numbered link, rename: a free name")
        << QStringList{"clip.mp4", "clip_3.mp4 -> ../nowhere/new.mp4"} << "/src/clip.mov" << false
        << "clip_3_2.mp4";
    QTest::newRow("link, overwrite: the link's own name")
        << QStringList{"clip.mp4 -> ../nowhere/new.mp4"} << "/src/clip.mov" << true << "clip.mp4";
    // The link resolves to the input, so it counts as the input and overwrite does not apply.
    QTest::newRow("link to the input, overwrite: numbered")
        << QStringList{"../in.mp4", "clip.mp4 -> ../in.mp4"} << "<out>../in.mp4" << true
        << "clip_3.mp4";
}

void TestConversionRules::outputPath()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, input);
    QFETCH(bool, overwrite);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        touch(name);
    ConversionTask task;
    // Rows write "<out>" so that an input can lie in the per-run folder; the placeholder is
    // replaced in place.
    task.inputFile = input.replace(QLatin1String("<out>"), m_out);
    task.newName = QStringLiteral("clip");
    // The folder as typed, without its separator.
    const QString folder = m_out.chopped(1);
    // Task index 2 is what yields the "_3" suffix in every expected name.
    QCOMPARE(ConversionRules::OutputPath(task, 2, folder, QStringLiteral(".mp4"), overwrite),
             m_out + expected);
}

void TestConversionRules::outputsOfTheBatchAreNotReplaced_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("written"); // by earlier tasks of the batch
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("expected");
    QTest::newRow("overwrite: a file from before is replaced")
        << QStringList{"clip.mp4"} << QStringList() << true << "clip.mp4";
    // A name in the batch's written set is never replaced, even with overwrite on.
    QTest::newRow("overwrite: an earlier task's output is not")
        << QStringList{"clip.mp4"} << QStringList{"clip.mp4"} << true << "clip_3.mp4";
    QTest::newRow("overwrite: nor its numbered name")
        << QStringList{"clip.mp4", "clip_3.mp4"} << QStringList{"clip.mp4", "clip_3.mp4"} << true
        << "clip_3_2.mp4";
    // Without the file on disk, the written set alone makes the name count as taken.
    QTest::newRow("rename: an earlier task's output that is gone meanwhile")
        << QStringList() << QStringList{"clip.mp4"} << false << "clip_3.mp4";
}

void TestConversionRules::outputsOfTheBatchAreNotReplaced()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, written);
    QFETCH(bool, overwrite);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        touch(name);
    // The set holds full paths, in the same form as the folder passed below.
    QSet<QString> writtenPaths;
    for (const QString &name : written)
        writtenPaths.insert(m_out + name);
    ConversionTask task;
    task.inputFile = QStringLiteral("/src/clip.mov");
    task.newName = QStringLiteral("clip");
    QCOMPARE(ConversionRules::OutputPath(task, 2, m_out, QStringLiteral(".mp4"), overwrite,
                                         writtenPaths),
             m_out + expected);
}

void TestConversionRules::savedOutputPath_data()
{
    // Only this end of the output is searched for the encoder's "saved as" line.
    QTest::addColumn<QByteArray>("end"); // of the encoder's output
    QTest::addColumn<QString>("saved");
    const QString planned = QStringLiteral("/o/my clip.mp4");
    QTest::newRow("saved under its name")
        << QByteArray("size=1kB\nwmaspi: saved as \"/o/my clip.mp4\"\n") << planned;
    // The reported name is accepted when it is the planned base name plus "_" and digits, with the
    // planned extension.
    QTest::newRow("taken meanwhile: numbered")
        << QByteArray("size=1kB\nwmaspi: saved as \"/o/my clip_2.mp4\"\n") << "/o/my clip_2.mp4";
    QTest::newRow("numbered twice")
        << QByteArray("wmaspi: saved as \"/o/my clip_3_12.mp4\"\n") << "/o/my clip_3_12.mp4";
    // A quoted name that spans a line break is not accepted, and the planned path is kept.
    QTest::newRow("a name broken by a line")
        << QByteArray("x\nwmaspi: saved as \"/o/my\nclip_2.mp4\"\n") << planned;
    QTest::newRow("no such line") << QByteArray("size=1kB\n") << planned;
    // The report counts only as the last line; any later line makes it fall back to the planned
    // path.
    QTest::newRow("not the last line")
        << QByteArray("wmaspi: saved as \"/o/my clip_2.mp4\"\nmore\n") << planned;
    // A path outside the planned folder is rejected, as is a suffix that is not digits.
    QTest::newRow("another file") << QByteArray("wmaspi: saved as \"/etc/passwd\"\n") << planned;
    QTest::newRow("another name in the folder")
        << QByteArray("wmaspi: saved as \"/o/my clip_x.mp4\"\n") << planned;
    QTest::newRow("not at a line's start")
        << QByteArray("name wmaspi: saved as \"/o/my clip_2.mp4\"\n") << planned;
}

void TestConversionRules::savedOutputPath()
{
    QFETCH(QByteArray, end);
    QFETCH(QString, saved);
    QCOMPARE(ConversionRules::SavedOutputPath(end, QStringLiteral("/o/my clip.mp4")), saved);
}

void TestConversionRules::progressTime_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<double>("seconds"); // -1: no value
    // The number is read from the character after "time" up to the next blank.
    QTest::newRow("report") << QByteArray("frame=  25 fps=0.0 time=12.50 bitrate=1.2kbits/s")
                            << 12.5;
    QTest::newRow("whole seconds") << QByteArray("time=7 \r") << 7.0;
    QTest::newRow("any one character after time") << QByteArray("time:3.25 x") << 3.25;
    // Without a trailing blank, the number may still be incomplete, so no value is given.
    QTest::newRow("no blank after the number") << QByteArray("time=12.50") << -1.0;
    QTest::newRow("no report") << QByteArray("Stream #0:0: Video: h264") << -1.0;
    QTest::newRow("clock form is not a number") << QByteArray("time=00:00:01.00 ") << -1.0;
    // Only the first "time" is tried: in "timestamp=5" it is followed by "tamp=5", which is not a
    // number, and the later "time=3" is never reached.
    QTest::newRow("first time wins") << QByteArray("timestamp=5 time=3 ") << -1.0;
    QTest::newRow("not finite") << QByteArray("time=inf ") << -1.0;
    // Nothing follows "time", so no separator character and no number can be read.
    QTest::newRow("time at the very end") << QByteArray("time") << -1.0;
}

void TestConversionRules::progressTime()
{
    QFETCH(QByteArray, chunk);
    QFETCH(double, seconds);
    const std::optional<double> found = ConversionRules::ProgressTime(chunk);
    QCOMPARE(found.value_or(-1), seconds);
}

void TestConversionRules::progressTimeIgnoresTheUserLocale()
{
    // A user whose decimal separator is a comma.
    const QLocale before;
    // Both the Qt default locale and the C numeric locale are switched, covering either kind of
    // number parsing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The name is copied because setlocale may overwrite the string it returns on the next call.
    const QByteArray cLocale = std::setlocale(LC_NUMERIC, nullptr);
    // When the German locale is missing, setlocale returns null and only the Qt locale takes part.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::optional<double> point = ConversionRules::ProgressTime("time=12.50 ");
    const std::optional<double> comma = ConversionRules::ProgressTime("time=12,50 ");
    // Both locales are restored before any check, so a failing comparison, which returns early,
    // cannot leave later tests in the comma locale.
    std::setlocale(LC_NUMERIC, cLocale.constData());
    QLocale::setDefault(before);
    QCOMPARE(point.value_or(-1), 12.5);
    QVERIFY(!comma);
    if (!german)
        qInfo("de_DE.UTF-8 is not installed; only the Qt default locale was a comma locale");
}

void TestConversionRules::percent_data()
{
    QTest::addColumn<double>("part");
    QTest::addColumn<double>("whole");
    QTest::addColumn<int>("expected"); // -1: no value
    // Rounding is half to even: 12.5 rounds down to 12 and 13.5 rounds up to 14.
    QTest::newRow("half to even, down") << 12.5 << 100.0 << 12;
    QTest::newRow("half to even, up") << 13.5 << 100.0 << 14;
    // A part beyond the whole, 15 of 10, gives 150, which is capped to 100.
    QTest::newRow("capped at 100") << 15.0 << 10.0 << 100;
    QTest::newRow("zero whole") << 5.0 << 0.0 << -1;
    QTest::newRow("unknown length is negative") << 5.0 << -1.0 << -1;
    // A zero part yields 0 even when the length is unknown, unlike the row above.
    QTest::newRow("nothing of an unknown length") << 0.0 << -1.0 << 0;
}

void TestConversionRules::percent()
{
    QFETCH(double, part);
    QFETCH(double, whole);
    QFETCH(int, expected);
    QCOMPARE(ConversionRules::Percent(part, whole).value_or(-1), expected);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConversionRules)
#include "test_conversion_rules.moc"
