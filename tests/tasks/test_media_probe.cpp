/*
 * Tests of MediaProbe, which runs an encoder program on media files and reads each file's length
 * and frame size from the text the program prints. Parse and ParseGroup are called directly on
 * fixed texts, including ffmpeg's raw output and the shorter summary ProbeSummary makes of it. The
 * remaining tests start the built encoder or fake encoders, and wait through a QSignalSpy for
 * finished or groupFinished. Fake encoders are shell bodies written into m_dir. They print their
 * text in pieces with pauses, so the probe receives it in separate reads. End-to-end tests make
 * real clips with TestClips and compare the probe's length with that helper's own measurement.
 */
#include "tasks/MediaProbe.h"
#include "tasks/TimeText.h"

#include "EncoderContract.h"
#include "EncoderScripts.h"
#include "ProbeSummary.h"
#include "TestClips.h"
#include "TestFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The encoder program built with the project, in the program folder fixed at build time.
const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

// Probes fileName with probe (a fresh one unless given) and waits for the
// result.
ProbeResult Probe(const QString &encoder, const QString &fileName, MediaProbe *probe = nullptr)
{
    MediaProbe fresh;
    // Passing in a probe lets a test run several probes on one object, to check that nothing
    // carries over from one run to the next.
    MediaProbe &used = probe ? *probe : fresh;
    // The spy is connected before Start, so a finished signal emitted early is still caught.
    QSignalSpy finished(&used, &MediaProbe::finished);
    used.Start(encoder, fileName);
    // After 30 seconds it gives up and returns an empty result, which the caller's comparisons
    // then reject.
    if (!finished.wait(30000))
        return {};
    // The first emission's first argument: the ProbeResult carried by finished.
    return finished.first().first().value<ProbeResult>();
}

QByteArray ReadFixture(const QString &name)
{
    // A missing fixture aborts the whole test program through qFatal, not just the current test.
    QFile file(QStringLiteral(KORVEL_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class TestMediaProbe : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A fake encoder that prints the given pieces with a pause between
    // them, so that each arrives in a read of its own.
    QString writePiecewiseEncoder(const QString &name, const QList<QByteArray> &pieces)
    {
        QByteArray body;
        for (const QByteArray &piece : pieces) {
            QByteArray quoted = piece;
            // Each single quote becomes '\'' so the piece can sit inside a single-quoted argument.
            // For example, it's becomes it'\''s.
            quoted.replace('\'', "'\\''");
            // printf '%s' prints the piece exactly, with no added newline and no escapes. The
            // 0.2-second sleep makes the next piece arrive in a read of its own.
            body += "printf '%s' '" + quoted + "'\nsleep 0.2\n";
        }
        // Returns the script's path, or an empty string when the script could not be written.
        return EncoderScripts::Write(m_dir.path(), name, body);
    }

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseEncoderSummaryOfFfmpeg_data();
    void parseEncoderSummaryOfFfmpeg();
    void probeClipsEndToEnd_data();
    void probeClipsEndToEnd();
    void probeAudioOnlyFile();
    void groupProbeFindsWhatSingleProbesFind();
    void parseGroupOfDamagedOutput_data();
    void parseGroupOfDamagedOutput();
    void outputSplitOverSeveralReads();
    void shortOutputAfterLongerOne();
    void encoderThatCannotStartLeavesResultsEmpty();
    void encoderProgramThatCannotWork_data();
    void encoderProgramThatCannotWork();
};

// Texts given to Parse with the probed file's name, and the length and frame size Parse must find.
// The frame size keeps the space that precedes it in the text.
void TestMediaProbe::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("frameSize");

    const QString name = QStringLiteral("/v/a.avi");
    QTest::newRow("duration and video")
        << QStringLiteral("Input #0, avi, from '/v/a.avi':\n"
                          "  Duration: 00:01:23.45, start: 0.0, bitrate: 9 kb/s\n"
                          "  Stream #0:0: Video: codec, format, 320x240, rate\n")
        << name << QStringLiteral("00:01:23.45") << QStringLiteral(" 320x240");
    // The size comes from the Video stream even when an Audio stream comes before it.
    QTest::newRow("audio before video")
        << QStringLiteral("from '/v/a.avi':\n  Duration: 00:00:05.00, start: 0.0\n"
                          "  Stream #0:0: Audio: mp3, 44100 Hz, mono\n"
                          "  Stream #0:1: Video: h264, yuv420p, 640x360, 25 fps\n")
        << name << QStringLiteral("00:00:05.00") << QStringLiteral(" 640x360");
    // The name's own "Duration" and commas lie before the echo's end.
    QTest::newRow("name holding Duration and Video")
        << QStringLiteral("from '/v/Duration, Video, x.avi':\n  Duration: 00:00:07.00, start: 0\n"
                          "  Stream #0:0: Video: mpeg4, yuv420p, 176x144, 25 fps\n")
        << QStringLiteral("/v/Duration, Video, x.avi") << QStringLiteral("00:00:07.00")
        << QStringLiteral(" 176x144");
    // Without the echo the text is read from the name's length on: here
    // that skips the first Duration.
    QTest::newRow("no echo of the name")
        << QStringLiteral("Duration: 00:00:01.00, Duration: 00:00:02.00, x\nVideo: a, b, 8x8, c")
        << QStringLiteral("123456789012") << QStringLiteral("00:00:02.00")
        << QStringLiteral(" 8x8");
    // The length is copied as written even when it is not a time, as with N/A here.
    QTest::newRow("length not a time text")
        << QStringLiteral("from '/v/a.avi':\n  Duration: N/A, bitrate: N/A\n"
                          "  Stream #0:0: Video: mjpeg, yuvj420p, 64x48, 1 tbn\n")
        << name << QStringLiteral("N/A") << QStringLiteral(" 64x48");
    // Without a comma ending the length, neither a length nor a size is reported.
    QTest::newRow("no comma after the length")
        << QStringLiteral("from '/v/a.avi':\n  Duration: 00:00:03.00") << name << QString()
        << QString();
    // Without a video stream the size stays empty, rather than showing
    // whatever third field follows (an audio stream's "44100 Hz").
    QTest::newRow("no video")
        << QStringLiteral("from '/v/a.avi':\n  Duration: 00:00:04.00, start: 0, bitrate: 1\n"
                          "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp\n")
        << name << QStringLiteral("00:00:04.00") << QString();
    // An error text yields no length, never a piece of the message.
    QTest::newRow("error text") << QStringLiteral(
                                       "[avi @ 0x1] bad header, giving up, sorry\n"
                                       "/v/a.avi: Invalid data found when processing input\n")
                                << name << QString() << QString();
    QTest::newRow("empty output") << QString() << name << QString() << QString();
}

// Besides the row's length and size, every row must report a start of zero and an end equal to the
// length.
void TestMediaProbe::parse()
{
    QFETCH(QString, output);
    QFETCH(QString, fileName);

    const ProbeResult result = MediaProbe::Parse(output, fileName);

    QTEST(result.duration, "duration");
    QTEST(result.frameSize, "frameSize");
    QCOMPARE(result.start, QStringLiteral("00:00:00.0"));
    QCOMPARE(result.end, result.duration);
}

void TestMediaProbe::parseEncoderSummaryOfFfmpeg_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("frameSize");
    // What the same parse makes of ffmpeg's own text: the reason the
    // encoder program rewrites it.
    QTest::addColumn<QString>("frameSizeFromRawText");

    // The raw text of this fixture gives the size with its bracketed aspect note attached. The
    // summary gives the plain size.
    QTest::newRow("avi") << QStringLiteral("ffmpeg-avi.txt")
                         << QStringLiteral("/home/anna/Videos/clip \"one\".avi")
                         << QStringLiteral("00:00:02.04") << QStringLiteral(" 320x240")
                         << QStringLiteral(" 320x240 [SAR 1:1 DAR 4:3]");
    QTest::newRow("mp4, accented name")
        << QStringLiteral("ffmpeg-mp4.txt")
        << QStringLiteral("/home/anna/Videos/d/Ferien 2023 – Nizza.mp4")
        << QStringLiteral("00:00:02.00") << QStringLiteral(" 640x360")
        << QStringLiteral(" 640x360 [SAR 1:1 DAR 16:9]");
    // Read raw, this fixture yields a wrong 1x1. The summary must still give 640x360.
    QTest::newRow("mkv, misleading title and colour parameters")
        << QStringLiteral("ffmpeg-mkv-metadata.txt")
        << QStringLiteral("/home/anna/Videos/Duration, Video.mkv") << QStringLiteral("00:00:02.00")
        << QStringLiteral(" 640x360") << QStringLiteral(" 1x1");
    // Audio only: there is a length but no size, both from the summary and from the raw text.
    QTest::newRow("audio only") << QStringLiteral("ffmpeg-audio-only.txt")
                                << QStringLiteral("/home/anna/Videos/d.mp3")
                                << QStringLiteral("00:00:02.04") << QString() << QString();
    QTest::newRow("missing file") << QStringLiteral("ffmpeg-missing-file.txt")
                                  << QStringLiteral("/home/anna/Videos/nothere.avi") << QString()
                                  << QString() << QString();
}

// Parse must get the row's values from the summary. The raw text is parsed as well, to show what
// the summary spares Parse.
void TestMediaProbe::parseEncoderSummaryOfFfmpeg()
{
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    const QByteArray ffmpegText = ReadFixture(fixture);

    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpegText.toStdString());
    // A summary of any fixture must fit in ProbeSummary::MaxBytes.
    QVERIFY(summary.text.size() <= ProbeSummary::MaxBytes);
    const ProbeResult result = MediaProbe::Parse(QString::fromStdString(summary.text), fileName);
    QTEST(result.duration, "duration");
    QTEST(result.frameSize, "frameSize");

    QTEST(MediaProbe::Parse(QString::fromUtf8(ffmpegText), fileName).frameSize,
          "frameSizeFromRawText");
}

void TestMediaProbe::probeClipsEndToEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("frameSize");

    // Names with double quotes, a leading dash and non-Latin letters, all of which must pass
    // through to ffmpeg unchanged.
    QTest::newRow("avi") << QStringLiteral("clip \"one\" 320.avi") << QStringLiteral("320x240");
    QTest::newRow("mp4") << QStringLiteral("-clip \"two\" ü 東京.mp4") << QStringLiteral("640x360");
    // ffmpeg's echo of the name breaks where the name does.
    QTest::newRow("line breaks early in the name")
        << QStringLiteral("a\nb\r\nc $x 'q'.mkv") << QStringLiteral("320x240");
}

void TestMediaProbe::probeClipsEndToEnd()
{
    QFETCH(QString, name);
    QFETCH(QString, frameSize);
    const QString path = m_dir.filePath(name);
    QString log;
    // Makes a clip of 2 seconds at the row's size. If that fails, the log is shown.
    QVERIFY2(TestClips::Make(path, 2, frameSize, {}, &log), qPrintable(log));

    const ProbeResult result = Probe(EncoderPath, path);

    QCOMPARE(result.failure, QString());
    // Parse keeps the space before the size, so the expected size gets one too.
    QCOMPARE(result.frameSize, QLatin1Char(' ') + frameSize);
    const std::optional<double> seconds = TimeTextToSeconds(result.duration);
    // The length must lie within 0.011 seconds of what TestClips measures, since the time text
    // keeps only hundredths of a second.
    QVERIFY2(seconds && qAbs(*seconds - TestClips::Duration(TestClips::Probe(path))) < 0.011,
             qPrintable(result.duration));
    QCOMPARE(result.start, QStringLiteral("00:00:00.0"));
    QCOMPARE(result.end, result.duration);
}

void TestMediaProbe::probeAudioOnlyFile()
{
    const QString path = m_dir.filePath(QStringLiteral("tone only.mp3"));
    QProcess ffmpeg;
    // ffmpeg's lavfi source makes a 3-second sine tone, written as mp3 because of the output's
    // name. The -y option overwrites any file left at that path.
    ffmpeg.start(TestClips::Ffmpeg(),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=duration=3"), path});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

    const ProbeResult result = Probe(EncoderPath, path);

    const std::optional<double> seconds = TimeTextToSeconds(result.duration);
    // A tolerance of 0.1 seconds, looser than the one used for the video clips.
    QVERIFY2(seconds && qAbs(*seconds - 3) < 0.1, qPrintable(result.duration));
    // With no video stream there must be no frame size.
    QCOMPARE(result.frameSize, QString());
}

void TestMediaProbe::outputSplitOverSeveralReads()
{
    const QString name = QStringLiteral("/v/split.avi");
    // Cut inside the echoed name, inside "Duration" and inside the size.
    const QString encoder = writePiecewiseEncoder(
        QStringLiteral("split-encoder"),
        {"Input #0, avi, from '/v/sp", "lit.avi':\n  Dur",
         "ation: 00:00:09.50, start: 0.000000\n  Stream #0:0: Video: mpeg4, yuv420p, 32",
         "0x240, 25 fps\n"});
    QVERIFY(!encoder.isEmpty());

    // The echoed name /v/split.avi arrives in two pieces, so Parse must work on the joined text,
    // not on each read.
    const ProbeResult result = Probe(encoder, name);

    QCOMPARE(result.duration, QStringLiteral("00:00:09.50"));
    QCOMPARE(result.frameSize, QStringLiteral(" 320x240"));
}

void TestMediaProbe::shortOutputAfterLongerOne()
{
    // The same MediaProbe object probes twice. The second text is far shorter and holds neither a
    // length nor a size.
    const QString longer = writePiecewiseEncoder(
        QStringLiteral("long-encoder"),
        {"Input #0, avi, from '/v/first.avi':\n  Duration: 01:00:00.00, start: 0.000000\n"
         "  Stream #0:0: Video: mpeg4, yuv420p, 1920x1080, 25 fps\n"});
    const QString shorter =
        writePiecewiseEncoder(QStringLiteral("short-encoder"), {"/v/b.avi: Invalid data\n"});
    QVERIFY(!longer.isEmpty() && !shorter.isEmpty());
    MediaProbe probe;

    QCOMPARE(Probe(longer, QStringLiteral("/v/first.avi"), &probe).duration,
             QStringLiteral("01:00:00.00"));
    const ProbeResult second = Probe(shorter, QStringLiteral("/v/b.avi"), &probe);

    // Nothing of the first file's text reaches the second file's results.
    QCOMPARE(second.duration, QString());
    QCOMPARE(second.frameSize, QString());
}

void TestMediaProbe::encoderThatCannotStartLeavesResultsEmpty()
{
    const QString working = writePiecewiseEncoder(
        QStringLiteral("working-encoder"),
        {"from '/v/a.avi':\n  Duration: 00:00:30.00, start: 0\n  Stream: Video: a, b, 8x8, c\n"});
    // A script line with no execute permission, since QFile creates files without it.
    const QString notExecutable = m_dir.filePath(QStringLiteral("not-executable"));
    QFile file(notExecutable);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0);
    file.close();
    MediaProbe probe;
    // A successful probe comes first, so the failures after it must also clear what that probe
    // found.
    QCOMPARE(Probe(working, QStringLiteral("/v/a.avi"), &probe).frameSize, QStringLiteral(" 8x8"));

    // A file that cannot be executed and a path with no file behind it: both must fail to start.
    for (const QString &encoder : {notExecutable, m_dir.filePath(QStringLiteral("missing"))}) {
        const ProbeResult result = Probe(encoder, QStringLiteral("/v/b.avi"), &probe);
        QVERIFY2(result.failure.contains(QStringLiteral("could not be started")),
                 qPrintable(result.failure));
        QCOMPARE(result.duration, QString());
        QCOMPARE(result.frameSize, QString());
        QCOMPARE(result.end, QString());
    }
}

// One encoder run probes a group of files, ffmpeg restarted after each file
// it cannot open: every file gets what its own probe gets, names that hold
// line breaks, quotes and the text of ffmpeg's input lines included.
void TestMediaProbe::groupProbeFindsWhatSingleProbesFind()
{
    QTemporaryDir dir;
    // In order: a clip, a file that is not media, a name holding a copy of ffmpeg's input line, a
    // file that does not exist, a name with a leading dash, quotes and an umlaut, and an MPEG-1
    // stream.
    const QStringList names{QStringLiteral("first.avi"),
                            QStringLiteral("not a video.mp4"),
                            QStringLiteral("x\nInput #1, avi, from 'y.mp4':\n  Duration: 9"),
                            QStringLiteral("missing.mkv"),
                            QStringLiteral("-last 'q' ü.mp4"),
                            QStringLiteral("stream.mpg")};
    QStringList files;
    for (const QString &name : names)
        files << dir.filePath(name);
    QString log;
    QVERIFY2(TestClips::Make(files[0], 1, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    QVERIFY(TestFiles::Write(files[1], "no media here"));
    // The name has no extension, so the mp4 format is forced.
    QVERIFY2(TestClips::Make(files[2], 2, QStringLiteral("160x120"),
                             {QStringLiteral("-f"), QStringLiteral("mp4")}, &log),
             qPrintable(log));
    QVERIFY2(TestClips::Make(files[4], 3, QStringLiteral("640x360"), {}, &log), qPrintable(log));
    // An MPEG-1 elementary stream: its length measured, not guessed.
    QVERIFY2(TestClips::Make(files[5], 2.4, QStringLiteral("160x120"),
                             {QStringLiteral("-an"), QStringLiteral("-c:v"),
                              QStringLiteral("mpeg1video"), QStringLiteral("-f"),
                              QStringLiteral("mpeg1video")},
                             &log),
             qPrintable(log));

    MediaProbe probe;
    QSignalSpy finished(&probe, &MediaProbe::groupFinished);
    // StartGroup probes every file in one encoder run, and groupFinished delivers one result per
    // file in the order of files.
    probe.StartGroup(EncoderPath, files);
    QVERIFY(finished.wait(30000));
    const auto results = finished.first().first().value<QList<ProbeResult>>();
    QCOMPARE(results.size(), files.size());
    // Each file is probed again on its own, and the group result must match it. No file gets a
    // failure text, not even the missing one.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ProbeResult alone = Probe(EncoderPath, files[i]);
        QCOMPARE(results[i].duration, alone.duration);
        QCOMPARE(results[i].frameSize, alone.frameSize);
        QCOMPARE(results[i].failure, QString());
    }
    QCOMPARE(results[2].frameSize, QStringLiteral(" 160x120"));
    QCOMPARE(results[4].frameSize, QStringLiteral(" 640x360"));
    // The stream was asked for 2.4 seconds and must report the measured 00:00:02.36.
    QCOMPARE(results[5].duration, QStringLiteral("00:00:02.36"));
    QVERIFY(results[1].duration.isEmpty() && results[3].duration.isEmpty());
}

void TestMediaProbe::parseGroupOfDamagedOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("durations"); // of /v/a.avi and /v/b.avi

    const QByteArray a = "Input #0, avi, from '/v/a.avi':\n  Duration: 00:00:01.00, start: 0\n";
    const QByteArray b = "Input #0, avi, from '/v/b.avi':\n  Duration: 00:00:02.00, start: 0\n";
    // Frames a summary as the contract's group line, then the summary's byte count and a newline,
    // then the summary. For example, a 10-byte summary is framed as the group line, then "10\n",
    // then its ten bytes.
    const auto framed = [](const QByteArray &summary) {
        return EncoderContract::GroupSummaryLine + QByteArray::number(summary.size()) + '\n' +
               summary;
    };
    QTest::newRow("whole") << framed(a) + framed(b) << QStringList{"00:00:01.00", "00:00:02.00"};
    // A frame never lends its text to the next file.
    QTest::newRow("first summary empty")
        << framed("") + framed(b) << QStringList{"", "00:00:02.00"};
    // Cutting 5 bytes leaves the second frame short of its count, so only the first file gets a
    // length.
    QTest::newRow("cut short in the second")
        << framed(a) + framed(b).chopped(5) << QStringList{"00:00:01.00", ""};
    // A count larger than the bytes that remain empties both results, even though the first file's
    // text follows it.
    QTest::newRow("count larger than the rest")
        << EncoderContract::GroupSummaryLine + QByteArray("999999999999\n") + a + b
        << QStringList{"", ""};
    // A negative count is refused in the same way.
    QTest::newRow("count not a number")
        << EncoderContract::GroupSummaryLine + QByteArray("-3\n") + a << QStringList{"", ""};
    // Text without any frames is ignored entirely.
    QTest::newRow("no frames") << a + b << QStringList{"", ""};
    QTest::newRow("nothing") << QByteArray() << QStringList{"", ""};
}

void TestMediaProbe::parseGroupOfDamagedOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, durations);
    const QList<ProbeResult> results =
        MediaProbe::ParseGroup(output, {QStringLiteral("/v/a.avi"), QStringLiteral("/v/b.avi")});
    // There is always one result per name, however damaged the text.
    QCOMPARE(results.size(), 2);
    QCOMPARE((QStringList{results[0].duration, results[1].duration}), durations);
}

void TestMediaProbe::encoderProgramThatCannotWork_data()
{
    QTest::addColumn<QString>("encoder");   // a name in the test folder, or "<real>"
    QTest::addColumn<QByteArray>("script"); // its body; empty: it is not written
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("ffmpeg"); // KORVEL_FFMPEG for the run; empty: as it is
    // What the failure must say; none: the probe counts as having run.
    QTest::addColumn<QStringList>("failureSays");

    // No script is written, so the path does not exist.
    QTest::newRow("missing") << "missing" << QByteArray() << false << QString()
                             << QStringList{"could not be started", "No such file or directory"};
    QTest::newRow("not executable")
        << "not-executable" << QByteArray("exit 0") << false << QString()
        << QStringList{"could not be started", "Permission denied"};
    // Prints a line, reports on stderr that ffmpeg could not be run, and exits with 127. The
    // failure must quote that stderr line.
    QTest::newRow("cannot run ffmpeg")
        << "no-ffmpeg-encoder"
        << QByteArray("echo 'starting'; echo 'wmaspi: cannot run ffmpeg \"ffmpeg\": "
                      "No such file or directory' >&2; exit 127")
        << true << QString()
        << QStringList{"could not run ffmpeg",
                       "wmaspi: cannot run ffmpeg \"ffmpeg\": No such file or directory"};
    // The built encoder, with the ffmpeg variable pointing at a path that does not exist. The
    // failure must name that path.
    QTest::newRow("real encoder without its ffmpeg")
        << "<real>" << QByteArray() << true << m_dir.filePath(QStringLiteral("no/ffmpeg"))
        << QStringList{"could not run ffmpeg", m_dir.filePath(QStringLiteral("no/ffmpeg")),
                       "No such file or directory"};
    // A file the encoder cannot read is the file's matter, not the program's.
    QTest::newRow("unreadable file")
        << "reading-encoder"
        << QByteArray("echo '/v/a.avi: Invalid data found when processing input'; exit 1") << true
        << QString() << QStringList();
    // The script kills itself with signal 9. The result has no failure text, only empty values.
    QTest::newRow("killed") << "killed-encoder" << QByteArray("kill -9 $$") << true << QString()
                            << QStringList();
}

void TestMediaProbe::encoderProgramThatCannotWork()
{
    QFETCH(QString, encoder);
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(QString, ffmpeg);
    QFETCH(QStringList, failureSays);
    // The name <real> selects the built encoder; any other name is a file in m_dir.
    QString path = encoder == QLatin1String("<real>") ? EncoderPath : m_dir.filePath(encoder);
    if (!script.isEmpty()) {
        QVERIFY(!EncoderScripts::Write(m_dir.path(), encoder, script).isEmpty());
        // Leaves only owner read and write, with no execute permission.
        if (!executable)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }
    // Both the old value and whether the variable was set at all are kept. An unset variable is
    // then unset again rather than left set to an empty value.
    const QByteArray ffmpegBefore = qgetenv("KORVEL_FFMPEG");
    const bool hadFfmpeg = qEnvironmentVariableIsSet("KORVEL_FFMPEG");
    if (!ffmpeg.isEmpty())
        qputenv("KORVEL_FFMPEG", ffmpeg.toLocal8Bit());

    const ProbeResult result = Probe(path, QStringLiteral("/v/a.avi"));

    if (hadFfmpeg)
        qputenv("KORVEL_FFMPEG", ffmpegBefore);
    else
        qunsetenv("KORVEL_FFMPEG");
    // No row yields a length or a size.
    QCOMPARE(result.duration, QString());
    QCOMPARE(result.frameSize, QString());
    if (failureSays.isEmpty()) {
        QCOMPARE(result.failure, QString());
        return;
    }
    // It names the program, then what went wrong and why.
    QVERIFY2(result.failure.contains(u'"' + path + u'"'), qPrintable(result.failure));
    for (const QString &words : failureSays)
        QVERIFY2(result.failure.contains(words), qPrintable(result.failure));
}

QTEST_GUILESS_MAIN(TestMediaProbe)
#include "test_media_probe.moc"
