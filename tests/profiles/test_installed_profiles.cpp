/*
 * Runs every installed profile in the program's Profiles folder through the encoder program at
 * ProgramDir/wmaspi.dll and checks the files it writes. initTestCase makes the source clips that
 * the other tests share through m_dir, so it must run first. Each data function lists the profiles
 * together with the captions of their "Video Codec" and "Audio Codec" parameters. The matching
 * test reads the profile, builds the shown editor values and gets the argument text. It then runs
 * the encoder and inspects the output through TestClips::Probe. The checks cover the container,
 * duration, codecs, frame size, channel count and DVD display aspect.
 */
#include "ProfileOutputs.h"
#include "TestClips.h"
#include "profiles/EncoderArgs.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The string comes from the compile-time macro KORVEL_PROGRAM_DIR, so the tests look at whatever
// folder the build names.
const QString ProgramDir = QStringLiteral(KORVEL_PROGRAM_DIR);

QString encoderPath()
{
    return ProgramDir + QStringLiteral("/wmaspi.dll");
}

using ProfileOutputs::CodecOfEncoder;
using ProfileOutputs::Container;
using ProfileOutputs::ContainerOfType;

const ProfileParameter *findParameter(const Profile &profile, const QString &name)
{
    // Names match exactly, including case, and the first match is returned. The pointer points
    // into the profile, so it is valid only while that profile lives.
    for (const ProfileParameter &p : profile.parameters) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// What the loaded editors show, with one parameter set to another caption.
EditorValues shownValues(const Profile &profile, const QString &name, const QString &caption)
{
    // The values start as the editors show them after loading. An empty name matches only a
    // parameter whose name is empty, so the "default choices" rows keep the loaded values.
    EditorValues values = EditorValues::ShownAfterLoad(profile);
    for (const ProfileParameter &p : profile.parameters) {
        if (p.name == name)
            values.Set(p.sort, p.name, caption);
    }
    return values;
}

// The encoder's value for the codec parameter as the editors show it.
QString chosenEncoder(const Profile &profile, const QString &name, const EditorValues &shown)
{
    const ProfileParameter *p = findParameter(profile, name);
    if (!p)
        return {};
    // indexOf matches case exactly and gives -1 when the shown value is not a caption.
    // QList::value(-1), or an index past the end of the value list, returns an empty string.
    const qsizetype k = p->captions().indexOf(shown.Value(p->sort, name));
    // For example, if "Codec B" is caption 1, this returns value 1. An empty result means no
    // encoder is chosen for this parameter.
    return p->values().value(k);
}

// Runs the encoder program on input with a profile's argument text; its
// output when it fails, else nothing.
QString runEncoder(const QString &input, const QString &args, const QString &output)
{
    // The old file is removed first, so output left by an earlier row cannot be mistaken for this
    // run's output.
    QFile::remove(output);
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), input};
    // The argument text is split on blanks, so a value that contains blanks reaches the encoder as
    // several arguments. Paths are passed as single arguments, so the blanks in the clip and
    // output names stay intact.
    arguments << args.split(u' ', Qt::SkipEmptyParts) << output;
    QProcess encoder;
    // Merging the channels puts the encoder's error output into the log returned on failure.
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(encoderPath(), arguments);
    // The wait is 300000 ms, which is five minutes, for each run.
    if (!encoder.waitForFinished(300000))
        return QStringLiteral("the encoder program did not end");
    const QString log = QString::fromUtf8(encoder.readAll());
    if (encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0)
        return {};
    // Only the last 2000 characters of the log are kept, after the argument text that caused them.
    return args + u'\n' + log.right(2000);
}

QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    // When no stream has this type, an empty object is returned, so its width, height and channel
    // count read as 0.
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

QByteArray fileHead(const QString &path)
{
    QFile file(path);
    // The first 64 bytes are enough to find the container's docType marker. An unreadable file
    // gives an empty array, which contains no marker.
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

} // namespace

class TestInstalledProfiles : public QObject
{
    Q_OBJECT

private:
    // The directory lives as long as the test object, so the clips made in initTestCase last for
    // every test.
    QTemporaryDir m_dir;
    // convert expects output made from this clip to last over 1.5, so the clip's length must allow
    // that.
    QString m_clip;
    // Sources as cameras, broadcasts and screen recorders make them: 5.1
    // sound at 640x465, and 7.1 sound at 84x33.
    QString m_surround;
    // The 84x33 source with 7.1 sound.
    QString m_small;

private Q_SLOTS:
    void initTestCase();
    void installedSet();
    void convert_data();
    void convert();
    void surroundAndOddSizes_data();
    void surroundAndOddSizes();
    void dvdKeepsTheSourceAspect_data();
    void dvdKeepsTheSourceAspect();
};

void TestInstalledProfiles::initTestCase()
{
    // Without the encoder program, every test would fail, so the run stops here with its path.
    QVERIFY2(QFileInfo(encoderPath()).isExecutable(),
             qPrintable(QStringLiteral("no encoder program at ") + encoderPath()));
    m_clip = m_dir.filePath(QStringLiteral("clip in.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(m_clip, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    m_surround = m_dir.filePath(QStringLiteral("surround 640x465.mkv"));
    // FLAC sound and FFV1 video in Matroska keep the source's own channels and frame size, so the
    // tests see exactly what the profiles change.
    QVERIFY2(
        TestClips::Make(m_surround, 0.5, QStringLiteral("640x465"),
                        {QStringLiteral("-af"), QStringLiteral("aformat=channel_layouts=5.1(side)"),
                         QStringLiteral("-c:a"), QStringLiteral("flac"), QStringLiteral("-c:v"),
                         QStringLiteral("ffv1")},
                        &log),
        qPrintable(log));
    m_small = m_dir.filePath(QStringLiteral("small 84x33.mkv"));
    QVERIFY2(TestClips::Make(m_small, 0.5, QStringLiteral("84x33"),
                             {QStringLiteral("-af"), QStringLiteral("aformat=channel_layouts=7.1"),
                              QStringLiteral("-c:a"), QStringLiteral("flac"),
                              QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                             &log),
             qPrintable(log));
}

void TestInstalledProfiles::installedSet()
{
    // Only plain files ending in .apf count as installed profiles.
    const QStringList files = QDir(ProgramDir + QStringLiteral("/Profiles"))
                                  .entryList({QStringLiteral("*.apf")}, QDir::Files);
    QStringList types;
    for (const QString &file : files) {
        const ProfileReadResult read =
            ReadProfile(ProgramDir + QStringLiteral("/Profiles/") + file);
        // One unreadable profile fails the whole test.
        QVERIFY2(read.ok(), qPrintable(read.error));
        types << read.profile.type;
    }
    // Each of these eight types must be the type of at least one installed profile.
    for (const char *type : {"wmv", "mp4", "avi", "mpg", "mov", "webm", "mkv", "mp3"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

void TestInstalledProfiles::convert_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("caption");

    const QDir profiles(ProgramDir + QStringLiteral("/Profiles"));
    for (const QString &file : profiles.entryList({QStringLiteral("*.apf")}, QDir::Files)) {
        const QString path = profiles.filePath(file);
        // Every profile gets one row with its loaded choices, even one that fails to read, and
        // convert then reports the read error.
        QTest::addRow("%s, default choices", qPrintable(file)) << path << QString() << QString();
        // A failed read here gives a profile with no parameters, so it adds no caption rows.
        const Profile profile = ReadProfile(path).profile;
        for (const QString &name : {QStringLiteral("Video Codec"), QStringLiteral("Audio Codec")}) {
            const ProfileParameter *p = findParameter(profile, name);
            // A profile without this parameter adds no rows for it.
            for (const QString &caption : p ? p->captions() : QStringList()) {
                QTest::addRow("%s, %s %s", qPrintable(file), qPrintable(name), qPrintable(caption))
                    << path << name << caption;
            }
        }
    }
}

void TestInstalledProfiles::convert()
{
    QFETCH(QString, path);
    QFETCH(QString, parameter);
    QFETCH(QString, caption);
    const ProfileReadResult read = ReadProfile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Profile &profile = read.profile;
    const EditorValues shown = shownValues(profile, parameter, caption);
    const Result<QString> args = ArgumentTextOfFile(path, shown);
    QVERIFY2(args.ok(), qPrintable(args.error()));

    // The blank in the output name is kept, because the path is passed as one argument.
    const QString output = m_dir.filePath(QStringLiteral("out put.") + profile.type);
    QFile::remove(output);
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), m_clip};
    arguments << args.value().split(u' ', Qt::SkipEmptyParts) << output;
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(encoderPath(), arguments);
    QVERIFY(encoder.waitForFinished(300000));
    const QString log = QString::fromUtf8(encoder.readAll());
    QVERIFY2(encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0,
             qPrintable(args.value() + u'\n' + log.right(2000)));

    const QJsonObject probe = TestClips::Probe(output);
    // An empty probe result means the output could not be read as media at all.
    QVERIFY2(!probe.isEmpty(), qPrintable(QStringLiteral("ffprobe cannot read ") + output));
    const Container container = ContainerOfType(profile.type);
    // A profile type that ContainerOfType does not know fails here, before any format check.
    QVERIFY2(!container.formatName.isEmpty(),
             qPrintable(QStringLiteral("unknown type ") + profile.type));
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    QCOMPARE(format.value(QStringLiteral("format_name")).toString(), container.formatName);
    // The brand and docType checks run only for containers that define them.
    if (!container.brand.isEmpty()) {
        QCOMPARE(format.value(QStringLiteral("tags"))
                     .toObject()
                     .value(QStringLiteral("major_brand"))
                     .toString(),
                 container.brand);
    }
    if (!container.docType.isEmpty())
        QVERIFY(fileHead(output).contains(container.docType));
    // The source clip is longer than the 1.5 checked here.
    QVERIFY(TestClips::Duration(probe) > 1.5);

    for (const QString &type : {QStringLiteral("video"), QStringLiteral("audio")}) {
        const QString name = type == QLatin1String("video") ? QStringLiteral("Video Codec")
                                                            : QStringLiteral("Audio Codec");
        const QString encoderName = chosenEncoder(profile, name, shown);
        // When no encoder is chosen, the output must have no stream of that type at all.
        const QStringList expected =
            encoderName.isEmpty() ? QStringList() : QStringList{CodecOfEncoder(encoderName)};
        // An encoder that CodecOfEncoder cannot map fails here with its name, instead of failing
        // later in a list comparison.
        QVERIFY2(encoderName.isEmpty() || !expected[0].isEmpty(),
                 qPrintable(QStringLiteral("no codec known for the encoder ") + encoderName));
        QCOMPARE(TestClips::CodecNames(probe, type), expected);
    }
}

void TestInstalledProfiles::surroundAndOddSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("small"); // the 84x33 7.1 source, else the 640x465 5.1 one

    const QDir profiles(ProgramDir + QStringLiteral("/Profiles"));
    for (const QString &file : profiles.entryList({QStringLiteral("*.apf")}, QDir::Files)) {
        const QString path = profiles.filePath(file);
        const Profile profile = ReadProfile(path).profile;
        // The first choice, with an empty name and caption, stands for the profile's loaded
        // choices.
        QList<QPair<QString, QString>> choices{{QString(), QString()}};
        for (const QString &name : {QStringLiteral("Video Codec"), QStringLiteral("Audio Codec")}) {
            const ProfileParameter *p = findParameter(profile, name);
            for (const QString &caption : p ? p->captions() : QStringList())
                choices.append({name, caption});
        }
        for (const auto &[name, caption] : choices) {
            // Every choice is run once on each source, so each profile gets two rows plus two for
            // every caption.
            for (const bool small : {false, true}) {
                QTest::addRow("%s, %s %s, %s", qPrintable(file),
                              name.isEmpty() ? "default choices" : qPrintable(name),
                              qPrintable(caption), small ? "7.1 84x33" : "5.1 640x465")
                    << path << name << caption << small;
            }
        }
    }
}

void TestInstalledProfiles::surroundAndOddSizes()
{
    QFETCH(QString, path);
    QFETCH(QString, parameter);
    QFETCH(QString, caption);
    QFETCH(bool, small);
    // What each encoder makes of the sources: the frame size it takes and
    // the channels it carries.
    static const QHash<QString, QStringList> sizes{{"libx264", {"640x466", "84x34"}},
                                                   {"libx265", {"640x466", "84x34"}},
                                                   {"libxvid", {"640x466", "84x34"}},
                                                   {"wmv1", {"640x465", "84x33"}},
                                                   {"wmv2", {"640x465", "84x33"}},
                                                   {"msmpeg4", {"640x465", "84x33"}},
                                                   {"msmpeg4v2", {"640x465", "84x33"}},
                                                   {"mpeg4", {"640x465", "84x33"}},
                                                   {"libvpx", {"640x465", "84x33"}},
                                                   {"libvpx-vp9", {"640x465", "84x33"}},
                                                   {"prores_ks", {"640x465", "84x33"}},
                                                   // The DVD profile's own size.
                                                   {"mpeg2video", {"720x576", "720x576"}}};
    // Channel counts come in the same source order. ac3 gives 6 from both sources, aac gives 6 and
    // 8, and the WMA, MP3 and MP2 encoders give 2.
    static const QHash<QString, QList<int>> channels{
        {"wmav1", {2, 2}},     {"wmav2", {2, 2}}, {"libmp3lame", {2, 2}}, {"mp2", {2, 2}},
        {"ac3", {6, 6}},       {"aac", {6, 8}},   {"libopus", {6, 8}},    {"libvorbis", {6, 8}},
        {"pcm_s16le", {6, 8}}, {"flac", {6, 8}}};

    const Profile profile = ReadProfile(path).profile;
    const EditorValues shown = shownValues(profile, parameter, caption);
    const Result<QString> args = ArgumentTextOfFile(path, shown);
    QVERIFY2(args.ok(), qPrintable(args.error()));
    // All rows write the same output name, and runEncoder removes the old file first.
    const QString output = m_dir.filePath(QStringLiteral("fitted.") + profile.type);
    const QString failure = runEncoder(small ? m_small : m_surround, args.value(), output);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QJsonObject probe = TestClips::Probe(output);
    const QString videoEncoder = chosenEncoder(profile, QStringLiteral("Video Codec"), shown);
    // The size check is skipped when the profile chooses no video encoder.
    if (!videoEncoder.isEmpty()) {
        QVERIFY2(sizes.contains(videoEncoder), qPrintable(videoEncoder));
        const QJsonObject video = firstStream(probe, QStringLiteral("video"));
        QCOMPARE(QStringLiteral("%1x%2")
                     .arg(video.value(QStringLiteral("width")).toInt())
                     .arg(video.value(QStringLiteral("height")).toInt()),
                 sizes.value(videoEncoder).at(small ? 1 : 0));
    }
    const QString audioEncoder = chosenEncoder(profile, QStringLiteral("Audio Codec"), shown);
    // There is no such skip for audio: an empty or unlisted audio encoder fails here, so every
    // profile must choose an audio encoder that the table lists.
    QVERIFY2(channels.contains(audioEncoder), qPrintable(audioEncoder));
    QCOMPARE(firstStream(probe, QStringLiteral("audio")).value(QStringLiteral("channels")).toInt(),
             channels.value(audioEncoder).at(small ? 1 : 0));
}

void TestInstalledProfiles::dvdKeepsTheSourceAspect_data()
{
    QTest::addColumn<QString>("frameSize");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<QString>("aspect"); // the DVD's, as ffprobe gives it

    // From square-pixel sources, 640x480 is 4:3 and 640x360 is 16:9.
    QTest::newRow("4:3") << "640x480" << QStringList() << "4:3";
    QTest::newRow("16:9") << "640x360" << QStringList() << "16:9";
    // The extra arguments give the 720x576 source a display aspect that differs from its pixel
    // ratio, and the DVD must keep that aspect.
    QTest::newRow("a DVD's 4:3 from wide pixels")
        << "720x576" << QStringList{"-aspect", "4:3"} << "4:3";
    QTest::newRow("a DVD's 16:9 from wide pixels")
        << "720x576" << QStringList{"-aspect", "16:9"} << "16:9";
    // 720x480 is 1.5. That is 0.167 from 4:3 (1.333) but 0.278 from 16:9 (1.778), so the DVD
    // output takes 4:3.
    QTest::newRow("3:2, nearer 4:3") << "720x480" << QStringList() << "4:3";
}

void TestInstalledProfiles::dvdKeepsTheSourceAspect()
{
    QFETCH(QString, frameSize);
    QFETCH(QStringList, extraArgs);
    QFETCH(QString, aspect);
    // The file name carries the frame size. Both 720x576 rows use the same name, and each row
    // makes its source again.
    const QString source = m_dir.filePath(QStringLiteral("aspect %1.mp4").arg(frameSize));
    QString log;
    QVERIFY2(TestClips::Make(source, 0.5, frameSize, extraArgs, &log), qPrintable(log));
    const QString path =
        ProgramDir + QStringLiteral("/Profiles/MPEG-2 - DVD Player (PAL or NTSC).apf");
    const Profile profile = ReadProfile(path).profile;
    // Only the profile's loaded choices are used. No caption is changed.
    const Result<QString> args = ArgumentTextOfFile(path, EditorValues::ShownAfterLoad(profile));
    QVERIFY2(args.ok(), qPrintable(args.error()));
    const QString output = m_dir.filePath(QStringLiteral("aspect.mpg"));
    const QString failure = runEncoder(source, args.value(), output);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonObject video = firstStream(TestClips::Probe(output), QStringLiteral("video"));
    QCOMPARE(video.value(QStringLiteral("display_aspect_ratio")).toString(), aspect);
}

QTEST_GUILESS_MAIN(TestInstalledProfiles)
#include "test_installed_profiles.moc"
