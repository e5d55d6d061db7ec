/*
 * Tests ChunkPlan, which reads a keyframe listing, splits a file's span into chunks that begin at
 * keyframes, and builds the arguments that join encoded chunks back together. Each case passes
 * either listing text or a synthetic keyframe list from everyKeyframe to ChunkPlan's static
 * functions, then checks what comes back. The chunk cases read the plan back through the starts
 * helper and the seek, length and readLength fields. The join case builds chunk paths with
 * ChunkFileName and passes them, with the same kind of plan, to JoinArguments.
 */
#include "convert/ChunkPlan.h"

#include <QtTest>

namespace {

// A listing as the encoder program prints it: a keyframe every `every`
// seconds of a 25 fps file of `seconds`.
ChunkPlan::Keyframes everyKeyframe(double every, double seconds)
{
    ChunkPlan::Keyframes keyframes;
    // Frame count assumes 25 fps, so 12 seconds gives 300 frames.
    keyframes.frames = int(seconds * 25);
    // With every 25 and seconds 300 this yields keyframes at 0, 25, …, 275, twelve in all; each
    // after the first carries 0.04, one frame at 25 fps.
    for (double at = 0; at < seconds; at += every)
        keyframes.keyframes << ChunkPlan::Keyframe{at, at > 0 ? 0.04 : 0};
    return keyframes;
}

// Where each chunk's frames begin, from its reading start.
QList<double> starts(const QList<ChunkPlan::Chunk> &chunks, double first)
{
    QList<double> found{first};
    double at = first;
    for (const ChunkPlan::Chunk &chunk : chunks) {
        // The last chunk has length -1 (checked in chunksBeginAtKeyframes), so the loop stops
        // there; n chunks give n begin times.
        if (chunk.length < 0)
            break;
        at += chunk.length;
        found << at;
    }
    return found;
}

} // namespace

// Each data-driven slot pairs with its _data slot, which QtTest runs first to fill the rows that
// QFETCH reads.
class TestChunkPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheListing_data();
    void readsTheListing();
    void chunksBeginAtKeyframes_data();
    void chunksBeginAtKeyframes();
    void readingStopsBetweenTheFramesOfAJoin();
    void profilesThatCannotBeJoined_data();
    void profilesThatCannotBeJoined();
    void joinNamesEveryChunkWithItsLength();
};

void TestChunkPlan::readsTheListing_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("keyframes");
    QTest::addColumn<bool>("audio");
    // A listing reads only with both a frames line and an audio streams line; two keyframe lines
    // give 2, and a stream count of 1 gives audio true.
    QTest::newRow("listing") << QByteArray("wmaspi: frames 300\nwmaspi: keyframe 0.000000 "
                                           "0.000000\nwmaspi: keyframe 1.000000 0.040000\n"
                                           "wmaspi: audio streams 1\n")
                             << true << 2 << true;
    // Zero frames and no keyframe lines still read; a stream count of 0 gives audio false.
    QTest::newRow("no audio, no keyframe") << QByteArray("wmaspi: frames 0\nwmaspi: audio "
                                                         "streams 0\n")
                                           << true << 0 << false;
    // From here on every row expects no value: a missing frames or audio line, keyframe times out
    // of order, a nan time, a negative second value, or an error line.
    QTest::newRow("no frame count") << QByteArray("wmaspi: keyframe 0.000000 0.000000\n"
                                                  "wmaspi: audio streams 1\n")
                                    << false << 0 << false;
    QTest::newRow("no word on the audio")
        << QByteArray("wmaspi: frames 0\n") << false << 0 << false;
    QTest::newRow("out of order") << QByteArray("wmaspi: frames 9\nwmaspi: keyframe 2.000000 "
                                                "0.040000\nwmaspi: keyframe 1.000000 0.040000\n"
                                                "wmaspi: audio streams 0\n")
                                  << false << 0 << false;
    QTest::newRow("not a number")
        << QByteArray("wmaspi: frames 9\nwmaspi: keyframe nan 0.04\nwmaspi: audio streams 0\n")
        << false << 0 << false;
    QTest::newRow("negative gap")
        << QByteArray("wmaspi: frames 9\nwmaspi: keyframe 1.0 -0.04\nwmaspi: audio streams 0\n")
        << false << 0 << false;
    QTest::newRow("an error") << QByteArray("wmaspi: no such file\n") << false << 0 << false;
}

void TestChunkPlan::readsTheListing()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, read);
    QFETCH(int, keyframes);
    QFETCH(bool, audio);
    const std::optional<ChunkPlan::Keyframes> found = ChunkPlan::ReadKeyframes(output);
    // Keyframe count and audio are compared only when the listing reads; failing rows check just
    // the empty optional.
    QCOMPARE(found.has_value(), read);
    if (found) {
        QCOMPARE(int(found->keyframes.size()), keyframes);
        QCOMPARE(found->audio, audio);
    }
}

void TestChunkPlan::chunksBeginAtKeyframes_data()
{
    QTest::addColumn<double>("every");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QList<double>>("begins");
    // With 2 s keyframes, every 60 s mark is a keyframe, so 600 s splits into ten 60 s chunks.
    QTest::newRow("ten minutes in minutes")
        << 2.0 << 600.0 << 0.0 << -1.0
        << QList<double>{0, 60, 120, 180, 240, 300, 360, 420, 480, 540};
    // A chunk is never shorter than asked; the last at least half of it.
    QTest::newRow("keyframes apart")
        << 25.0 << 300.0 << 0.0 << -1.0 << QList<double>{0, 75, 150, 225};
    // A chunk starting at 180 would hold only 20 s, under half of 60, so the chunk from 120 runs
    // to the end and holds 80 s.
    QTest::newRow("short tail joins the last")
        << 1.0 << 200.0 << 0.0 << -1.0 << QList<double>{0, 60, 120};
    // Trimming to 30–330 gives five 60 s chunks that begin at 30.
    QTest::newRow("trimmed") << 1.0 << 600.0 << 30.0 << 330.0
                             << QList<double>{30, 90, 150, 210, 270};
    // A 120 s span, exactly twice 60, expects no chunks; so do a 100 s trimmed span and a file
    // whose only keyframe is at 0.
    QTest::newRow("not twice as long") << 1.0 << 120.0 << 0.0 << -1.0 << QList<double>{};
    QTest::newRow("trimmed to not twice") << 1.0 << 600.0 << 100.0 << 200.0 << QList<double>{};
    QTest::newRow("one keyframe") << 1000.0 << 600.0 << 0.0 << -1.0 << QList<double>{};
}

void TestChunkPlan::chunksBeginAtKeyframes()
{
    QFETCH(double, every);
    QFETCH(double, seconds);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QList<double>, begins);
    const QList<ChunkPlan::Chunk> chunks =
        ChunkPlan::Chunks(everyKeyframe(every, seconds), start, end, seconds, 60);
    // An empty expectation means the span is not split, so no chunk may come back.
    if (begins.isEmpty()) {
        QVERIFY(chunks.isEmpty());
        return;
    }
    QCOMPARE(starts(chunks, start), begins);
    // The first reads from the span's start (from the file's when that is
    // 0); the last runs to the span's end.
    QCOMPARE(chunks.first().seek, start > 0 ? start : -1.0);
    QCOMPARE(chunks.last().length, -1.0);
    // In the trimmed row the last seek sits just before 270, so its readLength is a little over
    // 60.
    QCOMPARE(chunks.last().readLength, end >= 0 ? end - chunks.last().seek : -1.0);
}

void TestChunkPlan::readingStopsBetweenTheFramesOfAJoin()
{
    // A keyframe every second at 25 fps: chunk k reads from a quarter frame
    // before its keyframe to a quarter frame before the next, so it holds
    // the keyframe and not the next one, whatever rounds on the way.
    const QList<ChunkPlan::Chunk> chunks = ChunkPlan::Chunks(everyKeyframe(1, 12), 0, -1, 12, 3);
    // Twelve seconds at a target of 3 gives chunks at 0, 3, 6 and 9.
    QCOMPARE(chunks.size(), 4);
    for (int k = 1; k < chunks.size(); ++k) {
        const double keyframe = 3.0 * k;
        // The window is half a frame, 0.02 s, wide; a seek a quarter frame (0.01 s) early falls
        // inside it.
        QVERIFY(chunks[k].seek < keyframe && chunks[k].seek > keyframe - 0.02);
        // Chunk 0 seeks -1, meaning the file's start, so 0 is added for it; each chunk's read end
        // must equal the next chunk's seek. Example: chunk 0 reads 2.99 s and chunk 1 seeks 2.99.
        QVERIFY(qFuzzyCompare(chunks[k - 1].readLength + (k > 1 ? chunks[k - 1].seek : 0.0),
                              chunks[k].seek));
        // SecondsText prints six decimals, so the seek for k=1 prints as 2.990000.
        QCOMPARE(ChunkPlan::SecondsText(chunks[k].seek),
                 QStringLiteral("%1.990000").arg(keyframe - 1));
    }
}

void TestChunkPlan::profilesThatCannotBeJoined_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("refusal");
    // The AVI and scaled MP4 rows expect an empty refusal, meaning they can be joined.
    QTest::newRow("AVI") << "-c:v mpeg4 -b:v 1500k -c:a libmp3lame -b:a 128k"
                         << ".avi"
                         << "";
    QTest::newRow("MP4, scaled") << "-c:v libx264 -vf scale=640:-2,setsar=1 -c:a aac"
                                 << ".mp4"
                                 << "";
    // Refusing rows need only contain the phrase, so the wording around it may change.
    QTest::newRow("audio only") << "-vn -c:a libmp3lame"
                                << ".mp3"
                                << "writes no video";
    QTest::newRow("frame rate") << "-c:v mpeg4 -r 25"
                                << ".avi"
                                << "frame rate";
    QTest::newRow("copied video") << "-c:v copy"
                                  << ".mkv"
                                  << "copies the video";
    QTest::newRow("fade") << "-c:v libx264 -vf scale=320:240,fade=in:0:25"
                          << ".mp4"
                          << "fade";
    QTest::newRow("graph") << "-filter_complex [0:v]scale=320:240"
                           << ".mp4"
                           << "filter graph";
    QTest::newRow("cut") << "-c:v libx264 -frames:v 10"
                         << ".mp4"
                         << "cuts the video";
    QTest::newRow("picture") << "-c:v gif"
                             << ".gif"
                             << "picture format";
}

void TestChunkPlan::profilesThatCannotBeJoined()
{
    QFETCH(QString, arguments);
    QFETCH(QString, ext);
    QFETCH(QString, refusal);
    // Arguments are split on single spaces, so each row's string must use exactly one space
    // between arguments.
    const QString found = ChunkPlan::JoinRefusal(arguments.split(u' '), ext);
    // QVERIFY2 prints the refusal text when the phrase is missing.
    if (refusal.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(refusal), qPrintable(found));
}

void TestChunkPlan::joinNamesEveryChunkWithItsLength()
{
    const QList<ChunkPlan::Chunk> chunks = ChunkPlan::Chunks(everyKeyframe(1, 12), 0, -1, 12, 3);
    QStringList paths;
    // ChunkFileName numbers from 1 with four digits, so k=0 gives chunk-0001.mp4.
    for (int k = 0; k < chunks.size(); ++k)
        paths << QStringLiteral("/out/.korvel-chunks-x/") + ChunkPlan::ChunkFileName(k, ".mp4");
    // Each chunk adds --chunk, its path and its length with six decimals (3.000000); the last
    // chunk's length of -1 becomes "-", and the output path comes last.
    QCOMPARE(ChunkPlan::JoinArguments("/out/long.mp4", false, "mp4",
                                      "/out/.korvel-chunks-x/audio.mp4", paths, chunks),
             (QStringList{"--join", "-f", "mp4", "--audio", "/out/.korvel-chunks-x/audio.mp4",
                          "--chunk", "/out/.korvel-chunks-x/chunk-0001.mp4", "3.000000", "--chunk",
                          "/out/.korvel-chunks-x/chunk-0002.mp4", "3.000000", "--chunk",
                          "/out/.korvel-chunks-x/chunk-0003.mp4", "3.000000", "--chunk",
                          "/out/.korvel-chunks-x/chunk-0004.mp4", "-", "/out/long.mp4"}));
}

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestChunkPlan)
#include "test_chunk_plan.moc"
