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
    for (const ProfileParameter &p : profile.parameters) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// What the loaded editors show, with one parameter set to another caption.
EditorValues shownValues(const Profile &profile, const QString &name, const QString &caption)
{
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
    const Result<QString> args = ArgumentTextOfFile(path, shown);
    QVERIFY2(args.ok(), qPrintable(args.error()));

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
    QVERIFY2(!probe.isEmpty(), qPrintable(QStringLiteral("ffprobe cannot read ") + output));
    const Container container = ContainerOfType(profile.type);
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
            encoderName.isEmpty() ? QStringList() : QStringList{CodecOfEncoder(encoderName)};
        QVERIFY2(encoderName.isEmpty() || !expected[0].isEmpty(),
                 qPrintable(QStringLiteral("no codec known for the encoder ") + encoderName));
        QCOMPARE(TestClips::CodecNames(probe, type), expected);
    }
}

QTEST_GUILESS_MAIN(TestInstalledProfiles)
#include "test_installed_profiles.moc"
