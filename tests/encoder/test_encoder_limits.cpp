/*
 * Tests the helpers that read an input's audio and video format from ffmpeg's printed output and
 * that rewrite an ffmpeg argument list so each encoder gets values it accepts. Each data function
 * builds rows of options, a pretend input format and the arguments expected afterwards. The
 * matching test puts the options between a fixed head ("-y -i input") and a tail, runs one fit
 * with a lambda that stands for reading the input, and compares the list and whether the input was
 * read. The last test runs the real encoder program on generated clips and checks the result with
 * ffprobe.
 */
#include "EncoderLimits.h"
#include "TestClips.h"
#include "support/StringLists.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using EncoderLimits::AudioFormat;
using EncoderLimits::InputFormat;
using EncoderLimits::VideoFormat;

// Registers std::optional<AudioFormat> with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(std::optional<AudioFormat>)

namespace {

// Path of the encoder program that refusedChoicesConvert starts, built at compile time by joining
// the macro's directory string with the file name.
const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

// Returns the first stream in ffprobe's JSON whose codec_type equals type, keeping the file's
// stream order.
QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    // With no such stream the object is empty, so the caller's codec_name check fails against an
    // empty string rather than crashing.
    return {};
}

} // namespace

// What the encoder program does with choices an encoder would refuse.
class TestEncoderLimits : public QObject
{
    Q_OBJECT

private:
    // Scratch directory shared by every row and test; QTemporaryDir deletes it when the test
    // object is destroyed. Generated input clips are named by sample rate and channel count, so
    // rows with the same source reuse one clip.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void channelsOfLayout_data();
    void channelsOfLayout();
    void inputAudio_data();
    void inputAudio();
    void inputVideo_data();
    void inputVideo();
    void audioBitrate_data();
    void audioBitrate();
    void audioChannels_data();
    void audioChannels();
    void videoSize_data();
    void videoSize();
    void dvdAspect_data();
    void dvdAspect();
    // Has no data function: it runs once and checks that the combined fit reads the input only one
    // time.
    void fitsAskTheInputOnce();
    void videoTag_data();
    void videoTag();
    void refusedChoicesConvert_data();
    void refusedChoicesConvert();
};

void TestEncoderLimits::channelsOfLayout_data()
{
    // Named layouts map to fixed counts, "N channels" forms are read from their leading number,
    // and anything unrecognised gives 0. For example, 22.2 gives 22 + 2 = 24.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("channels");
    QTest::newRow("mono") << "mono" << 1;
    QTest::newRow("stereo") << "stereo" << 2;
    QTest::newRow("2.1") << "2.1" << 3;
    QTest::newRow("5.1(side)") << "5.1(side)" << 6;
    QTest::newRow("7.1(wide-side)") << "7.1(wide-side)" << 8;
    QTest::newRow("22.2") << "22.2" << 24;
    QTest::newRow("quad(side)") << "quad(side)" << 4;
    QTest::newRow("hexagonal") << "hexagonal" << 6;
    QTest::newRow("counted") << "3 channels" << 3;
    QTest::newRow("counted with order") << "4 channels (FL+FR+LFE+BC)" << 4;
    QTest::newRow("unknown") << "ambisonic 1" << 0;
    // A sample format such as fltp is not a layout and must give 0, not a guess.
    QTest::newRow("a sample format") << "fltp" << 0;
}

void TestEncoderLimits::channelsOfLayout()
{
    QFETCH(QString, layout);
    QFETCH(int, channels);
    QCOMPARE(EncoderLimits::ChannelsOfLayout(layout.toStdString()), channels);
}

void TestEncoderLimits::inputAudio_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("channels"); // 0: no audio found
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<QString>("layout");

    // A container header and a video stream line with no audio; each row appends its own audio
    // lines.
    const QByteArray head("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n"
                          "  Duration: 00:00:01.00, start: 0.000000, bitrate: 300 kb/s\n"
                          "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
                          "yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps\n");
    QTest::newRow("stereo") << head + "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / "
                                      "0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\n"
                            << 2 << 44100 << "stereo";
    // The line ends in CR LF, so the parser must not keep the CR as part of the sample format or
    // the layout.
    QTest::newRow("mono with CR LF") << head + "  Stream #0:1: Audio: pcm_s16le ([1][0][0][0] / "
                                               "0x0001), 8000 Hz, mono, s16, 128 kb/s\r\n"
                                     << 1 << 8000 << "mono";
    // Three audio streams: the one with the most channels wins (six, at 96000 Hz), even though it
    // is neither first nor last.
    QTest::newRow("the stream with most channels")
        << head + "  Stream #0:1: Audio: aac, 48000 Hz, stereo, fltp\n"
                  "  Stream #0:2: Audio: flac, 96000 Hz, 5.1(side), s32 (24 bit)\n"
                  "  Stream #0:3: Audio: mp3, 22050 Hz, mono, fltp\n"
        << 6 << 96000 << "5.1(side)";
    // Only ffmpeg's closing error line follows the header, so no audio is found.
    QTest::newRow("no audio") << head + "At least one output file must be specified\n"
                              << 0 << 0 << "";
    QTest::newRow("nothing") << QByteArray() << 0 << 0 << "";
}

void TestEncoderLimits::inputAudio()
{
    QFETCH(QByteArray, output);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(QString, layout);
    const std::optional<AudioFormat> found =
        EncoderLimits::InputAudioFromFfmpegOutput(output.toStdString());
    // A found result is expected exactly when the row gives a positive channel count; 0 stands for
    // no audio.
    QCOMPARE(found.has_value(), channels > 0);
    if (found) {
        QCOMPARE(found->channels, channels);
        QCOMPARE(found->sampleRate, sampleRate);
        QCOMPARE(QString::fromStdString(found->layout), layout);
    }
}

void TestEncoderLimits::inputVideo_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("shown"); // "WxH A:B", or empty: no video found

    // Header and audio stream lines shared by the rows; each row adds the video lines it needs.
    const QByteArray head("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n"
                          "  Duration: 00:00:01.00, start: 0.000000, bitrate: 300 kb/s\n");
    const QByteArray audio("  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 "
                           "Hz, stereo, fltp, 128 kb/s (default)\n");
    QTest::newRow("square pixels") << head +
                                          "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / "
                                          "0x31637661), yuv420p(tv, bt709, progressive), 640x360 "
                                          "[SAR 1:1 DAR 16:9], 25 fps, 25 tbr\n" +
                                          audio
                                   << "640x360 16:9";
    // With no DAR given, the aspect is the size reduced by its greatest common divisor: gcd(640,
    // 465) = 5, so 640x465 gives 128:93.
    QTest::newRow("odd size, no aspect given")
        << head + "  Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p, 640x465, 25 fps\n"
        << "640x465 128:93";
    // The display aspect in brackets wins over the stored size: 720x576 with SAR 64:45 is reported
    // as 16:9, not as 720:576 reduced to 5:4.
    QTest::newRow("a DVD's wide pixels")
        << head + "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, top first), "
                  "720x576 [SAR 64:45 DAR 16:9], 25 fps\n"
        << "720x576 16:9";
    // A rotation of -90 degrees in the stream's side data swaps the sides and the aspect:
    // 1920x1080 16:9 becomes 1080x1920 9:16.
    QTest::newRow("a phone's clip shown turned")
        << head +
               "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
               "yuv420p(tv, bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9], 30 fps\n"
               "    Metadata:\n"
               "      handler_name    : VideoHandle\n"
               "    Side data:\n"
               "      displaymatrix: rotation of -90.00 degrees\n" +
               audio
        << "1080x1920 9:16";
    // Side data belongs to the stream above it, so the turn of the 320x240 stream must not turn
    // the larger 640x480 one.
    QTest::newRow("the turn of another stream")
        << head + "  Stream #0:0: Video: h264, yuv420p, 640x480, 25 fps\n"
                  "  Stream #0:1: Video: h264, yuv420p, 320x240, 25 fps\n"
                  "    Side data:\n"
                  "      displaymatrix: rotation of 90.00 degrees\n"
        << "640x480 4:3";
    // The 1400x1400 picture is the largest by area but is marked attached pic, so it is skipped
    // and the 854x480 stream is chosen.
    QTest::newRow("the largest picture, not the cover")
        << head + "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\n"
                  "  Stream #0:1: Video: h264, yuv420p, 854x480 [SAR 1:1 DAR 427:240], 25 fps\n"
                  "  Stream #0:2: Video: mjpeg (Baseline), yuvj420p(pc), 1400x1400 [SAR 1:1 DAR "
                  "1:1], 90k tbn (attached pic)\n"
        << "854x480 427:240";
    QTest::newRow("no video") << head + audio << "";
    // "Video: a, b, 99x99" sits in a metadata comment, not on a Stream line, so it must not be
    // taken for a picture size.
    QTest::newRow("a size in the metadata")
        << "Input #0, matroska,webm, from 'clip.mkv':\n  Metadata:\n    comment         : "
           "Video: a, b, 99x99\n  Duration: 00:00:01.00\n" +
               audio
        << "";
}

void TestEncoderLimits::inputVideo()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, shown);
    const std::optional<VideoFormat> found =
        EncoderLimits::InputVideoFromFfmpegOutput(output.toStdString());
    // Formats the result as "WxH A:B" so a single comparison covers all four fields, and the empty
    // string stands for no video.
    const QString described = found ? QStringLiteral("%1x%2 %3:%4")
                                          .arg(found->width)
                                          .arg(found->height)
                                          .arg(found->aspectWidth)
                                          .arg(found->aspectHeight)
                                    : QString();
    QCOMPARE(described, shown);
}

void TestEncoderLimits::audioBitrate_data()
{
    QTest::addColumn<QString>("options");   // between the input and the output
    QTest::addColumn<int>("inputChannels"); // 0: the input cannot be read
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("inputAsked");

    // Opus takes at most 256 kbit/s a channel, whatever the sample rate.
    QTest::newRow("Opus, mono chosen") << "-c:a libopus -b:a 320k -ac 1" << 2 << 44100
                                       << "-c:a libopus -b:a 256000 -ac 1" << false;
    // With no -ac the input is read; one source channel caps 320k at 256000.
    QTest::newRow("Opus, mono source")
        << "-c:a libopus -b:a 320k" << 1 << 44100 << "-c:a libopus -b:a 256000" << true;
    // Two channels allow 2 x 256k = 512k, so 320k is left as written, but the input still had to
    // be read to learn that.
    QTest::newRow("Opus, stereo source")
        << "-c:a libopus -b:a 320k" << 2 << 44100 << "-c:a libopus -b:a 320k" << true;
    // When the input cannot be read the bit rate is kept rather than guessed.
    QTest::newRow("Opus, source unreadable")
        << "-c:a libopus -b:a 320k" << 0 << 0 << "-c:a libopus -b:a 320k" << true;
    // The later -c:a libopus overrides the earlier aac, and -ac 1 gives the count, so the input is
    // never read.
    QTest::newRow("Opus, the last codec counts")
        << "-c:a aac -b:a 320k -ac 1 -c:a libopus" << 2 << 48000
        << "-c:a aac -b:a 256000 -ac 1 -c:a libopus" << false;
    // Vorbis's bounds depend on the sample rate and the channels together.
    QTest::newRow("Vorbis 256k at 16 kHz") << "-c:a libvorbis -b:a 256k -ar 16000" << 2 << 44100
                                           << "-c:a libvorbis -b:a 200000 -ar 16000" << true;
    // Both -ar and -ac are given, so nothing is read from the input, and one channel at 24 kHz
    // caps 256k at 90000.
    QTest::newRow("Vorbis 256k at 24 kHz mono")
        << "-c:a libvorbis -ar 24000 -ac 1 -b:a 256k" << 2 << 44100
        << "-c:a libvorbis -ar 24000 -ac 1 -b:a 90000" << false;
    QTest::newRow("Vorbis 320k mono at 48 kHz")
        << "-c:a libvorbis -b:a 320k -ac 1 -ar 48000" << 2 << 44100
        << "-c:a libvorbis -b:a 240000 -ac 1 -ar 48000" << false;
    QTest::newRow("Vorbis within bounds")
        << "-c:a libvorbis -b:a 128k" << 2 << 44100 << "-c:a libvorbis -b:a 128k" << true;
    // A bound can also be a floor: six channels at 32 kHz raise 64k to 180000.
    QTest::newRow("Vorbis below the bound of six channels")
        << "-c:a libvorbis -b:a 64k" << 6 << 32000 << "-c:a libvorbis -b:a 180000" << true;
    // At 96 kHz the bit rate is dropped and replaced by -q:a 4, so the encoder picks its own rate.
    QTest::newRow("Vorbis at 96 kHz takes a quality")
        << "-c:a libvorbis -b:a 128k" << 2 << 96000 << "-c:a libvorbis -q:a 4" << true;
    // A quality already chosen makes the bit rate irrelevant, so nothing is changed and the input
    // is not read.
    QTest::newRow("Vorbis with a quality chosen")
        << "-c:a libvorbis -q:a 3 -b:a 320k -ac 1" << 2 << 44100
        << "-c:a libvorbis -q:a 3 -b:a 320k -ac 1" << false;
    QTest::newRow("other encoders untouched")
        << "-c:a aac -b:a 320k -ac 1" << 1 << 8000 << "-c:a aac -b:a 320k -ac 1" << false;
    // -an turns audio off, so no audio option is fitted and the input is not read.
    QTest::newRow("no audio") << "-c:a libopus -b:a 320k -ac 1 -an" << 2 << 44100
                              << "-c:a libopus -b:a 320k -ac 1 -an" << false;
    QTest::newRow("no bit rate") << "-c:a libopus -ac 1" << 2 << 44100 << "-c:a libopus -ac 1"
                                 << false;
    // A value that does not parse as a number is left alone.
    QTest::newRow("a bit rate that is no number")
        << "-c:a libopus -b:a lots -ac 1" << 2 << 44100 << "-c:a libopus -b:a lots -ac 1" << false;
}

void TestEncoderLimits::audioBitrate()
{
    QFETCH(QString, options);
    QFETCH(int, inputChannels);
    QFETCH(int, inputRate);
    QFETCH(QString, fitted);
    QFETCH(bool, inputAsked);
    // Each test row is spliced between this head and the tail, and only the middle part is
    // expected to change.
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mp4")};
    // An output whose name looks like an option is still the output.
    const QStringList tail{QStringLiteral("-ac")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    bool asked = false;
    // The lambda records that it was called, which is how each row checks whether the fit needed
    // the input; with 0 channels it returns nullopt, as an unreadable input would.
    EncoderLimits::FitAudioBitrate(arguments, [&]() -> std::optional<AudioFormat> {
        asked = true;
        if (inputChannels == 0)
            return std::nullopt;
        // The layout is left empty because bit rate fitting uses only the channel count and the
        // sample rate.
        return AudioFormat{inputChannels, inputRate, {}};
    });
    // The whole list is compared, so any change to the head or the tail fails the row as well.
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
    QCOMPARE(asked, inputAsked);
}

void TestEncoderLimits::audioChannels_data()
{
    QTest::addColumn<QString>("options");   // between the input and the output
    QTest::addColumn<int>("inputChannels"); // 0: the input cannot be read
    QTest::addColumn<QString>("inputLayout");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("inputAsked");

    // wmav2 gets -ac 2 appended after the existing options whenever the source has more than two
    // channels.
    QTest::newRow("WMA from 5.1") << "-c:a wmav2 -b:a 128k" << 6 << "5.1(side)"
                                  << "-c:a wmav2 -b:a 128k -ac 2" << true;
    QTest::newRow("WMA 1 from 7.1") << "-c:a wmav1" << 8 << "7.1"
                                    << "-c:a wmav1 -ac 2" << true;
    QTest::newRow("WMA from stereo") << "-c:a wmav2" << 2 << "stereo"
                                     << "-c:a wmav2" << true;
    // An explicit -ac, or -ch_layout in the next row, means the user chose; the input is then not
    // read and nothing is added.
    QTest::newRow("WMA, mono chosen") << "-c:a wmav2 -ac 1" << 6 << "5.1"
                                      << "-c:a wmav2 -ac 1" << false;
    QTest::newRow("WMA, a layout chosen") << "-c:a wmav2 -ch_layout stereo" << 6 << "5.1"
                                          << "-c:a wmav2 -ch_layout stereo" << false;
    QTest::newRow("WMA, no audio") << "-c:a wmav2 -an" << 6 << "5.1"
                                   << "-c:a wmav2 -an" << false;
    // An unreadable input leaves the arguments unchanged even though the encoder may refuse the
    // source.
    QTest::newRow("WMA, source unreadable") << "-c:a wmav2" << 0 << ""
                                            << "-c:a wmav2" << true;
    QTest::newRow("MP3 from 5.1") << "-c:a libmp3lame" << 6 << "5.1"
                                  << "-c:a libmp3lame -ac 2" << true;
    QTest::newRow("MPEG audio from quad") << "-c:a mp2" << 4 << "quad"
                                          << "-c:a mp2 -ac 2" << true;
    // ac3 is capped at six channels, so 7.1 gets -ac 6, while the following six-channel source is
    // left as it is.
    QTest::newRow("AC-3 from 7.1") << "-c:a ac3" << 8 << "7.1"
                                   << "-c:a ac3 -ac 6" << true;
    QTest::newRow("AC-3 from 5.1(side)") << "-c:a ac3" << 6 << "5.1(side)"
                                         << "-c:a ac3" << true;
    // flac is capped at eight, so sixteen channels get -ac 8.
    QTest::newRow("FLAC from 16 channels") << "-c:a flac" << 16 << "hexadecagonal"
                                           << "-c:a flac -ac 8" << true;
    // Opus and Vorbis carry only Vorbis's layouts, whatever the count.
    QTest::newRow("Opus from 5.1(side)") << "-c:a libopus -b:a 128k" << 6 << "5.1(side)"
                                         << "-c:a libopus -b:a 128k -ch_layout 5.1" << true;
    QTest::newRow("Opus from 5.1") << "-c:a libopus" << 6 << "5.1"
                                   << "-c:a libopus" << true;
    // Three channels in 2.1 are given the three-channel layout 3.0.
    QTest::newRow("Opus from 2.1") << "-c:a libopus" << 3 << "2.1"
                                   << "-c:a libopus -ch_layout 3.0" << true;
    // Sixteen channels go down to the largest layout carried, 7.1.
    QTest::newRow("Opus from 16 channels") << "-c:a libopus" << 16 << "hexadecagonal"
                                           << "-c:a libopus -ch_layout 7.1" << true;
    // A bare count with no channel order is mapped by count alone: four channels give quad.
    QTest::newRow("Opus from channels in no known order") << "-c:a libopus" << 4 << "4 channels"
                                                          << "-c:a libopus -ch_layout quad" << true;
    QTest::newRow("Vorbis from quad(side)") << "-c:a libvorbis" << 4 << "quad(side)"
                                            << "-c:a libvorbis -ch_layout quad" << true;
    QTest::newRow("Vorbis, stereo chosen") << "-c:a libvorbis -ac 2" << 6 << "5.1(side)"
                                           << "-c:a libvorbis -ac 2" << false;
    // aac takes all eight channels, so it is not even asked about the input.
    QTest::newRow("AAC takes them all") << "-c:a aac" << 8 << "7.1"
                                        << "-c:a aac" << false;
    QTest::newRow("no audio encoder named") << "-b:a 128k" << 6 << "5.1"
                                            << "-b:a 128k" << false;
    // "-ac" as the value of another option is no choice of channels.
    QTest::newRow("an -ac that is a value") << "-timecode -ac -c:a wmav2" << 6 << "5.1"
                                            << "-timecode -ac -c:a wmav2 -ac 2" << true;
}

void TestEncoderLimits::audioChannels()
{
    QFETCH(QString, options);
    QFETCH(int, inputChannels);
    QFETCH(QString, inputLayout);
    QFETCH(QString, fitted);
    QFETCH(bool, inputAsked);
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mkv")};
    const QStringList tail{QStringLiteral("out.wmv")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    bool asked = false;
    const std::optional<std::string> said =
        EncoderLimits::FitAudioChannels(arguments, [&]() -> std::optional<AudioFormat> {
            asked = true;
            if (inputChannels == 0)
                return std::nullopt;
            // The sample rate is fixed at 48000 because only the channel count and the layout
            // matter for this fit.
            return AudioFormat{inputChannels, 48000, inputLayout.toStdString()};
        });
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
    QCOMPARE(asked, inputAsked);
    // A change is said, naming what it added.
    QCOMPARE(said.has_value(), fitted != options);
    if (said) {
        // Every change in these rows is an append, so the added words are the tail of fitted past
        // the original options, and the description must end with them.
        const QStringList added = fitted.mid(options.size()).split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(QString::fromStdString(*said).endsWith(added.join(u' ')), said->c_str());
    }
}

void TestEncoderLimits::videoSize_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("inputSize"); // empty: the input cannot be read
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("inputAsked");

    // H.264 needs both sides even; the odd height 465 goes one up to 466.
    QTest::newRow("H.264 from 640x465") << "-c:v libx264"
                                        << "640x465"
                                        << "-c:v libx264 -s 640x466" << true;
    QTest::newRow("H.264 from 84x33") << "-c:v libx264"
                                      << "84x33"
                                      << "-c:v libx264 -s 84x34" << true;
    QTest::newRow("H.264 from 640x463") << "-c:v libx264"
                                        << "640x463"
                                        << "-c:v libx264 -s 640x464" << true;
    // One side odd: one up keeps the proportions nearer than one down. Both:
    // 86x34 is nearer 85:33 than 84x32 is.
    QTest::newRow("both sides odd") << "-c:v libx265"
                                    << "85x33"
                                    << "-c:v libx265 -s 86x34" << true;
    // A one-pixel side goes up to 2, never down to 0.
    QTest::newRow("one pixel high") << "-c:v libx264"
                                    << "2x1"
                                    << "-c:v libx264 -s 2x2" << true;
    QTest::newRow("Xvid from 641x480") << "-c:v libxvid"
                                       << "641x480"
                                       << "-c:v libxvid -s 642x480" << true;
    // An odd size already chosen with -s is fitted itself (405 to 406), and the input is not read.
    QTest::newRow("an odd size chosen") << "-c:v libx264 -s 720x405"
                                        << "640x480"
                                        << "-c:v libx264 -s 720x406" << false;
    QTest::newRow("an even size chosen") << "-c:v libx264 -s 720x404"
                                         << "641x481"
                                         << "-c:v libx264 -s 720x404" << false;
    // A size given by name such as hd720 is not parsed, so it is left as it is.
    QTest::newRow("a size by name") << "-c:v libx264 -s hd720"
                                    << "641x481"
                                    << "-c:v libx264 -s hd720" << false;
    // WMV needs an even width only.
    QTest::newRow("WMV from 85x33") << "-c:v wmv2"
                                    << "85x33"
                                    << "-c:v wmv2 -s 86x33" << true;
    // The width 640 is already even, so the odd height 465 needs no change.
    QTest::newRow("WMV from 640x465") << "-c:v wmv1"
                                      << "640x465"
                                      << "-c:v wmv1" << true;
    QTest::newRow("even source") << "-c:v libx264"
                                 << "640x480"
                                 << "-c:v libx264" << true;
    QTest::newRow("MPEG-4 takes odd sizes") << "-c:v mpeg4"
                                            << "640x465"
                                            << "-c:v mpeg4" << false;
    // yadif keeps the picture size, so the input size still applies and the input is read.
    QTest::newRow("deinterlaced") << "-c:v libx264 -vf yadif"
                                  << "640x465"
                                  << "-c:v libx264 -vf yadif -s 640x466" << true;
    // A crop filter sets the output size itself, so the input is not read and no -s is added.
    QTest::newRow("a filter that sets the size") << "-c:v libx264 -vf crop=100:101"
                                                 << "640x465"
                                                 << "-c:v libx264 -vf crop=100:101" << false;
    QTest::newRow("no video") << "-c:v libx264 -vn"
                              << "640x465"
                              << "-c:v libx264 -vn" << false;
    // Unreadable input: the lambda gets an empty size, which splits into one part and so returns
    // nullopt.
    QTest::newRow("source unreadable") << "-c:v libx264"
                                       << ""
                                       << "-c:v libx264" << true;
}

void TestEncoderLimits::videoSize()
{
    QFETCH(QString, options);
    QFETCH(QString, inputSize);
    QFETCH(QString, fitted);
    QFETCH(bool, inputAsked);
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mkv")};
    const QStringList tail{QStringLiteral("out.mp4")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    bool asked = false;
    const std::optional<std::string> said =
        EncoderLimits::FitVideoSize(arguments, [&]() -> std::optional<VideoFormat> {
            asked = true;
            // The row's "WxH" text is split at x; anything other than two parts counts as an
            // unreadable input.
            const QStringList size = inputSize.split(u'x');
            if (size.size() != 2)
                return std::nullopt;
            // The aspect is left at 0 because only the size matters for this fit.
            return VideoFormat{size[0].toInt(), size[1].toInt(), 0, 0};
        });
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
    QCOMPARE(asked, inputAsked);
    QCOMPARE(said.has_value(), fitted != options);
}

void TestEncoderLimits::dvdAspect_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("inputAspect"); // empty: the input cannot be read
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("inputAsked");

    // Options of a DVD output; the fit only acts when -f is dvd or vob.
    const QString dvd = QStringLiteral("-c:v mpeg2video -s 720x576 -f dvd");
    QTest::newRow("4:3") << dvd << "4:3" << dvd + " -aspect 4:3" << true;
    QTest::newRow("16:9") << dvd << "16:9" << dvd + " -aspect 16:9" << true;
    // 3:2 is 1.5, which is 0.17 from 4:3 (1.33) but 0.28 from 16:9 (1.78), so 4:3 is chosen.
    QTest::newRow("3:2 is nearer 4:3") << dvd << "3:2" << dvd + " -aspect 4:3" << true;
    // 37:20 is 1.85, which is 0.07 from 16:9 and 0.52 from 4:3, so 16:9 is chosen.
    QTest::newRow("1.85:1 is nearer 16:9") << dvd << "37:20" << dvd + " -aspect 16:9" << true;
    QTest::newRow("scope") << dvd << "12:5" << dvd + " -aspect 16:9" << true;
    // An upright 9:16 (0.56) is nearer 4:3 than 16:9, so even a turned picture gets one of the two
    // DVD aspects.
    QTest::newRow("upright") << dvd << "9:16" << dvd + " -aspect 4:3" << true;
    QTest::newRow("the vob muxer") << "-f vob"
                                   << "16:9"
                                   << "-f vob -aspect 16:9" << true;
    QTest::newRow("an aspect chosen") << dvd + " -aspect 16:9"
                                      << "4:3" << dvd + " -aspect 16:9" << false;
    // An MPEG program stream with -f mpeg is not treated as a DVD, so the input is not read.
    QTest::newRow("not a DVD") << "-c:v mpeg2video -f mpeg"
                               << "4:3"
                               << "-c:v mpeg2video -f mpeg" << false;
    QTest::newRow("no video") << dvd + " -vn"
                              << "4:3" << dvd + " -vn" << false;
    QTest::newRow("source unreadable") << dvd << "" << dvd << true;
}

void TestEncoderLimits::dvdAspect()
{
    QFETCH(QString, options);
    QFETCH(QString, inputAspect);
    QFETCH(QString, fitted);
    QFETCH(bool, inputAsked);
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mkv")};
    const QStringList tail{QStringLiteral("out.mpg")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    bool asked = false;
    EncoderLimits::FitDvdAspect(arguments, [&]() -> std::optional<VideoFormat> {
        asked = true;
        const QStringList aspect = inputAspect.split(u':');
        if (aspect.size() != 2)
            return std::nullopt;
        // Width and height are fixed at 720x576; only the aspect parsed from the row changes.
        return VideoFormat{720, 576, aspect[0].toInt(), aspect[1].toInt()};
    });
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
    QCOMPARE(asked, inputAsked);
}

void TestEncoderLimits::fitsAskTheInputOnce()
{
    // Sixteen channels at 32 kHz into Vorbis: the layout goes down to 7.1,
    // and the bit rate's bounds are those of its eight channels.
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mkv")};
    // Video is H.264 and audio is Vorbis at 64k, so the bit rate, the size and the layout all need
    // the input.
    const QStringList options{"-c:v", "libx264", "-c:a", "libvorbis", "-b:a", "64k"};
    const QStringList tail{QStringLiteral("out.mkv")};
    std::vector<std::string> arguments = StringLists::ToStd(head + options + tail);
    int asked = 0;
    const std::vector<std::string> fits =
        EncoderLimits::FitConversion(arguments, [&asked]() -> InputFormat {
            ++asked;
            // 85x33 is odd on both sides and sixteen channels exceed Vorbis's layouts, so each of
            // the three fits has work to do.
            return {AudioFormat{16, 32000, "hexadecagonal"}, VideoFormat{85, 33, 85, 33}};
        });
    QCOMPARE(asked, 1);
    // 64k is raised to 240000, which matches the 30000 a channel implied by the six-channel row's
    // 180000 times eight channels; -s 86x34 and -ch_layout 7.1 are appended in that order.
    const QStringList fitted{"-c:v",   "libx264", "-c:a",  "libvorbis",  "-b:a",
                             "240000", "-s",      "86x34", "-ch_layout", "7.1"};
    QCOMPARE(StringLists::FromStd(arguments), head + fitted + tail);
    // One entry is returned for each of the three changes.
    QCOMPARE(fits.size(), std::size_t(3));
}

void TestEncoderLimits::videoTag_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("fitted");
    // msmpeg4v2 with a foreign tag loses both the -tag:v option and its value, whether it comes
    // before or after the encoder.
    QTest::newRow("MS MPEG-4 v2 with XVID") << "-c:v msmpeg4v2 -b:v 1500k -tag:v XVID"
                                            << "-c:v msmpeg4v2 -b:v 1500k";
    QTest::newRow("MS MPEG-4 v2 with dx50") << "-tag:v dx50 -c:v msmpeg4v2"
                                            << "-c:v msmpeg4v2";
    // mpeg4 and libxvid accept other tags, so theirs are kept.
    QTest::newRow("MPEG-4 Part 2 with XVID") << "-c:v mpeg4 -tag:v XVID"
                                             << "-c:v mpeg4 -tag:v XVID";
    QTest::newRow("Xvid with DX50") << "-c:v libxvid -tag:v DX50"
                                    << "-c:v libxvid -tag:v DX50";
    // The encoder's own tag, MP42, is left in place.
    QTest::newRow("the encoder's own FourCC") << "-c:v msmpeg4v2 -tag:v MP42"
                                              << "-c:v msmpeg4v2 -tag:v MP42";
    QTest::newRow("no encoder named") << "-tag:v XVID"
                                      << "-tag:v XVID";
    // A "-tag:v" that is an option's value is that option's: taking it and
    // the word after it away would make a bare word of what follows, which
    // ffmpeg takes for a second output.
    QTest::newRow("a tag option as a value") << "-c:v msmpeg4v2 -timecode -tag:v -an -vtag XVID"
                                             << "-c:v msmpeg4v2 -timecode -tag:v -an";
}

void TestEncoderLimits::videoTag()
{
    QFETCH(QString, options);
    QFETCH(QString, fitted);
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mp4")};
    const QStringList tail{QStringLiteral("out.avi")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    // This fit needs nothing from the input, so it takes no lambda.
    EncoderLimits::FitVideoTag(arguments);
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
}

void TestEncoderLimits::refusedChoicesConvert_data()
{
    QTest::addColumn<QString>("source"); // sample rate and channels
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("codec"); // of the stream checked
    QTest::addColumn<QString>("field"); // what ffprobe must report for it
    QTest::addColumn<QString>("value");

    // Each row gives the source's sample rate and channel count, the options, the output
    // extension, and a stream field that ffprobe must report with the given value once the
    // conversion has succeeded.
    QTest::newRow("Opus 320k from a mono source") << "44100 1"
                                                  << "-c:a libopus -b:a 320k"
                                                  << "mkv"
                                                  << "opus"
                                                  << "channels"
                                                  << "1";
    QTest::newRow("Vorbis from 96 kHz") << "96000 2"
                                        << "-c:a libvorbis -b:a 192k"
                                        << "webm"
                                        << "vorbis"
                                        << "sample_rate"
                                        << "96000";
    QTest::newRow("Vorbis 256k at 16 kHz") << "44100 2"
                                           << "-c:a libvorbis -b:a 256k -ar 16000"
                                           << "webm"
                                           << "vorbis"
                                           << "sample_rate"
                                           << "16000";
    QTest::newRow("Vorbis 64k, six channels at 32 kHz") << "32000 6"
                                                        << "-c:a libvorbis -b:a 64k"
                                                        << "mkv"
                                                        << "vorbis"
                                                        << "channels"
                                                        << "6";
    // The XVID tag must be dropped, so the output carries the encoder's own tag, MP42.
    QTest::newRow("MS MPEG-4 v2 with FourCC XVID") << "44100 2"
                                                   << "-c:v msmpeg4v2 -tag:v XVID"
                                                   << "avi"
                                                   << "msmpeg4v2"
                                                   << "codec_tag_string"
                                                   << "MP42";
}

void TestEncoderLimits::refusedChoicesConvert()
{
    QFETCH(QString, source);
    QFETCH(QString, options);
    QFETCH(QString, type);
    QFETCH(QString, codec);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QStringList format = source.split(u' ');
    // The clip's name is built from its rate and channel count, so two rows with the same source
    // reuse one file in m_dir.
    const QString input = m_dir.filePath(QStringLiteral("in %1 %2.mkv").arg(format[0], format[1]));
    if (!QFile::exists(input)) {
        QString log;
        // Makes a half-second 160x120 clip with flac audio at the row's rate and channel count,
        // showing the tool's log if that fails.
        QVERIFY2(TestClips::Make(input, 0.5, QStringLiteral("160x120"),
                                 {QStringLiteral("-ar"), format[0], QStringLiteral("-ac"),
                                  format[1], QStringLiteral("-c:a"), QStringLiteral("flac")},
                                 &log),
                 qPrintable(log));
    }
    const QString output = m_dir.filePath(QStringLiteral("out.") + type);
    QProcess encoder;
    // Merging stdout and stderr keeps the whole ffmpeg-style log in one buffer for the failure
    // message below.
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // Here the options are split without skipping empty parts; the rows contain single spaces
    // only, so no empty argument arises.
    encoder.start(EncoderPath, QStringList{QStringLiteral("-y"), QStringLiteral("-i"), input} +
                                   options.split(u' ') + QStringList{output});
    // Allows two minutes for the conversion; a timeout fails the row rather than blocking.
    QVERIFY(encoder.waitForFinished(120000));
    const QByteArray log = encoder.readAll();
    // Only the last 1500 characters of the log are shown, which is where the error usually is.
    QVERIFY2(encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0,
             log.right(1500).constData());
    const QJsonObject probe = TestClips::Probe(output);
    const QString streamType =
        codec == QLatin1String("msmpeg4v2") ? QStringLiteral("video") : QStringLiteral("audio");
    const QJsonObject stream = firstStream(probe, streamType);
    QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), codec);
    const QJsonValue found = stream.value(field);
    // The field may arrive as a JSON string or as a number, so both are compared as text; a number
    // is read as an int.
    QCOMPARE(found.isString() ? found.toString() : QString::number(found.toInt()), value);
}

// Creates a console application with no GUI and runs every private slot, each with its data rows.
QTEST_GUILESS_MAIN(TestEncoderLimits)
#include "test_encoder_limits.moc"
