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

Q_DECLARE_METATYPE(std::optional<AudioFormat>)

namespace {

const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

} // namespace

// What the encoder program does with choices an encoder would refuse.
class TestEncoderLimits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void channelsOfLayout_data();
    void channelsOfLayout();
    void inputAudio_data();
    void inputAudio();
    void audioBitrate_data();
    void audioBitrate();
    void videoTag_data();
    void videoTag();
    void refusedChoicesConvert_data();
    void refusedChoicesConvert();
};

void TestEncoderLimits::channelsOfLayout_data()
{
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

    const QByteArray head("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n"
                          "  Duration: 00:00:01.00, start: 0.000000, bitrate: 300 kb/s\n"
                          "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
                          "yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps\n");
    QTest::newRow("stereo") << head + "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / "
                                      "0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\n"
                            << 2 << 44100;
    QTest::newRow("mono with CR LF") << head + "  Stream #0:1: Audio: pcm_s16le ([1][0][0][0] / "
                                               "0x0001), 8000 Hz, mono, s16, 128 kb/s\r\n"
                                     << 1 << 8000;
    QTest::newRow("the stream with most channels")
        << head + "  Stream #0:1: Audio: aac, 48000 Hz, stereo, fltp\n"
                  "  Stream #0:2: Audio: flac, 96000 Hz, 5.1(side), s32 (24 bit)\n"
                  "  Stream #0:3: Audio: mp3, 22050 Hz, mono, fltp\n"
        << 6 << 96000;
    QTest::newRow("no audio") << head + "At least one output file must be specified\n" << 0 << 0;
    QTest::newRow("nothing") << QByteArray() << 0 << 0;
}

void TestEncoderLimits::inputAudio()
{
    QFETCH(QByteArray, output);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    const std::optional<AudioFormat> found =
        EncoderLimits::InputAudioFromFfmpegOutput(output.toStdString());
    QCOMPARE(found.has_value(), channels > 0);
    if (found) {
        QCOMPARE(found->channels, channels);
        QCOMPARE(found->sampleRate, sampleRate);
    }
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
    QTest::newRow("Opus, mono source")
        << "-c:a libopus -b:a 320k" << 1 << 44100 << "-c:a libopus -b:a 256000" << true;
    QTest::newRow("Opus, stereo source")
        << "-c:a libopus -b:a 320k" << 2 << 44100 << "-c:a libopus -b:a 320k" << true;
    QTest::newRow("Opus, source unreadable")
        << "-c:a libopus -b:a 320k" << 0 << 0 << "-c:a libopus -b:a 320k" << true;
    QTest::newRow("Opus, the last codec counts")
        << "-c:a aac -b:a 320k -ac 1 -c:a libopus" << 2 << 48000
        << "-c:a aac -b:a 256000 -ac 1 -c:a libopus" << false;
    // Vorbis's bounds depend on the sample rate and the channels together.
    QTest::newRow("Vorbis 256k at 16 kHz") << "-c:a libvorbis -b:a 256k -ar 16000" << 2 << 44100
                                           << "-c:a libvorbis -b:a 200000 -ar 16000" << true;
    QTest::newRow("Vorbis 256k at 24 kHz mono")
        << "-c:a libvorbis -ar 24000 -ac 1 -b:a 256k" << 2 << 44100
        << "-c:a libvorbis -ar 24000 -ac 1 -b:a 90000" << false;
    QTest::newRow("Vorbis 320k mono at 48 kHz")
        << "-c:a libvorbis -b:a 320k -ac 1 -ar 48000" << 2 << 44100
        << "-c:a libvorbis -b:a 240000 -ac 1 -ar 48000" << false;
    QTest::newRow("Vorbis within bounds")
        << "-c:a libvorbis -b:a 128k" << 2 << 44100 << "-c:a libvorbis -b:a 128k" << true;
    QTest::newRow("Vorbis below the bound of six channels")
        << "-c:a libvorbis -b:a 64k" << 6 << 32000 << "-c:a libvorbis -b:a 180000" << true;
    QTest::newRow("Vorbis at 96 kHz takes a quality")
        << "-c:a libvorbis -b:a 128k" << 2 << 96000 << "-c:a libvorbis -q:a 4" << true;
    QTest::newRow("Vorbis with a quality chosen")
        << "-c:a libvorbis -q:a 3 -b:a 320k -ac 1" << 2 << 44100
        << "-c:a libvorbis -q:a 3 -b:a 320k -ac 1" << false;
    QTest::newRow("other encoders untouched")
        << "-c:a aac -b:a 320k -ac 1" << 1 << 8000 << "-c:a aac -b:a 320k -ac 1" << false;
    QTest::newRow("no audio") << "-c:a libopus -b:a 320k -ac 1 -an" << 2 << 44100
                              << "-c:a libopus -b:a 320k -ac 1 -an" << false;
    QTest::newRow("no bit rate") << "-c:a libopus -ac 1" << 2 << 44100 << "-c:a libopus -ac 1"
                                 << false;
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
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.mp4")};
    // An output whose name looks like an option is still the output.
    const QStringList tail{QStringLiteral("-ac")};
    std::vector<std::string> arguments =
        StringLists::ToStd(head + options.split(u' ', Qt::SkipEmptyParts) + tail);
    bool asked = false;
    EncoderLimits::FitAudioBitrate(arguments, [&]() -> std::optional<AudioFormat> {
        asked = true;
        if (inputChannels == 0)
            return std::nullopt;
        return AudioFormat{inputChannels, inputRate};
    });
    QCOMPARE(StringLists::FromStd(arguments), head + fitted.split(u' ', Qt::SkipEmptyParts) + tail);
    QCOMPARE(asked, inputAsked);
}

void TestEncoderLimits::videoTag_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("MS MPEG-4 v2 with XVID") << "-c:v msmpeg4v2 -b:v 1500k -tag:v XVID"
                                            << "-c:v msmpeg4v2 -b:v 1500k";
    QTest::newRow("MS MPEG-4 v2 with dx50") << "-tag:v dx50 -c:v msmpeg4v2"
                                            << "-c:v msmpeg4v2";
    QTest::newRow("MPEG-4 Part 2 with XVID") << "-c:v mpeg4 -tag:v XVID"
                                             << "-c:v mpeg4 -tag:v XVID";
    QTest::newRow("Xvid with DX50") << "-c:v libxvid -tag:v DX50"
                                    << "-c:v libxvid -tag:v DX50";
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
    const QString input = m_dir.filePath(QStringLiteral("in %1 %2.mkv").arg(format[0], format[1]));
    if (!QFile::exists(input)) {
        QString log;
        QVERIFY2(TestClips::Make(input, 0.5, QStringLiteral("160x120"),
                                 {QStringLiteral("-ar"), format[0], QStringLiteral("-ac"),
                                  format[1], QStringLiteral("-c:a"), QStringLiteral("flac")},
                                 &log),
                 qPrintable(log));
    }
    const QString output = m_dir.filePath(QStringLiteral("out.") + type);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(EncoderPath, QStringList{QStringLiteral("-y"), QStringLiteral("-i"), input} +
                                   options.split(u' ') + QStringList{output});
    QVERIFY(encoder.waitForFinished(120000));
    const QByteArray log = encoder.readAll();
    QVERIFY2(encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0,
             log.right(1500).constData());
    const QJsonObject probe = TestClips::Probe(output);
    const QString streamType =
        codec == QLatin1String("msmpeg4v2") ? QStringLiteral("video") : QStringLiteral("audio");
    const QJsonObject stream = firstStream(probe, streamType);
    QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), codec);
    const QJsonValue found = stream.value(field);
    QCOMPARE(found.isString() ? found.toString() : QString::number(found.toInt()), value);
}

QTEST_GUILESS_MAIN(TestEncoderLimits)
#include "test_encoder_limits.moc"
