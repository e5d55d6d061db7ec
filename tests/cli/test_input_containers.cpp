#include "TestClips.h"
#include "app/InputTypes.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Files in the containers the program takes besides the eight of old, made
// as phones, cameras, screen recorders, the web and the program's own
// profiles make them, are found in a folder and convert with every
// installed profile: korvel-batch adds and converts them as the window does.
namespace {

const QString ProgramDir = QStringLiteral(KORVEL_PROGRAM_DIR) + u'/';

struct Source
{
    const char *ext;
    QStringList ffmpegArgs; // the codecs and container options
    const char *frameSize = "160x120";
};

const QList<Source> Sources = {
    {".mkv", {"-c:v", "libx264", "-c:a", "aac"}}, // a screen recording
    {".webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus"}},
    {".m4v", {"-f", "mp4", "-c:v", "libx264", "-c:a", "aac"}},
    {".3gp", {"-c:v", "libx264", "-c:a", "aac"}},                    // a phone's
    {".flv", {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}}, // the web's of old
    {".ogv", {"-c:v", "libtheora", "-c:a", "libvorbis"}},            // the free web's
    {".ts", {"-c:v", "mpeg2video", "-c:a", "mp2"}},                  // a broadcast's
    {".mts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1", "-c:v", "libx264", "-c:a", "ac3"}},
    {".m2ts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1", "-c:v", "libx264", "-c:a", "ac3"}},
    // A camcorder's raw DV: PAL's frame, 4:2:0, 48 kHz stereo.
    {".dv",
     {"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-r", "25", "-c:a", "pcm_s16le", "-ar", "48000",
      "-ac", "2"},
     "720x576"},
};

QString stem(const Source &source)
{
    return QStringLiteral("clip-") + QLatin1String(source.ext + 1);
}

} // namespace

class TestInputContainers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_clips;

private Q_SLOTS:
    void initTestCase();
    void convertsWithEveryProfile_data();
    void convertsWithEveryProfile();
};

void TestInputContainers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clips = m_dir.filePath(QStringLiteral("clips"));
    QVERIFY(QDir().mkpath(m_clips));
    QStringList exts;
    for (const Source &source : Sources) {
        exts << QLatin1String(source.ext);
        QString log;
        const QString path = m_clips + u'/' + stem(source) + QLatin1String(source.ext);
        QVERIFY2(TestClips::Make(path, 1, QLatin1String(source.frameSize), source.ffmpegArgs, &log),
                 qPrintable(log));
    }
    // Every container the program added after the eight of old is here.
    QCOMPARE(exts, InputTypes::InputExts().mid(8));
}

void TestInputContainers::convertsWithEveryProfile_data()
{
    QTest::addColumn<QString>("profile");
    const QDir profiles(ProgramDir + QStringLiteral("Profiles"));
    for (const QString &file : profiles.entryList({QStringLiteral("*.apf")}, QDir::Files))
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

void TestInputContainers::convertsWithEveryProfile()
{
    QFETCH(QString, profile);
    const QString out = m_dir.filePath(QStringLiteral("out/") + profile);
    QVERIFY(QDir().mkpath(out));
    // The folder as a folder is added: its scan must find every file.
    QProcess batch;
    batch.start(ProgramDir + QStringLiteral("korvel-batch"),
                {QStringLiteral("--profile"), profile, QStringLiteral("--output"), out, m_clips});
    QVERIFY(batch.waitForFinished(600000));
    const QString log =
        QString::fromUtf8(batch.readAllStandardOutput() + batch.readAllStandardError());
    QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0, qPrintable(log));

    const QStringList outputs = QDir(out).entryList(QDir::Files);
    QCOMPARE(outputs.size(), Sources.size());
    for (const Source &source : Sources) {
        const QStringList made = outputs.filter(QRegularExpression(
            QStringLiteral("^%1\\.[a-z0-9]+$").arg(QRegularExpression::escape(stem(source)))));
        QVERIFY2(made.size() == 1, qPrintable(stem(source) + u'\n' + log));
        const QJsonObject probe = TestClips::Probe(out + u'/' + made.first());
        QVERIFY2(TestClips::Duration(probe) > 0.5, qPrintable(made.first()));
    }
}

QTEST_GUILESS_MAIN(TestInputContainers)
#include "test_input_containers.moc"
