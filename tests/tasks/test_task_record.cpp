/*
 * Checks TaskRecord, which converts between a row's eleven texts (a caption plus ten sub-items)
 * and an ltvItemData record, in which six time texts also become counts of seconds. ReadRow and
 * WriteRow take a selector: WholeRow covers every text, -1 the caption, 0 to 9 one sub-item each,
 * and selectors outside that range touch nothing. ForNewTask builds the record for a newly probed
 * file, and ExtractFileName and ExtractFileExt split paths.
 */
#include "app/FileNames.h"
#include "tasks/TaskRecord.h"

#include <QtTest>

using TaskRecord::RowTexts;

namespace {

// A row whose every text differs from every other, with time texts where
// the record has numbers.
RowTexts sampleRow(const QString &tag)
{
    return {tag + QStringLiteral("-file.avi"), QStringLiteral("00:01:40.50"),
            tag + QStringLiteral(" 320x240"),  tag + QStringLiteral("-status"),
            tag + QStringLiteral("-name"),     tag + QStringLiteral("-ext"),
            QStringLiteral("00:00:00.0"),      QStringLiteral("00:01:40.5"),
            QStringLiteral("00:01:10"),        QStringLiteral("00:00:30.5"),
            QStringLiteral("00:01:41")};
}

// These are the seconds that the sample's time texts give, in the order numbers() lists them.
// Length 00:01:40.50 is 100.5, source start is 0, source end is 100.5, clip length 00:01:10 is 70,
// start is 30.5, and end 00:01:41 is 101.
const double SampleSeconds[] = {100.5, 0, 100.5, 70, 30.5, 101};

QList<double> numbers(const ltvItemData &data)
{
    // The order matches SampleSeconds and the indexes in the "numbers" column of the selector
    // table.
    return {data.LengthSec,     data.SourceStartSec, data.SourceEndSec,
            data.ClipLengthSec, data.StartSec,       data.EndSec};
}

RowTexts textsOf(const ltvItemData &data)
{
    RowTexts texts;
    // A whole-row write copies every text of the record, so the result shows every text that an
    // earlier read filled.
    TaskRecord::WriteRow(data, TaskRecord::WholeRow, texts);
    return texts;
}

} // namespace

class TestTaskRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectorsReachTheirTexts_data();
    void selectorsReachTheirTexts();
    void wholeReadComputesTheNumbers();
    void newTaskRecord_data();
    void newTaskRecord();
    void fileNameParts_data();
    void fileNameParts();
};

void TestTaskRecord::selectorsReachTheirTexts_data()
{
    QTest::addColumn<int>("selector");
    // Text indexes (0 the caption, n + 1 sub-item n) and the numbers
    // (LengthSec ... EndSec) that a read through the selector fills.
    QTest::addColumn<QList<int>>("texts");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("whole row") << -2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                               << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("caption") << -1 << QList<int>{0} << QList<int>{};
    QTest::newRow("length") << 0 << QList<int>{1} << QList<int>{0};
    QTest::newRow("size") << 1 << QList<int>{2} << QList<int>{};
    QTest::newRow("status") << 2 << QList<int>{3} << QList<int>{};
    QTest::newRow("new name") << 3 << QList<int>{4} << QList<int>{};
    QTest::newRow("new extension") << 4 << QList<int>{5} << QList<int>{};
    QTest::newRow("source start") << 5 << QList<int>{6} << QList<int>{1};
    QTest::newRow("source end") << 6 << QList<int>{7} << QList<int>{2};
    QTest::newRow("clip length") << 7 << QList<int>{8} << QList<int>{3};
    QTest::newRow("start time") << 8 << QList<int>{9} << QList<int>{4};
    QTest::newRow("end time") << 9 << QList<int>{10} << QList<int>{5};
    QTest::newRow("beyond the sub-items") << 10 << QList<int>{} << QList<int>{};
    QTest::newRow("below the caption") << -3 << QList<int>{} << QList<int>{};
}

void TestTaskRecord::selectorsReachTheirTexts()
{
    QFETCH(int, selector);
    QFETCH(QList<int>, texts);
    QFETCH(QList<int>, numbers);

    const RowTexts row = sampleRow(QStringLiteral("row"));
    ltvItemData read;
    // Every number starts at 7, so a number the read did not reach stays 7 while a number it did
    // reach takes its sample value.
    read.LengthSec = read.SourceStartSec = read.SourceEndSec = 7;
    read.ClipLengthSec = read.StartSec = read.EndSec = 7;
    TaskRecord::ReadRow(row, selector, read);
    const RowTexts readTexts = textsOf(read);
    for (int index = 0; index < TaskRecord::TextCount; ++index) {
        // Texts the read did not reach stay empty in the default record.
        const QString expected = texts.contains(index) ? row[index] : QString();
        QCOMPARE(readTexts[index], expected);
    }
    const QList<double> readNumbers = ::numbers(read);
    for (int index = 0; index < 6; ++index)
        QCOMPARE(readNumbers[index], numbers.contains(index) ? SampleSeconds[index] : 7.0);

    // A write through the same selector changes exactly the same texts.
    RowTexts written = sampleRow(QStringLiteral("row"));
    ltvItemData data;
    // The record holds the "data" sample, so after a write through the selector the reached texts
    // show "data" texts and the rest keep the "row" sample.
    TaskRecord::ReadRow(sampleRow(QStringLiteral("data")), TaskRecord::WholeRow, data);
    const RowTexts dataTexts = textsOf(data);
    TaskRecord::WriteRow(data, selector, written);
    for (int index = 0; index < TaskRecord::TextCount; ++index)
        QCOMPARE(written[index], texts.contains(index) ? dataTexts[index] : row[index]);
}

void TestTaskRecord::wholeReadComputesTheNumbers()
{
    RowTexts row = sampleRow(QStringLiteral("row"));
    // The probe found no length: the length, end and clip texts hold what it
    // printed instead.
    row[1] = row[7] = row[8] = row[10] = QStringLiteral("N/A");
    ltvItemData data;
    TaskRecord::ReadRow(row, TaskRecord::WholeRow, data);
    // The N/A texts read as -1, while source start and start keep 0 and 30.5.
    QCOMPARE(numbers(data), (QList<double>{-1, 0, -1, -1, 30.5, -1}));
    // Writing it back whole changes nothing.
    RowTexts written;
    TaskRecord::WriteRow(data, TaskRecord::WholeRow, written);
    // Although four numbers are -1, the whole write gives back the N/A texts exactly as they were
    // read.
    QCOMPARE(written, row);
}

void TestTaskRecord::newTaskRecord_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("newName");

    // The new name is the file name without its folder and without its last extension only.
    QTest::newRow("plain") << "/videos/holiday.avi"
                           << "holiday";
    QTest::newRow("last extension only") << "/videos/clip.part1.avi"
                                         << "clip.part1";
    QTest::newRow("no extension") << "/videos/clip"
                                  << "clip";
    QTest::newRow("dot in the folder only") << "/my.videos/clip"
                                            << "clip";
    QTest::newRow("blank and quote") << "/videos/a \"b\" c.mp4"
                                     << "a \"b\" c";
}

void TestTaskRecord::newTaskRecord()
{
    QFETCH(QString, fileName);
    QFETCH(QString, newName);

    const ProbeResult probe{QStringLiteral("00:01:23.45"), QStringLiteral(" 320x240"),
                            QStringLiteral("00:00:00.0"), QStringLiteral("00:01:23.45")};
    const ltvItemData data = TaskRecord::ForNewTask(fileName, probe, QStringLiteral(".wmv"));
    // The status is "OK", the extension is the one passed in, and the source start and end come
    // from the probe. The clip length and the end time both equal the probe's 00:01:23.45, and the
    // start time is 00:00:00.0.
    const RowTexts expected = {fileName,
                               QStringLiteral("00:01:23.45"),
                               QStringLiteral(" 320x240"),
                               QStringLiteral("OK"),
                               newName,
                               QStringLiteral(".wmv"),
                               QStringLiteral("00:00:00.0"),
                               QStringLiteral("00:01:23.45"),
                               QStringLiteral("00:01:23.45"),
                               QStringLiteral("00:00:00.0"),
                               QStringLiteral("00:01:23.45")};
    QCOMPARE(textsOf(data), expected);
}

void TestTaskRecord::fileNameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("stripped");

    QTest::newRow("path") << "/v/movie.avi"
                          << "movie.avi"
                          << ".avi"
                          << "/v/movie";
    QTest::newRow("upper case kept") << "MOVIE.AVI"
                                     << "MOVIE.AVI"
                                     << ".AVI"
                                     << "MOVIE";
    QTest::newRow("two dots") << "movie.avi.bak"
                              << "movie.avi.bak"
                              << ".bak"
                              << "movie.avi";
    QTest::newRow("no dot") << "/v/movie"
                            << "movie"
                            << ""
                            << "/v/movie";
    QTest::newRow("dot in the folder") << "/v.d/movie"
                                       << "movie"
                                       << ""
                                       << "/v";
    QTest::newRow("ends in a dot") << "movie."
                                   << "movie."
                                   << "."
                                   << "movie";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void TestTaskRecord::fileNameParts()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    // The file name is whatever follows the last separator. The extension runs from the name's
    // last dot, dot included, and is empty when the name has no dot, even if a folder has one.
    QCOMPARE(ExtractFileName(path), fileName);
    QCOMPARE(ExtractFileExt(path), extension);
}

QTEST_GUILESS_MAIN(TestTaskRecord)
#include "test_task_record.moc"
