/*
 * Tests how OutputOptions::Validate turns a typed output name, start and end into a task row's
 * stored values. Each row under test comes from `task`, which reads eleven row texts through
 * TaskRecord::ReadRow. times() passes a fixed name with each data row's typed times, then compares
 * the stored start, end and clip length, along with fields Validate must leave unchanged.
 * newName() passes the row's own times with each typed name and checks how the name splits into
 * name and extension.
 */
#include "tasks/OutputOptions.h"
#include "tasks/TaskRecord.h"

#include <QtTest>

// QTest::addColumn<ltvItemData> and QFETCH need ltvItemData registered as a metatype, or the
// times() columns would not compile.
Q_DECLARE_METATYPE(ltvItemData)

namespace {

// A task as its row reads, with the given length (also the source's end)
// and its present start and end.
ltvItemData task(const QString &length, const QString &start, const QString &end)
{
    // The length text fills two places, the row's length and the source's end, so every row built
    // here spans a source from zero to that length.
    const TaskRecord::RowTexts row = {QStringLiteral("/v/clip.avi"),
                                      length,
                                      QStringLiteral(" 320x240"),
                                      QStringLiteral("OK"),
                                      QStringLiteral("clip"),
                                      QStringLiteral(".wmv"),
                                      QStringLiteral("00:00:00.0"),
                                      length,
                                      QStringLiteral("<clip>"),
                                      start,
                                      end};
    ltvItemData data;
    // WholeRow makes ReadRow fill every field from the texts, which gives times() a complete row
    // to compare the untouched fields against.
    TaskRecord::ReadRow(row, TaskRecord::WholeRow, data);
    return data;
}

} // namespace

class TestOutputOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls times_data first and then runs times once for each row it adds.
    void times_data();
    void times();
    void newName_data();
    void newName();
};

void TestOutputOptions::times_data()
{
    // Columns: the row before validation, the typed start and end, then the expected stored start,
    // end and clip length.
    QTest::addColumn<ltvItemData>("before");
    QTest::addColumn<QString>("startTyped");
    QTest::addColumn<QString>("endTyped");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("clip");

    // A 100-second source, cut from 0 to 100.
    const ltvItemData whole = task("00:01:40", "00:00:00.0", "00:01:40");
    // A start of 30 s against an end of 100 s is kept, and the clip length becomes 100 − 30 = 70
    // s, written "00:01:10".
    QTest::newRow("new start") << whole << "00:00:30"
                               << "00:01:40"
                               << "00:00:30"
                               << "00:01:40"
                               << "00:01:10";
    // A start is kept only below the end; a rejected start reads "00:00:00", not the row's own
    // "00:00:00.0".
    QTest::newRow("start at the end") << whole << "00:01:40"
                                      << "00:01:40"
                                      << "00:00:00"
                                      << "00:01:40"
                                      << "00:01:40";
    QTest::newRow("start after the end") << whole << "00:01:50"
                                         << "00:01:40"
                                         << "00:00:00"
                                         << "00:01:40"
                                         << "00:01:40";
    QTest::newRow("negative start") << whole << "00:00:-5"
                                    << "00:01:40"
                                    << "00:00:00"
                                    << "00:01:40"
                                    << "00:01:40";
    // An end of minus one second is judged as any negative end: the start
    // typed with it is checked against it and goes back too.
    QTest::newRow("end of minus one second") << whole << "00:00:30"
                                             << "00:00:-01"
                                             << "00:00:00"
                                             << "00:01:40"
                                             << "00:01:40";
    QTest::newRow("start that is no time") << whole << "abc"
                                           << "00:01:40"
                                           << "00:00:00"
                                           << "00:01:40"
                                           << "00:01:40";
    QTest::newRow("end at zero") << whole << "00:00:00"
                                 << "00:00:00"
                                 << "00:00:00"
                                 << "00:01:40"
                                 << "00:01:40";
    QTest::newRow("end beyond the source is kept") << whole << "00:00:00"
                                                   << "00:03:00"
                                                   << "00:00:00"
                                                   << "00:03:00"
                                                   << "00:03:00";
    // A start equal to the source's length is rejected even though the typed end lies past it,
    // while the end of 120 s is kept as in the row above.
    QTest::newRow("start at the source's length against a later end") << whole << "00:01:40"
                                                                      << "00:02:00"
                                                                      << "00:00:00"
                                                                      << "00:02:00"
                                                                      << "00:02:00";
    // The start is judged first and goes back to zero; the end of 30 s is then judged against that
    // zero and is kept, so the clip is 30 s.
    QTest::newRow("both typed, start after end") << whole << "00:00:40"
                                                 << "00:00:30"
                                                 << "00:00:00"
                                                 << "00:00:30"
                                                 << "00:00:30";
    // The start keeps one decimal: 12.25 is stored as 12.2, and the clip is 100 − 12.2 = 87.8 s,
    // written "00:01:27.8".
    QTest::newRow("tenths") << whole << "00:00:12.25"
                            << "00:01:40"
                            << "00:00:12.2"
                            << "00:01:40"
                            << "00:01:27.8";

    // Less than half a second would reach the encoder as "-t 0": an empty file.
    // The start goes back; the end is then judged against the start kept.
    QTest::newRow("a part too short for a whole second") << whole << "00:00:01"
                                                         << "00:00:01.4"
                                                         << "00:00:00"
                                                         << "00:00:01.4"
                                                         << "00:00:01.4";
    // Here the start stays at 10 s, and an end only 0.5 s later is rejected, so the stored end of
    // 100 s stays and the clip is 90 s.
    QTest::newRow("an end too near the start")
        << task("00:01:40", "00:00:10", "00:01:40") << "00:00:10"
        << "00:00:10.5"
        << "00:00:10"
        << "00:01:40"
        << "00:01:30";
    // A start 0.5 s before the end is rejected just as an end 0.5 s after the start is.
    QTest::newRow("a start too near the end") << whole << "00:01:39.5"
                                              << "00:01:40"
                                              << "00:00:00"
                                              << "00:01:40"
                                              << "00:01:40";
    // A 0.6 s part is accepted, so the limit lies between 0.5 and 0.6 s.
    QTest::newRow("a part that rounds to one second") << whole << "00:00:01"
                                                      << "00:00:01.6"
                                                      << "00:00:01"
                                                      << "00:00:01.6"
                                                      << "00:00:00.6";
    // Start 0 and end 0.4 span all of a 0.4 s source, and this row expects both kept even though
    // they are less than half a second apart.
    QTest::newRow("a short source whole")
        << task("00:00:00.4", "00:00:00.0", "00:00:00.3") << "00:00:00"
        << "00:00:00.4"
        << "00:00:00"
        << "00:00:00.4"
        << "00:00:00.4";

    // Every validation reads all three values: a start rejected against
    // the stored end is accepted once the end moves past it.
    const ltvItemData short20 = task("00:01:40", "00:00:00.0", "00:00:20");
    QTest::newRow("start past the stored end") << short20 << "00:00:30"
                                               << "00:00:20"
                                               << "00:00:00"
                                               << "00:00:20"
                                               << "00:00:20";
    // With the end moved to 50 s, the same typed start of 30 s passes, and the clip is 50 − 30 =
    // 20 s.
    QTest::newRow("then the end moves past it") << short20 << "00:00:30"
                                                << "00:00:50"
                                                << "00:00:30"
                                                << "00:00:50"
                                                << "00:00:20";
    // A rejected end keeps the row's stored end of 60 s rather than going to zero; the kept start
    // of 30 s gives a clip of 30 s.
    QTest::newRow("end before the stored start")
        << task("00:01:40", "00:00:30", "00:01:00") << "00:00:30"
        << "00:00:20"
        << "00:00:30"
        << "00:01:00"
        << "00:00:30";

    // A length the probe could not read: no start passes, the end can move.
    const ltvItemData unknown = task("N/A", "00:00:00.0", "N/A");
    // An "N/A" end is stored as "00:00:-01", and the clip length takes that same text.
    QTest::newRow("unknown length, start") << unknown << "00:00:10"
                                           << "N/A"
                                           << "00:00:00"
                                           << "00:00:-01"
                                           << "00:00:-01";
    QTest::newRow("unknown length, end") << unknown << "00:00:10"
                                         << "00:00:50"
                                         << "00:00:00"
                                         << "00:00:50"
                                         << "00:00:50";
}

void TestOutputOptions::times()
{
    QFETCH(ltvItemData, before);
    QFETCH(QString, startTyped);
    QFETCH(QString, endTyped);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, clip);

    // The name is fixed to "clip.wmv", so only the typed times vary between rows.
    const ltvItemData after =
        OutputOptions::Validate(before, QStringLiteral("clip.wmv"), startTyped, endTyped);
    QCOMPARE(after.StartTime, start);
    QCOMPARE(after.EndTime, end);
    QCOMPARE(after.ClipLength, clip);
    // What the validation does not store stays as the row had it.
    QCOMPARE(after.InputFile, before.InputFile);
    QCOMPARE(after.Length, before.Length);
    QCOMPARE(after.Size, before.Size);
    QCOMPARE(after.Status, before.Status);
    QCOMPARE(after.SourceStart, before.SourceStart);
    QCOMPARE(after.SourceEnd, before.SourceEnd);
}

void TestOutputOptions::newName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");

    QTest::newRow("with extension") << "holiday.avi"
                                    << "holiday"
                                    << ".avi";
    QTest::newRow("without extension") << "holiday"
                                       << "holiday"
                                       << "";
    // The split falls at the last dot, so earlier dots stay in the name.
    QTest::newRow("two dots") << "holiday.2024.mp4"
                              << "holiday.2024"
                              << ".mp4";
    // An empty typed name leaves both the name and the extension empty.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestOutputOptions::newName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    const ltvItemData before = task("00:01:40", "00:00:00.0", "00:01:40");
    // The typed times match the row's own start and end, so only the name changes what Validate
    // stores.
    const ltvItemData after = OutputOptions::Validate(before, typed, QStringLiteral("00:00:00.0"),
                                                      QStringLiteral("00:01:40"));
    QCOMPARE(after.NewName, name);
    QCOMPARE(after.NewExt, ext);
}

// QTEST_GUILESS_MAIN builds main on QCoreApplication, so the test runs without a window system.
QTEST_GUILESS_MAIN(TestOutputOptions)
#include "test_output_options.moc"
