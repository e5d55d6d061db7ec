#include "convert/EncoderProcess.h"

#include "RunningProcesses.h"
#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

struct Run
{
    QString output;
    int exitCode = -1;
    bool crashed = true;
};

Run RunEncoder(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &workingDirectory = QString())
{
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.setProcessEnvironment(environment);
    encoder.setWorkingDirectory(workingDirectory);
    encoder.start(EncoderPath, arguments);
    Run run;
    if (!encoder.waitForFinished(120000))
        return run;
    run.output = QString::fromUtf8(encoder.readAll());
    run.exitCode = encoder.exitCode();
    run.crashed = encoder.exitStatus() != QProcess::NormalExit;
    return run;
}

// Waits until the encoder has printed a progress report, so that ffmpeg is
// known to run.
bool WaitForProgress(QProcess &encoder, QByteArray *printed = nullptr)
{
    QByteArray seen;
    while (!seen.contains("time=") && encoder.waitForReadyRead(30000))
        seen += encoder.readAll();
    if (printed)
        *printed += seen;
    return seen.contains("time=");
}

// Everything in a folder, hidden entries included.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool WriteFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool HasVideo(const QString &path)
{
    return !TestClips::CodecNames(TestClips::Probe(path), QStringLiteral("video")).isEmpty();
}

// A locale whose decimal point is a comma, built into dir when the system
// has none installed; empty when that cannot be done.
QProcessEnvironment CommaLocale(const QString &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const auto decimalPoint = [&environment] {
        QProcess printf;
        printf.setProcessEnvironment(environment);
        printf.start(QStringLiteral("/usr/bin/printf"),
                     {QStringLiteral("%.1f"), QStringLiteral("1.5")});
        printf.waitForFinished();
        return printf.readAllStandardOutput();
    };
    if (decimalPoint() == "1,5")
        return environment;
    QProcess::execute(QStringLiteral("localedef"),
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                       QStringLiteral("UTF-8"), dir + QStringLiteral("/de_DE.UTF-8")});
    environment.insert(QStringLiteral("LOCPATH"), dir);
    return decimalPoint() == "1,5" ? environment : QProcessEnvironment();
}

} // namespace

// The encoder program run as the converter runs it, over the real ffmpeg.
class TestEncoderProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_avi;
    QString m_mp4;

    // A new folder for one test's outputs, holding an older output that a
    // conversion must keep unless it completes.
    QString outputFolder(const QString &name, const QString &output = QStringLiteral("out.avi"))
    {
        const QString folder = m_dir.filePath(name);
        if (!QDir().mkpath(folder) || !WriteFile(QDir(folder).filePath(output), "older"))
            qFatal("cannot make an output folder");
        return folder;
    }

private Q_SLOTS:
    void initTestCase();
    void probeComesInOneRead_data();
    void probeComesInOneRead();
    void probeOfUnreadableFile();
    void conversionReportsSecondsWhateverTheLocale();
    void conversionToAPathFfmpegWouldMisread();
    void exitStatusIsFfmpegs();
    void missingFfmpeg();
    void politeStopReachesFfmpeg();
    void hardKillTakesFfmpegAlong();
    void outputReplacedOnlyWhenComplete();
    void failedRunKeepsTheOlderOutput_data();
    void failedRunKeepsTheOlderOutput();
    void linkInTheOutputFolder_data();
    void linkInTheOutputFolder();
};

void TestEncoderProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_avi = m_dir.filePath(QStringLiteral("clip \"one\" 320.avi"));
    m_mp4 = m_dir.filePath(QStringLiteral("-clip two 640.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(m_avi, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    QVERIFY2(TestClips::Make(m_mp4, 3, QStringLiteral("640x360"), {}, &log), qPrintable(log));
}

void TestEncoderProgram::probeComesInOneRead_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("frameSize");

    QTest::newRow("avi") << QStringLiteral("avi") << QStringLiteral("00:00:02.04")
                         << QStringLiteral("320x240");
    QTest::newRow("mp4") << QStringLiteral("mp4") << QStringLiteral("00:00:03.00")
                         << QStringLiteral("640x360");
}

void TestEncoderProgram::probeComesInOneRead()
{
    QFETCH(QString, which);
    QFETCH(QString, duration);
    QFETCH(QString, frameSize);
    const QString path = which == QLatin1String("avi") ? m_avi : m_mp4;

    const auto process = EncoderProcess::Create();
    QCOMPARE(process->Start(EncoderPath, EncoderCommand::Probe(path)),
             EncoderProcess::StartResult::Started);
    char buffer[4095];
    const qint64 got = process->Read(buffer, sizeof buffer);
    QVERIFY(got > 0);
    const QString output = QString::fromUtf8(buffer, got);
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));
    QCOMPARE(process->Wait().exitCode, 0);

    QVERIFY2(output.startsWith(QStringLiteral("Input #0, ")), qPrintable(output));
    const qsizetype echo = output.indexOf(QStringLiteral("from '") + path + QStringLiteral("':"));
    const qsizetype length =
        output.indexOf(QStringLiteral("Duration: ") + duration + QLatin1Char(','));
    QVERIFY2(echo >= 0 && length > echo, qPrintable(output));
    const QRegularExpressionMatch video =
        QRegularExpression(QStringLiteral("Video: ([^,\n]*), ([^,\n]*), ([^,\n]*),"))
            .match(output, length);
    QVERIFY2(video.hasMatch(), qPrintable(output));
    QCOMPARE(video.captured(3), frameSize);
}

void TestEncoderProgram::probeOfUnreadableFile()
{
    const QString path = m_dir.filePath(QStringLiteral("not a video.avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("plain text, not a video\n") > 0);
    file.close();

    const Run run = RunEncoder({QStringLiteral("-i"), path});

    QVERIFY(!run.crashed);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains(path + QStringLiteral(": Invalid data found")),
             qPrintable(run.output));
}

void TestEncoderProgram::conversionReportsSecondsWhateverTheLocale()
{
    QTemporaryDir localeDir;
    const QProcessEnvironment environment = CommaLocale(localeDir.path());
    if (environment.isEmpty())
        QSKIP("no locale with a decimal comma can be made here");
    const QString output = m_dir.filePath(QStringLiteral("converted \"trim\".avi"));

    const Run run =
        RunEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-vcodec"),
                    QStringLiteral("mpeg4"), QStringLiteral("-ss"), QStringLiteral("00:00:00.5"),
                    QStringLiteral("-t"), QStringLiteral("2"), output},
                   environment);

    QCOMPARE(run.exitCode, 0);
    const QRegularExpression progress(QStringLiteral("time=(\\S*)(.)"));
    QStringList values;
    for (auto it = progress.globalMatch(run.output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QCOMPARE(match.captured(2), QStringLiteral(" "));
        values << match.captured(1);
    }
    QVERIFY2(!values.isEmpty(), qPrintable(run.output));
    for (const QString &value : values)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(value).hasMatch(),
                 qPrintable(value));
    QVERIFY2(qAbs(values.last().toDouble() - 2) < 0.1, qPrintable(values.last()));
    QVERIFY(qAbs(TestClips::Duration(TestClips::Probe(output)) - 2) < 0.1);
}

void TestEncoderProgram::conversionToAPathFfmpegWouldMisread()
{
    // Relative names in the encoder's working directory: ffmpeg alone would
    // take "-out.avi" for an option and "x:out.avi" for a protocol.
    for (const QString &name : {QStringLiteral("-out.avi"), QStringLiteral("x:out.avi")}) {
        const Run run = RunEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_avi,
                                    QStringLiteral("-vcodec"), QStringLiteral("mpeg4"), name},
                                   QProcessEnvironment::systemEnvironment(), m_dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(
            !TestClips::CodecNames(TestClips::Probe(m_dir.filePath(name)), QStringLiteral("video"))
                 .isEmpty(),
            qPrintable(name));
    }
}

void TestEncoderProgram::exitStatusIsFfmpegs()
{
    const QStringList badOption{QStringLiteral("-vcodec"), QStringLiteral("no-such-codec")};
    const QString output = m_dir.filePath(QStringLiteral("never.avi"));
    QProcess ffmpeg;
    ffmpeg.start(TestClips::Ffmpeg(), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                  QStringLiteral("-i"), m_avi} +
                                          badOption + QStringList{output});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY(ffmpeg.exitCode() != 0);

    const Run run = RunEncoder(QStringList{QStringLiteral("-y"), QStringLiteral("-i"), m_avi} +
                               badOption + QStringList{output});

    QCOMPARE(run.exitCode, ffmpeg.exitCode());
    QVERIFY2(run.output.contains(QStringLiteral("no-such-codec")), qPrintable(run.output));
}

void TestEncoderProgram::missingFfmpeg()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), m_dir.filePath(QStringLiteral("nope")));

    const Run run = RunEncoder({QStringLiteral("-i"), m_avi}, environment);

    QVERIFY(!run.crashed);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains(QStringLiteral("cannot run ffmpeg")) &&
                 run.output.contains(QStringLiteral("No such file or directory")),
             qPrintable(run.output));
}

void TestEncoderProgram::politeStopReachesFfmpeg()
{
    const QString folder = outputFolder(QStringLiteral("stopped politely"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // The realtime filter holds the conversion to the clip's own pace.
    encoder.start(EncoderPath, {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4,
                                QStringLiteral("-vf"), QStringLiteral("realtime"), output});
    QVERIFY(WaitForProgress(encoder));

    encoder.terminate();

    QVERIFY(encoder.waitForFinished(30000));
    // ffmpeg ends with 255 on a termination signal; the output it finished
    // is not the whole conversion, so it does not take the output's name.
    QCOMPARE(encoder.exitCode(), 255);
    QCOMPARE(Contents(output), QByteArray("older"));
    QCOMPARE(Entries(folder), QStringList{"out.avi"});
    QVERIFY(RunningProcesses::GoneWithin(folder, 5000));
}

void TestEncoderProgram::hardKillTakesFfmpegAlong()
{
    const QString folder = outputFolder(QStringLiteral("killed"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // A silent ffmpeg at a tenth of the clip's pace: it would neither end by
    // itself nor die writing to a closed pipe while the test watches.
    encoder.start(EncoderPath,
                  {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-v"),
                   QStringLiteral("quiet"), QStringLiteral("-nostats"), QStringLiteral("-vf"),
                   QStringLiteral("realtime=speed=0.1"), output});
    QVERIFY(encoder.waitForStarted());
    // The encoder program, and once ffmpeg runs, the process that cleans up
    // after it: every process of this run names the output folder.
    QTRY_VERIFY_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(folder).size() >= 2, 10000);

    encoder.kill();

    QVERIFY(encoder.waitForFinished(10000));
    QVERIFY2(RunningProcesses::GoneWithin(folder, 5000), "ffmpeg outlived the encoder program");
    // What the killed run had written is gone; the older output stays.
    QCOMPARE(Entries(folder), QStringList{"out.avi"});
    QCOMPARE(Contents(output), QByteArray("older"));
}

void TestEncoderProgram::outputReplacedOnlyWhenComplete()
{
    const QString folder = outputFolder(QStringLiteral("replaced"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(EncoderPath, {QStringLiteral("-y"), QStringLiteral("-i"), m_avi,
                                QStringLiteral("-vf"), QStringLiteral("realtime"), output});
    QByteArray printed;
    QVERIFY(WaitForProgress(encoder, &printed));

    // Half-way the older output is still whole under its name.
    QCOMPARE(Contents(output), QByteArray("older"));

    QVERIFY(encoder.waitForFinished(60000));
    printed += encoder.readAll();
    QCOMPARE(encoder.exitCode(), 0);
    QVERIFY(HasVideo(output));
    QCOMPARE(Entries(folder), QStringList{"out.avi"});
    // ffmpeg's lines name the output by the name it is given, not by the
    // temporary one.
    QVERIFY2(printed.contains("to '" + output.toUtf8() + "'"), printed.constData());
}

void TestEncoderProgram::failedRunKeepsTheOlderOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<bool>("kill"); // killed once it has written, else it fails by itself
    // ffmpeg alone leaves an empty file here: it opens the output before it
    // finds that the container cannot hold the codec.
    QTest::newRow("ffmpeg fails after opening its output")
        << QStringList{"-vn", "-acodec", "pcm_s16le"} << "out.mp4" << false;
    QTest::newRow("killed half-way") << QStringList{"-vf", "realtime"} << "out.avi" << true;
}

void TestEncoderProgram::failedRunKeepsTheOlderOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QString, outputName);
    QFETCH(bool, kill);
    const QString folder = outputFolder(
        QStringLiteral("failed ") + QString::fromLatin1(QTest::currentDataTag()), outputName);
    const QString output = QDir(folder).filePath(outputName);
    const QStringList arguments = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), m_avi} +
                                  options + QStringList{output};

    if (kill) {
        QProcess encoder;
        encoder.setProcessChannelMode(QProcess::MergedChannels);
        encoder.start(EncoderPath, arguments);
        QVERIFY(WaitForProgress(encoder));
        encoder.kill();
        QVERIFY(encoder.waitForFinished(10000));
        QVERIFY(RunningProcesses::GoneWithin(folder, 5000));
    } else {
        const Run run = RunEncoder(arguments);
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    }

    // Nothing of the failed run is left, and the older output is whole.
    QCOMPARE(Entries(folder), QStringList{outputName});
    QCOMPARE(Contents(output), QByteArray("older"));
}

void TestEncoderProgram::linkInTheOutputFolder_data()
{
    QTest::addColumn<bool>("replace"); // -y given
    QTest::addColumn<bool>("dangling");
    QTest::newRow("-y, link to a file") << true << false;
    QTest::newRow("-y, dangling link") << true << true;
    QTest::newRow("no -y, link to a file") << false << false;
    QTest::newRow("no -y, dangling link") << false << true;
}

void TestEncoderProgram::linkInTheOutputFolder()
{
    QFETCH(bool, replace);
    QFETCH(bool, dangling);
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString folder = base + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(base + QStringLiteral("/elsewhere")));
    const QString victim = base + QStringLiteral("/victim.txt");
    QVERIFY(WriteFile(victim, "precious"));
    const QString target =
        dangling ? base + QStringLiteral("/elsewhere/new.avi") : QStringLiteral("../victim.txt");
    const QString output = QDir(folder).filePath(QStringLiteral("a.avi"));
    QVERIFY(QFile::link(target, output));

    QStringList arguments{QStringLiteral("-i"), m_avi, output};
    if (replace)
        arguments.prepend(QStringLiteral("-y"));
    const Run run = RunEncoder(arguments);

    // Nothing is written through the link, wherever it points.
    QCOMPARE(Contents(victim), QByteArray("precious"));
    QVERIFY(Entries(base + QStringLiteral("/elsewhere")).isEmpty());
    QCOMPARE(Entries(folder), QStringList{"a.avi"});
    if (replace) {
        // The link itself is replaced by the output.
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(!QFileInfo(output).isSymLink());
        QVERIFY(HasVideo(output));
    } else {
        // Without -y, a link is an output that exists.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.output.contains(QStringLiteral("already exists")), qPrintable(run.output));
        QCOMPARE(QFileInfo(output).symLinkTarget(), dangling ? target : victim);
    }
}

QTEST_GUILESS_MAIN(TestEncoderProgram)
#include "test_encoder_program.moc"
