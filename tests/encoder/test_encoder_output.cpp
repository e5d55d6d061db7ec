/*
 * Checks, without starting any process, how the encoder program turns its own words into an ffmpeg
 * argument list and a shell line, and how it reshapes ffmpeg's text: video stream lines, the probe
 * summary, a measured length and progress times. Each slot ending in _data fills a QtTest table,
 * and its paired slot runs once per row, fetching the inputs, calling the function under test and
 * comparing with the row's expected column through QTEST or QCOMPARE. Results cross from
 * std::string to Qt through Q and StringLists so that QtTest can compare and print them.
 * ProgressRewriter is the only object with state: it is fed pieces of text in order and then
 * finished.
 */
#include "FfmpegCommand.h"
#include "ProbeLength.h"
#include "ProbeSummary.h"
#include "ProgressRewriter.h"
#include "support/StringLists.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

// Reads the std::string as UTF-8 into a QString, so that results of the std-based functions can be
// compared with, and printed next to, the Qt values of the tables.
QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// The pure parts of the encoder program: the arguments it gives ffmpeg and
// how it rewrites ffmpeg's output.
class TestEncoderOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in the order declared; a slot named like another with _data added
    // supplies that one's rows, and the plain slot then runs once for each row.
    void ffmpegArguments_data();
    void ffmpegArguments();
    void shellCommandLine_data();
    void shellCommandLine();
    void videoStream_data();
    void videoStream();
    void probeSummary();
    void probeSummaryOfUnopenedFile();
    void probeSummaryEchoesANameWithLineBreaks();
    void probeSummaryFitsOneRead_data();
    void probeSummaryFitsOneRead();
    void measuredLength_data();
    void measuredLength();
    void progressTimes_data();
    void progressTimes();
    // Feeds ProgressRewriter text cut in the middle of a line and of a word, to show that lines
    // come out only once they are complete.
    void progressLinesSplitAcrossPieces();
};

void TestEncoderOutput::ffmpegArguments_data()
{
    // Columns: the words given to the encoder program, the full ffmpeg argument list expected from
    // them, the output path the command must record, and whether -y counts as leave to replace.
    QTest::addColumn<QStringList>("encoderArguments");
    QTest::addColumn<QStringList>("ffmpegArguments");
    QTest::addColumn<QString>("outputPath"); // as the caller named it
    QTest::addColumn<bool>("replace");

    // Every command starts with these two words; the progress words follow only in conversions, as
    // the probe rows show, asking ffmpeg for a stats line every 0.05 s.
    const QStringList common{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner")};
    const QStringList progress{QStringLiteral("-stats"), QStringLiteral("-stats_period"),
                               QStringLiteral("0.05")};
    // Two words, -i and a path, make a probe: a path with a space passes unchanged, outputPath
    // stays empty and replace is false.
    QTest::newRow("probe") << QStringList{QStringLiteral("-i"), QStringLiteral("/v/a b.avi")}
                           << common +
                                  QStringList{QStringLiteral("-i"), QStringLiteral("/v/a b.avi")}
                           << QString() << false;
    // The trim options keep their order, the output path with double quotes passes unaltered, and
    // replace is true because -y comes first and there is an output.
    QTest::newRow("conversion with trim")
        << QStringList{"-y",  "-i",       "/v/in.avi", "-vcodec", "mpeg4",
                       "-ss", "00:00:01", "-t",        "2",       "/o/out \"x\".mp4"}
        << common + progress +
               QStringList{"-y",  "-i",       "/v/in.avi", "-vcodec", "mpeg4",
                           "-ss", "00:00:01", "-t",        "2",       "/o/out \"x\".mp4"}
        << "/o/out \"x\".mp4" << true;
    // Paths ffmpeg would read as an option, as standard input or output, or
    // as a protocol are marked as plain files.
    QTest::newRow("relative paths that look like options or protocols")
        << QStringList{"-y", "-i", "-in.avi", "-an", "http:out.mp4"}
        << common + progress + QStringList{"-y", "-i", "file:-in.avi", "-an", "file:http:out.mp4"}
        << "http:out.mp4" << true;
    // The probe marks its path too, so a lone "-" reaches ffmpeg as "file:-".
    QTest::newRow("probe of standard input's name")
        << QStringList{QStringLiteral("-i"), QStringLiteral("-")}
        << common + QStringList{QStringLiteral("-i"), QStringLiteral("file:-")} << QString()
        << false;
    // A colon counts as a protocol marker only before any slash; here a slash comes first, so no
    // prefix is added.
    QTest::newRow("colon after a slash is a plain path")
        << QStringList{QStringLiteral("-i"), QStringLiteral("dir/a:b.avi")}
        << common + QStringList{QStringLiteral("-i"), QStringLiteral("dir/a:b.avi")} << QString()
        << false;
    // Only the caller's own "-y" allows replacing, not a file of that name.
    QTest::newRow("no -y; input and output named -y")
        << QStringList{"-i", "-y", "-an", "-y"}
        << common + progress + QStringList{"-i", "file:-y", "-an", "file:-y"} << "-y" << false;
    // A "-y" among the options, where a profile's arguments go, does not:
    // a profile cannot make a conversion replace what the user keeps.
    QTest::newRow("-y among the options after the input")
        << QStringList{"-i", "in.avi", "-y", "out.avi"}
        << common + progress + QStringList{"-i", "in.avi", "-y", "out.avi"} << "out.avi" << false;
    // Three words already make a conversion, so the progress words are added; with no output there
    // is nothing to replace, and replace is false despite the -y.
    QTest::newRow("no output") << QStringList{"-y", "-i", "in.avi"}
                               << common + progress + QStringList{"-y", "-i", "in.avi"} << QString()
                               << false;
}

void TestEncoderOutput::ffmpegArguments()
{
    QFETCH(QStringList, encoderArguments);
    QFETCH(QString, outputPath);

    // FromEncoderArguments returns an optional; every row here expects a command, so none of them
    // is refused.
    const auto command = FfmpegCommand::FromEncoderArguments(StringLists::ToStd(encoderArguments));

    QVERIFY(command.has_value());
    QTEST(StringLists::FromStd(command->arguments), "ffmpegArguments");
    // The expected mode comes from the row's length: exactly two words mean a probe and anything
    // longer a conversion, which matches each row of the table.
    QCOMPARE(command->mode, encoderArguments.size() == 2 ? FfmpegCommand::Mode::Probe
                                                         : FfmpegCommand::Mode::Conversion);
    QCOMPARE(Q(command->outputPath), outputPath);
    // indexOf gives -1 when no -i is present, making input 0; value() returns an empty string past
    // the end. For {"-i", "-y", "-an", "-y"} input is 1 and the expected inputPath is "-y".
    const qsizetype input = encoderArguments.indexOf(QStringLiteral("-i")) + 1;
    QCOMPARE(Q(command->inputPath), encoderArguments.value(input));
    // When -i is not the last word, the word at inputIndex must be what FfmpegFileArgument makes
    // of the raw path, so "-in.avi" sits there as "file:-in.avi" while inputPath keeps "-in.avi".
    if (input < encoderArguments.size())
        QCOMPARE(Q(command->arguments.at(command->inputIndex)),
                 Q(FfmpegFileArgument(command->inputPath)));
    // Rows without an output skip the check of outputIndex; otherwise the word there must be the
    // marked form of outputPath, e.g. "file:http:out.mp4" for "http:out.mp4".
    if (!outputPath.isEmpty())
        QCOMPARE(Q(command->arguments.at(command->outputIndex)),
                 Q(FfmpegFileArgument(command->outputPath)));
    // replace is true only in rows where -y is the first word and an output follows; a -y anywhere
    // else, or without an output, leaves it false.
    QTEST(command->replace, "replace");
}

void TestEncoderOutput::shellCommandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("line");

    // Words of letters, digits and characters such as _ @ % + = : , . / - stay bare, so options
    // and filter chains read as written.
    QTest::newRow("plain words stay bare")
        << QStringList{"ffmpeg", "-c:v", "mpeg4", "-vf", "scale=320:-1,yadif", "/o/a_b@1%+.mp4"}
        << "ffmpeg -c:v mpeg4 -vf scale=320:-1,yadif /o/a_b@1%+.mp4";
    // Anything else is wrapped in single quotes; an inner single quote becomes '\'' (close,
    // escaped quote, reopen), so it's gives 'it'\''s'. A tab stays literal inside the quotes.
    QTest::newRow("blanks, quotes and specials are quoted")
        << QStringList{"/o/out \"x\".mp4", "it's", "$HOME", "a;b", "*", "~x", "tab\there"}
        << "'/o/out \"x\".mp4' 'it'\\''s' '$HOME' 'a;b' '*' '~x' 'tab\there'";
    // An empty word must stay an argument of its own, so it is written as two quotes rather than
    // vanishing from the line.
    QTest::newRow("an empty word") << QStringList{"-metadata", ""} << "-metadata ''";
    // Bytes outside ASCII are not in the bare set, so such a name is quoted too.
    QTest::newRow("non-ASCII is quoted") << QStringList{"東京.mp4"} << "'東京.mp4'";
}

void TestEncoderOutput::shellCommandLine()
{
    QFETCH(QStringList, words);
    // ShellCommandLine joins the words, each quoted as needed, with single spaces.
    QTEST(Q(ShellCommandLine(StringLists::ToStd(words))), "line");
}

void TestEncoderOutput::videoStream_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("rewritten");

    // The parenthesised details after the codec and the pixel format are dropped, and the
    // bracketed aspect part after the size becomes a field of its own, so splitting on commas
    // gives codec, pixel format and size as the first three fields.
    QTest::newRow("mp4 h264")
        << "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
           "yuv420p(progressive), 640x360 [SAR 1:1 DAR 16:9], 58 kb/s, 25 fps (default)"
        << "  Stream #0:0[0x1](und): Video: h264, yuv420p, 640x360, [SAR 1:1 DAR 16:9], "
           "58 kb/s, 25 fps (default)";
    // The pixel format's parentheses hold commas; they must go along with the parentheses, or a
    // comma split would take tv and bt709 for fields.
    QTest::newRow("commas inside the pixel format")
        << "  Stream #0:0: Video: h264 (High), yuv420p(tv, bt709, progressive), 1280x720, 25 fps"
        << "  Stream #0:0: Video: h264, yuv420p, 1280x720, 25 fps";
    // Brackets and a slash inside the codec's parentheses must not end the parenthesised part
    // early.
    QTest::newRow("brackets in the codec tag")
        << "  Stream #0:0: Video: rawvideo (RGB[24] / 0x18424752), bgr24, 320x240, 25 tbn"
        << "  Stream #0:0: Video: rawvideo, bgr24, 320x240, 25 tbn";
    // When the size ends the line, a comma is appended after it, so the size is always followed by
    // a comma.
    QTest::newRow("size last gets a closing comma")
        << "  Stream #0:0: Video: mjpeg, yuvj420p, 64x48"
        << "  Stream #0:0: Video: mjpeg, yuvj420p, 64x48,";
    // With no size after the pixel format an empty field is inserted, keeping the third field as
    // the size's place.
    QTest::newRow("no size") << "  Stream #0:0: Video: h264, none, 25 fps"
                             << "  Stream #0:0: Video: h264, none, , 25 fps";
    // Lines other than video streams pass unchanged, parentheses included.
    QTest::newRow("audio stays") << "  Stream #0:1: Audio: aac (LC), 44100 Hz, mono"
                                 << "  Stream #0:1: Audio: aac (LC), 44100 Hz, mono";
}

void TestEncoderOutput::videoStream()
{
    QFETCH(QString, line);
    QTEST(Q(RewriteVideoStream(line.toStdString())), "rewritten");
}

void TestEncoderOutput::probeSummary()
{
    // Metadata here imitates the wanted lines: a title holding "Duration:" and "Video:", and a
    // stream title holding "Video:". Only the input line, the real Duration line and the stream
    // lines may remain, the video one rewritten, while metadata and the closing complaint about a
    // missing output are dropped.
    const std::string ffmpeg =
        "Input #0, matroska,webm, from '/v/a.mkv':\n"
        "  Metadata:\n"
        "    title           : Duration: 11:11:11.11, Video: x, y, 1x1,\n"
        "  Duration: 00:00:02.00, start: 0.000000, bitrate: 96 kb/s\n"
        "  Stream #0:0: Video: h264 (High), yuv420p(tv, bt709, progressive), 640x360 "
        "[SAR 1:1 DAR 16:9], 25 fps, 25 tbr, 1k tbn\n"
        "    Metadata:\n"
        "      title           : Video: x, y, 9x9\n"
        "  Stream #0:1: Audio: vorbis, 44100 Hz, mono, fltp\n"
        "At least one output file must be specified\n";

    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpeg);

    // inputFound says whether an input was recognised; the unopened-file test shows it false.
    QVERIFY(summary.inputFound);
    QCOMPARE(Q(summary.text),
             QStringLiteral("Input #0, matroska,webm, from '/v/a.mkv':\n"
                            "  Duration: 00:00:02.00, start: 0.000000, bitrate: 96 kb/s\n"
                            "  Stream #0:0: Video: h264, yuv420p, 640x360, [SAR 1:1 DAR 16:9], "
                            "25 fps, 25 tbr, 1k tbn\n"
                            "  Stream #0:1: Audio: vorbis, 44100 Hz, mono, fltp\n"));
}

void TestEncoderOutput::probeSummaryEchoesANameWithLineBreaks()
{
    // The name holds line breaks, one of them starting a line that looks like a Duration line;
    // passed as the second argument, the name lets the echoed "from" clause be taken whole.
    const std::string name = "/v/a\nDuration: 9\nb.mkv";
    const std::string ffmpeg = "Input #0, matroska,webm, from '" + name +
                               "':\n"
                               "  Duration: 00:00:02.00, start: 0.000000, bitrate: 96 kb/s\n"
                               "  Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps\n";

    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpeg, name);

    // The text must come back unchanged: the name's inner lines are neither dropped nor read as
    // another Duration line.
    QCOMPARE(Q(summary.text), Q(ffmpeg));
}

void TestEncoderOutput::probeSummaryOfUnopenedFile()
{
    // With no input line nothing is summarised: the text, error lines included, comes back
    // unchanged and inputFound is false.
    const std::string ffmpeg = "[avi @ 0x5] Something odd\n"
                               "/v/a.avi: Invalid data found when processing input\n";

    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpeg);

    QVERIFY(!summary.inputFound);
    QCOMPARE(summary.text, ffmpeg);
}

void TestEncoderOutput::probeSummaryFitsOneRead_data()
{
    QTest::addColumn<int>("inputs"); // each with its length and a hundred audio streams
    QTest::newRow("one input of many streams") << 1;
    // The fuzzer's finding: every input's line and length were kept.
    QTest::newRow("many inputs") << 60;
}

void TestEncoderOutput::probeSummaryFitsOneRead()
{
    QFETCH(int, inputs);
    std::string ffmpeg;
    // Builds inputs copies of one mpegts description: the input line, its Duration line, a hundred
    // audio stream lines and a video stream line last.
    for (int input = 0; input < inputs; ++input) {
        ffmpeg += "Input #" + std::to_string(input) +
                  ", mpegts, from '/v/many.ts':\n"
                  "  Duration: 00:10:00.00, start: 1.400000, bitrate: 9000 kb/s\n";
        // The stream numbers 0 to 100 repeat under "#0:" for every input; only the input line's
        // number changes.
        for (int i = 0; i < 100; ++i)
            ffmpeg += "  Stream #0:" + std::to_string(i) + ": Audio: mp2, 48000 Hz, stereo, s16p\n";
        ffmpeg += "  Stream #0:100: Video: mpeg2video (Main), yuv420p(tv), 720x576, 25 fps\n";
    }

    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpeg);

    // However large the text, the summary stays within MaxBytes.
    QVERIFY(summary.text.size() <= ProbeSummary::MaxBytes);
    // What is cut comes from the end: in both rows the summary opens with the first input's line
    // and its Duration line.
    QVERIFY(Q(summary.text)
                .startsWith(QStringLiteral("Input #0, mpegts, from '/v/many.ts':\n"
                                           "  Duration: 00:10:00.00,")));
    // The video line as the summary rewrites it, without "(Main)" and "(tv)".
    const QString video = QStringLiteral("Video: mpeg2video, yuv420p, 720x576, 25 fps\n");
    // Of one input, the video stream is its last line; of many, the first
    // input's comes before what is left of the others.
    QVERIFY(inputs == 1 ? Q(summary.text).endsWith(video) : Q(summary.text).contains(video));
}

void TestEncoderOutput::measuredLength_data()
{
    QTest::addColumn<QByteArray>("description");  // ffmpeg's, of one input
    QTest::addColumn<QByteArray>("measuring");    // the stream copy's output
    QTest::addColumn<QByteArray>("durationLine"); // the probe's; empty: not measured

    // ffmpeg warns that it estimates from the bit rate and gives 0.02 s. The rows show which
    // descriptions need a measure: such an estimate, except for DV, or "N/A" on the length line
    // itself.
    const QByteArray elementary =
        "[mpegvideo @ 0x55c0e0a1e840] Estimating duration from bitrate, this may be inaccurate\n"
        "Input #0, mpegvideo, from 'stream.mpg':\n"
        "  Duration: 00:00:00.02, bitrate: 104853 kb/s\n"
        "  Stream #0:0: Video: mpeg1video, yuv420p(tv), 320x240 [SAR 1:1 DAR 4:3], 104857 kb/s, "
        "25 fps, 25 tbr, 1200k tbn\n";
    // A stream copy's output: progress lines end in \r and the last in \n, and LastTime must take
    // the last time=, 00:00:05.36, making the length 5.36 s.
    const QByteArray copied =
        "frame=    1 fps=0.0 q=-1.0 size=N/A time=00:00:00.00 bitrate=N/A speed=   1x    \r"
        "frame=  135 fps=0.0 q=-1.0 Lsize=N/A time=00:00:05.36 bitrate=N/A speed=1.4e+04x    \n"
        "video:99kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB\n";
    // Only the time on the Duration line changes; the bit rate after it stays.
    QTest::newRow("an elementary stream")
        << elementary << copied << QByteArray("  Duration: 00:00:05.36, bitrate: 104853 kb/s");
    QTest::newRow("a program stream without a length")
        << QByteArray("Input #0, mpeg, from 'cut.mpg':\n"
                      "  Duration: N/A, start: 0.500000, bitrate: N/A\n"
                      "  Stream #0:0[0x1e0]: Video: mpeg1video, yuv420p(tv), 320x240\n")
        << QByteArray("frame= 5000 fps=0.0 q=-1.0 Lsize=N/A time=01:02:03.449 bitrate=N/A\n")
        << QByteArray("  Duration: 01:02:03.45, start: 0.500000, bitrate: N/A");
    // The copy printed no time=, so LastTime finds nothing and the description comes back
    // unchanged.
    QTest::newRow("nothing copied")
        << elementary << QByteArray("Conversion failed!\n") << QByteArray();
    // DV's bit rate is fixed: ffmpeg's reckoning from it is exact.
    QTest::newRow("DV")
        << QByteArray("[dv @ 0x562d5d762840] Estimating duration from bitrate, this may be "
                      "inaccurate\nInput #0, dv, from 'cam.dv':\n"
                      "  Duration: 00:00:02.00, start: 0.000000, bitrate: 28800 kb/s\n")
        << copied << QByteArray();
    // A length read from the container's headers is not an estimate, so no measure is taken
    // although a copy's output is at hand.
    QTest::newRow("a length from the headers")
        << QByteArray("Input #0, avi, from 'clip.avi':\n"
                      "  Duration: 00:00:02.04, start: 0.000000, bitrate: 300 kb/s\n")
        << copied << QByteArray();
    // Only the length line counts, not the metadata's text.
    QTest::newRow("N/A in the metadata")
        << QByteArray("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n"
                      "  Metadata:\n    comment         : Duration: N/A, really\n"
                      "  Duration: 00:00:02.00, start: 0.000000, bitrate: 300 kb/s\n")
        << copied << QByteArray();
}

void TestEncoderOutput::measuredLength()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, measuring);
    QFETCH(QByteArray, durationLine);
    const std::string text = description.toStdString();
    std::string probed = text;
    // Measures only when NeedsMeasuring says so and rewrites only when LastTime found a time; in
    // every other case probed stays the original text.
    if (ProbeLength::NeedsMeasuring(text)) {
        if (const std::optional<double> seconds = ProbeLength::LastTime(measuring.toStdString()))
            probed = ProbeLength::WithLength(text, *seconds);
    }
    // An empty expected line means the text must come back byte for byte.
    if (durationLine.isEmpty()) {
        QCOMPARE(QByteArray::fromStdString(probed), description);
        return;
    }
    // Otherwise the new Duration line must be a whole line of the result and the line count must
    // not change, so WithLength edits the length line in place.
    const QList<QByteArray> lines = QByteArray::fromStdString(probed).split('\n');
    QVERIFY2(lines.contains(durationLine), probed.c_str());
    QCOMPARE(lines.size(), description.split('\n').size());
}

void TestEncoderOutput::progressTimes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("rewritten");

    // Only the time field changes: hh:mm:ss.ff becomes plain seconds, 00:00:10.04 giving 10.04,
    // and the rest of the line, \r included, stays.
    QTest::newRow("progress line")
        << "frame=  251 fps=0.0 q=2.0 size=  256kB time=00:00:10.04 bitrate= 208.9kbits/s\r"
        << "frame=  251 fps=0.0 q=2.0 size=  256kB time=10.04 bitrate= 208.9kbits/s\r";
    // 01:02:03.50 is 3600 + 120 + 3.50 = 3723.50 seconds. A space is put between the value and the
    // \r, so every value is followed by a space.
    QTest::newRow("hours and minutes") << "time=01:02:03.50\r"
                                       << "time=3723.50 \r";
    // Hours are not limited to two digits: 100 hours give 360000.00.
    QTest::newRow("more than 99 hours") << "time=100:00:00.00 "
                                        << "time=360000.00 ";
    // A minus sign before the time stays in front of the seconds.
    QTest::newRow("negative") << "time=-00:00:00.04 bitrate=N/A"
                              << "time=-0.04 bitrate=N/A";
    // Without a fraction the seconds carry none, 00:01:00 giving 60, and at the end of the text a
    // space is still added.
    QTest::newRow("no fraction, end of text") << "time=00:01:00"
                                              << "time=60 ";
    // N/A is not a time: it stays, and no space is added before the \r.
    QTest::newRow("not available") << "time=N/A bitrate=N/A\r"
                                   << "time=N/A bitrate=N/A\r";
    // A time in a metadata value is not preceded by time=, so the line passes untouched.
    QTest::newRow("metadata passes") << "      creation_time   : 2023-01-01T00:00:00.000000Z\n"
                                     << "      creation_time   : 2023-01-01T00:00:00.000000Z\n";
}

void TestEncoderOutput::progressTimes()
{
    QFETCH(QString, line);
    QTEST(Q(RewriteProgressTimes(line.toStdString())), "rewritten");
}

void TestEncoderOutput::progressLinesSplitAcrossPieces()
{
    ProgressRewriter rewriter;
    std::vector<std::string> lines;
    // The pieces cut the text inside the hh:mm:ss time and inside the word bitrate; a line is
    // rewritten only once its ending has arrived.
    for (const char *piece : {"Output #0, avi, to 'o.avi':\nframe=1 time=00:0", "0:01.00 b",
                              "itrate=1\rframe=2 time=00:00:02.00 bitrate=1\rvideo:5kB"}) {
        // Feed returns the lines this piece completed, each rewritten and with its own \n or \r;
        // the first piece yields only the Output line.
        const std::vector<std::string> finished = rewriter.Feed(piece);
        lines.insert(lines.end(), finished.begin(), finished.end());
    }
    // Finish hands back what followed the last line ending, here "video:5kB", which has no ending
    // of its own.
    lines.push_back(rewriter.Finish());

    QCOMPARE(StringLists::FromStd(lines),
             (QStringList{"Output #0, avi, to 'o.avi':\n", "frame=1 time=1.00 bitrate=1\r",
                          "frame=2 time=2.00 bitrate=1\r", "video:5kB"}));
}

// The test class is declared in this .cpp, so its meta-object code is included at the end.
QTEST_GUILESS_MAIN(TestEncoderOutput)
#include "test_encoder_output.moc"
