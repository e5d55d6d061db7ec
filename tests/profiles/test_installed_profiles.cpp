#include "TestClips.h"
#include "profiles/EncoderArgs.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ProgramDir = QStringLiteral(KORVEL_PROGRAM_DIR);

QString encoderPath()
{
    return ProgramDir + QStringLiteral("/wmaspi.dll");
}

// The codec name ffprobe reports for what each encoder writes.
QString codecOfEncoder(const QString &encoder)
{
    static const QHash<QString, QString> codecs{
        {QStringLiteral("libx264"), QStringLiteral("h264")},
        {QStringLiteral("libx265"), QStringLiteral("hevc")},
        {QStringLiteral("mpeg4"), QStringLiteral("mpeg4")},
        {QStringLiteral("libxvid"), QStringLiteral("mpeg4")},
        {QStringLiteral("msmpeg4v2"), QStringLiteral("msmpeg4v2")},
        {QStringLiteral("msmpeg4"), QStringLiteral("msmpeg4v3")},
        {QStringLiteral("wmv1"), QStringLiteral("wmv1")},
        {QStringLiteral("wmv2"), QStringLiteral("wmv2")},
        {QStringLiteral("mpeg2video"), QStringLiteral("mpeg2video")},
        {QStringLiteral("prores_ks"), QStringLiteral("prores")},
        {QStringLiteral("libvpx"), QStringLiteral("vp8")},
        {QStringLiteral("libvpx-vp9"), QStringLiteral("vp9")},
        {QStringLiteral("aac"), QStringLiteral("aac")},
        {QStringLiteral("libmp3lame"), QStringLiteral("mp3")},
        {QStringLiteral("ac3"), QStringLiteral("ac3")},
        {QStringLiteral("mp2"), QStringLiteral("mp2")},
        {QStringLiteral("pcm_s16le"), QStringLiteral("pcm_s16le")},
        {QStringLiteral("wmav1"), QStringLiteral("wmav1")},
        {QStringLiteral("wmav2"), QStringLiteral("wmav2")},
        {QStringLiteral("libopus"), QStringLiteral("opus")},
        {QStringLiteral("libvorbis"), QStringLiteral("vorbis")},
        {QStringLiteral("flac"), QStringLiteral("flac")}};
    return codecs.value(encoder);
}

// The container ffprobe reports for each output type, and a mark that tells
// containers of one family apart: the brand of an MP4 or QuickTime file, the
// document type at the head of a Matroska or WebM file.
struct Container
{
    QString formatName;
    QString brand;
    QByteArray docType;
};

Container containerOfType(const QString &type)
{
    const QString isoFamily = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    const QString matroska = QStringLiteral("matroska,webm");
    static const QHash<QString, Container> containers{
        {QStringLiteral("wmv"), {QStringLiteral("asf"), {}, {}}},
        {QStringLiteral("mp4"), {isoFamily, QStringLiteral("isom"), {}}},
        {QStringLiteral("mov"), {isoFamily, QStringLiteral("qt  "), {}}},
        {QStringLiteral("avi"), {QStringLiteral("avi"), {}, {}}},
        {QStringLiteral("mpg"), {QStringLiteral("mpeg"), {}, {}}},
        {QStringLiteral("webm"), {matroska, {}, "webm"}},
        {QStringLiteral("mkv"), {matroska, {}, "matroska"}},
        {QStringLiteral("mp3"), {QStringLiteral("mp3"), {}, {}}}};
    return containers.value(type);
}

const ProfileParameter *findParameter(const Profile &profile, const QString &name)
{
    for (const ProfileParameter &p : profile.parameters) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// What the loaded editors show, with one parameter set to another caption.
EditorValues shownValues(const Profile &profile, const QString &name, const QString &caption)
{
    EditorValues values;
    for (const ProfileParameter &p : profile.parameters)
        values.Add(p.sort, p.name, p.name == name ? caption : p.shownValue());
    return values;
}

// The encoder's value for the codec parameter as the editors show it.
QString chosenEncoder(const Profile &profile, const QString &name, const EditorValues &shown)
{
    const ProfileParameter *p = findParameter(profile, name);
    if (!p)
        return {};
    const qsizetype k = p->captions().indexOf(shown.Value(p->sort, name));
    return p->values().value(k);
}

QByteArray fileHead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

} // namespace

class TestInstalledProfiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_clip;

private Q_SLOTS:
    void initTestCase();
    void installedSet();
    void convert_data();
    void convert();
};

void TestInstalledProfiles::initTestCase()
{
    QVERIFY2(QFileInfo(encoderPath()).isExecutable(),
             qPrintable(QStringLiteral("no encoder program at ") + encoderPath()));
    m_clip = m_dir.filePath(QStringLiteral("clip in.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(m_clip, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
}

void TestInstalledProfiles::installedSet()
{
    const QStringList files = QDir(ProgramDir + QStringLiteral("/Profiles"))
                                  .entryList({QStringLiteral("*.apf")}, QDir::Files);
    QStringList types;
    for (const QString &file : files) {
        const ProfileReadResult read =
            ReadProfile(ProgramDir + QStringLiteral("/Profiles/") + file);
        QVERIFY2(read.ok(), qPrintable(read.error));
        types << read.profile.type;
    }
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
        QTest::addRow("%s, default choices", qPrintable(file)) << path << QString() << QString();
        const Profile profile = ReadProfile(path).profile;
        for (const QString &name : {QStringLiteral("Video Codec"), QStringLiteral("Audio Codec")}) {
            const ProfileParameter *p = findParameter(profile, name);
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
    const EncoderArgsResult args = BuildEncoderArgs(path, shown);
    QVERIFY2(args.ok, qPrintable(args.error));

    const QString output = m_dir.filePath(QStringLiteral("out put.") + profile.type);
    QFile::remove(output);
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), m_clip};
    arguments << args.args.split(u' ', Qt::SkipEmptyParts) << output;
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(encoderPath(), arguments);
    QVERIFY(encoder.waitForFinished(300000));
    const QString log = QString::fromUtf8(encoder.readAll());
    QVERIFY2(encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0,
             qPrintable(args.args + u'\n' + log.right(2000)));

    const QJsonObject probe = TestClips::Probe(output);
    QVERIFY2(!probe.isEmpty(), qPrintable(QStringLiteral("ffprobe cannot read ") + output));
    const Container container = containerOfType(profile.type);
    QVERIFY2(!container.formatName.isEmpty(),
             qPrintable(QStringLiteral("unknown type ") + profile.type));
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    QCOMPARE(format.value(QStringLiteral("format_name")).toString(), container.formatName);
    if (!container.brand.isEmpty()) {
        QCOMPARE(format.value(QStringLiteral("tags"))
                     .toObject()
                     .value(QStringLiteral("major_brand"))
                     .toString(),
                 container.brand);
    }
    if (!container.docType.isEmpty())
        QVERIFY(fileHead(output).contains(container.docType));
    QVERIFY(TestClips::Duration(probe) > 1.5);

    for (const QString &type : {QStringLiteral("video"), QStringLiteral("audio")}) {
        const QString name = type == QLatin1String("video") ? QStringLiteral("Video Codec")
                                                            : QStringLiteral("Audio Codec");
        const QString encoderName = chosenEncoder(profile, name, shown);
        const QStringList expected =
            encoderName.isEmpty() ? QStringList() : QStringList{codecOfEncoder(encoderName)};
        QVERIFY2(encoderName.isEmpty() || !expected[0].isEmpty(),
                 qPrintable(QStringLiteral("no codec known for the encoder ") + encoderName));
        QCOMPARE(TestClips::CodecNames(probe, type), expected);
    }
}

QTEST_GUILESS_MAIN(TestInstalledProfiles)
#include "test_installed_profiles.moc"
