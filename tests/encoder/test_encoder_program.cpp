/*
 * Runs the encoder program at EncoderPath as a separate process, over the real ffmpeg or over
 * shell scripts that KORVEL_FFMPEG points it at, and checks what it prints, its exit status and
 * what it leaves on disk. initTestCase makes the clips once in a temporary folder that lasts the
 * whole run, and each test works in a subfolder named after it or its data tag. Helpers start the
 * program with merged or separate channels and a time limit, list folders including hidden
 * entries, and find processes by their arguments. Runs that must still be going while a test acts
 * use HeldInput or m_endless, and startConversion waits for their first progress report. Many
 * tests seed the output folder with a file holding "older" and check it is untouched unless a
 * complete conversion replaced it.
 */
#include "process/EncoderProcess.h"

#include "FfmpegStandIns.h"
#include "HeldInput.h"
#include "ProcessTranscript.h"
#include "RunningProcesses.h"
#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// KORVEL_PROGRAM_DIR is a string literal pasted before the file name, so it must be defined when
// this file is compiled.
const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

// What runEncoder reports; the defaults, exit code -1 and crashed true, remain when the run did
// not finish in time.
struct Run
{
    QString output;
    int exitCode = -1;
    bool crashed = true;
};

// Standard error is merged into the output, so the program's own lines and ffmpeg's come in the
// order written. An empty workingDirectory leaves the child in the test's own.
Run runEncoder(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &workingDirectory = QString())
{
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.setProcessEnvironment(environment);
    encoder.setWorkingDirectory(workingDirectory);
    encoder.start(EncoderPath, arguments);
    Run run;
    // After two minutes without an end the default Run is returned, and nothing read so far is
    // kept.
    if (!encoder.waitForFinished(120000))
        return run;
    run.output = QString::fromUtf8(encoder.readAll());
    run.exitCode = encoder.exitCode();
    // A normal exit with a nonzero code is not a crash; only an end by a signal makes crashed
    // true.
    run.crashed = encoder.exitStatus() != QProcess::NormalExit;
    return run;
}

// A run with standard output and standard error apart.
struct SeparateRun
{
    QByteArray output;
    QByteArray error;
    // Stays -1 when the run timed out or ended by a signal, because runSeparately then returns
    // before reading anything.
    int exitCode = -1;
};

// Keeps standard output and error apart, so a test can demand that a refusal writes nothing to
// standard output; program lets a wrapper such as setpriv or /bin/sh start the encoder program.
SeparateRun
runSeparately(const QStringList &arguments,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
              const QString &program = EncoderPath)
{
    QProcess encoder;
    encoder.setProcessEnvironment(environment);
    encoder.start(program, arguments);
    SeparateRun run;
    if (!encoder.waitForFinished(120000) || encoder.exitStatus() != QProcess::NormalExit)
        return run;
    run.output = encoder.readAllStandardOutput();
    run.error = encoder.readAllStandardError();
    run.exitCode = encoder.exitCode();
    return run;
}

// The line a successful conversion prints last, naming the final path in double quotes; tests
// compare the end of the output with it.
QString savedAs(const QString &path)
{
    return QStringLiteral("wmaspi: saved as \"") + path + QStringLiteral("\"\n");
}

// Waits until the encoder has printed a progress report, so that ffmpeg is
// known to run.
bool waitForProgress(QProcess &encoder, QByteArray *printed = nullptr)
{
    QByteArray seen;
    // Reads until "time=" has arrived or thirty seconds pass with nothing new; a process that ends
    // early makes waitForReadyRead return false and ends the loop.
    while (!seen.contains("time=") && encoder.waitForReadyRead(30000))
        seen += encoder.readAll();
    // What was read is appended to printed whether or not progress came.
    if (printed)
        *printed += seen;
    return seen.contains("time=");
}

// Starts the encoder program and waits until ffmpeg is known to run; what
// it printed meanwhile goes to printed. The run is to be one that cannot end
// before the test lets it: of a HeldInput, or with an endless ffmpeg.
bool startConversion(
    QProcess &encoder, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
    QByteArray *printed = nullptr)
{
    // Merged, so "time=" is found on whichever stream carries it.
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.setProcessEnvironment(environment);
    encoder.start(EncoderPath, arguments);
    return waitForProgress(encoder, printed);
}

// Everything in a folder, hidden entries included.
QStringList entries(const QString &folder)
{
    // Sorted by name, so tests compare with lists in alphabetical order; "." and ".." are left
    // out.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A missing or unreadable file reads as "(unreadable)" rather than as empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// True only when the file opened and every byte was written; opening WriteOnly empties an existing
// file first.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// True when TestClips' probe of the file names at least one video codec; the seeded "older" text
// has none, so this tells a real output from the seeded file.
bool hasVideo(const QString &path)
{
    return !TestClips::CodecNames(TestClips::Probe(path), QStringLiteral("video")).isEmpty();
}

// The temporary folders of the encoder program in a folder.
QStringList temporaryFolders(const QString &folder)
{
    // The program's temporary folders start with ".wmaspi-", hidden names that entries includes.
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\.wmaspi-")));
}

// The live processes with an argument containing text, one line each: id,
// state and command line, for a failure to show.
QString processesWith(const QString &text)
{
    QString lines;
    for (const qint64 pid : RunningProcesses::WithArgumentContaining(text)) {
        // A process gone meanwhile yields "(unreadable)" in its line instead of an error.
        const QString proc = QStringLiteral("/proc/%1/").arg(pid);
        QByteArray stat = contents(proc + QStringLiteral("stat"));
        // The state letter follows the ") " closing the command name in stat; the last ')' is
        // searched because the name itself may hold one. From "42 (ffmpeg) S 1 ..." this takes
        // "S".
        stat = stat.mid(stat.lastIndexOf(')') + 2, 1);
        // cmdline separates arguments with NUL bytes; they become spaces for display.
        lines += QString::number(pid) + u' ' + QString::fromUtf8(stat) + u' ' +
                 QString::fromUtf8(contents(proc + QStringLiteral("cmdline")).replace('\0', ' ')) +
                 u'\n';
    }
    return lines;
}

// An executable shell script; its path.
QString writeScript(const QString &path, const QByteArray &body)
{
    // Adds the #! line and a final newline, then lets owner and others run it; a failure ends the
    // whole test run through qFatal.
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n") ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther))
        qFatal("cannot write the script %s", qPrintable(path));
    return path;
}

// Wraps the text in single quotes with each inner quote written as '\'', the form the expected
// dry-run lines use for words that are not plain.
QByteArray shellQuoted(const QString &text)
{
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

// A locale whose decimal point is a comma, built into dir when the system
// has none installed; empty when that cannot be done.
QProcessEnvironment commaLocale(const QString &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the child formats numbers by de_DE.UTF-8 if
    // that locale exists.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    // printf formats 1.5 with one decimal; "1,5" proves the locale is in effect with a decimal
    // comma, while a missing locale leaves "1.5".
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
    // localedef compiles the locale into dir; its exit status is not looked at, since the second
    // decimalPoint check decides.
    QProcess::execute(QStringLiteral("localedef"),
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                       QStringLiteral("UTF-8"), dir + QStringLiteral("/de_DE.UTF-8")});
    // LOCPATH makes the C library look for locale data in dir.
    environment.insert(QStringLiteral("LOCPATH"), dir);
    // An empty environment tells the caller to skip the test.
    return decimalPoint() == "1,5" ? environment : QProcessEnvironment();
}

} // namespace

// The encoder program run as the converter runs it, over the real ffmpeg.
class TestEncoderProgram : public QObject
{
    Q_OBJECT

private:
    // Holds every clip and output of the run; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // A 2 s clip at 320x240 whose name holds a space and double quotes.
    QString m_avi;
    // A 3 s clip at 640x360 whose name starts with '-'.
    QString m_mp4;
    // Five and a bit seconds of MPEG-1 video with no audio and no container.
    QString m_mpeg1;
    // 4 s at 25 fps, a keyframe every second, with audio.
    QString m_keyed;
    // For runs that must not end before the test stops them: every
    // conversion loops its input endlessly.
    QProcessEnvironment m_endless;

    // m_avi through a pipe that holds the conversion half-way.
    HeldInput heldInput() const
    {
        // Every held input uses the path held.avi in m_dir.
        return HeldInput(m_avi, m_dir.filePath(QStringLiteral("held.avi")));
    }

    // A new folder for one test's outputs, holding an older output that a
    // conversion must keep unless it completes.
    // Unique to this run of the test, for names that processes are found by.
    QString unique() const { return QFileInfo(m_dir.path()).fileName(); }

    // name is relative to m_dir; mkpath also succeeds for an existing folder, and the seeded file
    // is rewritten with "older" on each call. Any failure ends the run through qFatal.
    QString outputFolder(const QString &name, const QString &output = QStringLiteral("out.avi"))
    {
        const QString folder = m_dir.filePath(name);
        if (!QDir().mkpath(folder) || !writeFile(QDir(folder).filePath(output), "older"))
            qFatal("cannot make an output folder");
        return folder;
    }

private Q_SLOTS:
    // initTestCase runs once before the other slots; each slot with a _data twin runs once per row
    // of it.
    void initTestCase();
    void probeComesInOneRead_data();
    void probeComesInOneRead();
    void probeOfUnreadableFile();
    void inputsAreOpenedByKind_data();
    void inputsAreOpenedByKind();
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
    void takenNameGivesWay_data();
    void takenNameGivesWay();
    void nameTakenWhileEncoding_data();
    void nameTakenWhileEncoding();
    void concurrentRunsKeepEveryOutput();
    void replacedFileKeepsItsModeAndOwner_data();
    void replacedFileKeepsItsModeAndOwner();
    void fileTheUserMayNotWriteIsNotReplaced();
    void refusedArgumentsTouchNothing_data();
    void refusedArgumentsTouchNothing();
    void harmlessArgumentsConvert_data();
    void harmlessArgumentsConvert();
    void dryRunShowsTheCommandAndWritesNothing_data();
    void dryRunShowsTheCommandAndWritesNothing();
    void stopDuringTheAudioProbeLeavesNoFolder_data();
    void stopDuringTheAudioProbeLeavesNoFolder();
    void stopAtTheStartLeavesNoFolder();
    void renamedOutputFolderReceivesTheOutput();
    void leftoverOfAKilledRunIsRemovedByTheNext();
    void liveRunsFolderIsLeftAlone();
    void ffmpegInheritsOnlyTheStandardDescriptors();
    void chunkEncodeSeeksBeforeTheInput();
    void keyframesOfAClip();
    void keyframesOfWhatCannotBeRead_data();
    void keyframesOfWhatCannotBeRead();
    void joinedChunksMakeTheWholeClip_data();
    void joinedChunksMakeTheWholeClip();
    void refusedJoinTouchesNothing_data();
    void refusedJoinTouchesNothing();
    void joinDryRunShowsTheCommand();

private:
    // Encodes the chunk of m_keyed from start for length seconds ("" for
    // the rest) into path with the encoder program, video only.
    bool encodeChunk(const QString &start, const QString &length, const QString &path);
};

void TestEncoderProgram::initTestCase()
{
    // A failed check in initTestCase stops every later test, and every path below depends on this
    // folder.
    QVERIFY(m_dir.isValid());
    m_avi = m_dir.filePath(QStringLiteral("clip \"one\" 320.avi"));
    // A leading '-' and spaces: every run over m_mp4 also checks that the path reaches ffmpeg as a
    // file name.
    m_mp4 = m_dir.filePath(QStringLiteral("-clip two 640.mp4"));
    QString log;
    // Make takes the path, the length in seconds, the frame size, extra ffmpeg options and a log
    // that is shown on failure.
    QVERIFY2(TestClips::Make(m_avi, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    QVERIFY2(TestClips::Make(m_mp4, 3, QStringLiteral("640x360"), {}, &log), qPrintable(log));
    // An MPEG-1 elementary stream, whose headers hold no times.
    m_mpeg1 = m_dir.filePath(QStringLiteral("stream.mpg"));
    // 5.4 s at 25 fps is 135 frames, the last starting at 134 / 25 = 5.36 s, the length
    // probeComesInOneRead expects.
    QVERIFY2(TestClips::Make(m_mpeg1, 5.4, QStringLiteral("320x240"),
                             {QStringLiteral("-an"), QStringLiteral("-c:v"),
                              QStringLiteral("mpeg1video"), QStringLiteral("-f"),
                              QStringLiteral("mpeg1video")},
                             &log),
             qPrintable(log));
    m_keyed = m_dir.filePath(QStringLiteral("keyed.mp4"));
    // -g 25 at 25 fps puts a keyframe every second, which keyframesOfAClip and the chunk tests
    // rely on.
    QVERIFY2(TestClips::Make(m_keyed, 4, QStringLiteral("160x120"),
                             {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                              QStringLiteral("-g"), QStringLiteral("25")},
                             &log),
             qPrintable(log));
    // WriteEndless returns the path of the program it wrote, or an empty string on failure, which
    // the next line checks.
    const QString endless =
        FfmpegStandIns::WriteEndless(m_dir.path(), QStringLiteral("endless ffmpeg"), QString());
    QVERIFY(!endless.isEmpty());
    m_endless = FfmpegStandIns::Environment(endless);
}

void TestEncoderProgram::probeComesInOneRead_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("frameSize");

    // The 2 s clip's headers give 00:00:02.04, the length expected.
    QTest::newRow("avi") << QStringLiteral("avi") << QStringLiteral("00:00:02.04")
                         << QStringLiteral("320x240");
    QTest::newRow("mp4") << QStringLiteral("mp4") << QStringLiteral("00:00:03.00")
                         << QStringLiteral("640x360");
    // ffmpeg guesses 00:00:00.02 from its bit rate; the packets say when its
    // last frame starts.
    QTest::newRow("MPEG-1 elementary stream")
        << QStringLiteral("mpeg1") << QStringLiteral("00:00:05.36") << QStringLiteral("320x240");
}

void TestEncoderProgram::probeComesInOneRead()
{
    QFETCH(QString, which);
    QFETCH(QString, duration);
    QFETCH(QString, frameSize);
    const QString path = which == QLatin1String("avi")   ? m_avi
                         : which == QLatin1String("mp4") ? m_mp4
                                                         : m_mpeg1;

    const auto process = EncoderProcess::Create();
    // ProcessTranscript records, in order, the events the process reports, the output chunks and
    // the final status.
    ProcessTranscript transcript(*process);
    QCOMPARE(process->Start(EncoderPath, EncoderCommand::Probe(path)),
             EncoderProcess::StartResult::Started);
    QVERIFY(transcript.WaitForFinished());
    // Exactly one output event before the end: the whole summary arrives in a single chunk.
    QCOMPARE(transcript.order, QStringList({"output", "ended", "finished"}));
    const QString output = QString::fromUtf8(transcript.chunks[0]);
    QVERIFY(!transcript.status->crashed);
    QCOMPARE(transcript.status->exitCode, 0);

    QVERIFY2(output.startsWith(QStringLiteral("Input #0, ")), qPrintable(output));
    // The echoed "from" clause must come before the Duration line, which must carry the expected
    // length.
    const qsizetype echo = output.indexOf(QStringLiteral("from '") + path + QStringLiteral("':"));
    const qsizetype length =
        output.indexOf(QStringLiteral("Duration: ") + duration + QLatin1Char(','));
    QVERIFY2(echo >= 0 && length > echo, qPrintable(output));
    // From the Duration line on, the first Video: line must split on commas into codec, pixel
    // format and size, which the rewriting of stream lines makes possible; the third field must be
    // the clip's size.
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
    // A text file with a video's extension, which ffmpeg cannot open.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("plain text, not a video\n") > 0);
    file.close();

    const Run run = runEncoder({QStringLiteral("-i"), path});

    QVERIFY(!run.crashed);
    // A failed probe exits nonzero and keeps ffmpeg's explanation, which names the path.
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains(path + QStringLiteral(": Invalid data found")),
             qPrintable(run.output));
}

void TestEncoderProgram::inputsAreOpenedByKind_data()
{
    // {fifo}: a FIFO nobody writes to, which would hold ffmpeg (and the
    // encoder program) for good; {secret}: a file no task names.
    QTest::addColumn<QStringList>("arguments");
    // 2 when the encoder program refuses; a group probe reports the FIFO among its lines and still
    // exits 0.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // a line of the output

    QTest::newRow("conversion of a FIFO")
        << QStringList{"-y", "-i", "{fifo}", "{out}"} << 2
        << "wmaspi: the input \"{fifo}\" is not a regular file (a FIFO)";
    QTest::newRow("probe of a FIFO") << QStringList{"-i", "{fifo}"} << 2
                                     << "wmaspi: the input \"{fifo}\" is not a regular file (a "
                                        "FIFO)";
    // In a group probe one bad file does not stop the others; its line reads "path: reason".
    QTest::newRow("group probe with a FIFO among the files")
        << QStringList{"--probe-group", "-i", "{avi}", "-i", "{fifo}", "-i", "{avi}"} << 0
        << "{fifo}: is not a regular file (a FIFO)";
    // --keyframes takes the file as a bare word, without -i.
    QTest::newRow("keyframes of a FIFO")
        << QStringList{"--keyframes", "{fifo}"} << 2
        << "wmaspi: the input \"{fifo}\" is not a regular file (a FIFO)";
    // Without -y a conversion with these profile words was all "-i" pairs,
    // and was taken for a probe of three files, the secret among them.
    QTest::newRow("a conversion shaped like a group probe")
        << QStringList{"-i", "{avi}", "-i", "{secret}", "-i", "{out}"} << 2
        << "wmaspi: the profile's arguments may not name another file: -i {secret}";
}

void TestEncoderProgram::inputsAreOpenedByKind()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Each row gets a folder named after its tag, so the FIFO and copy of one row never meet
    // another's.
    const QString folder =
        m_dir.filePath(QStringLiteral("by kind ") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = folder + QStringLiteral("/fifo.avi");
    // mkfifo makes a named pipe that nobody writes to; opening it for reading would block until a
    // writer appears.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString secret = folder + QStringLiteral("/secret.mp4");
    // A copy of m_mp4, the only 640x360 clip; "640x360" in the output would mean it was read.
    QVERIFY(QFile::copy(m_mp4, secret));
    // Replaces the braced names with this row's paths, both in the arguments and in the expected
    // line.
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("{fifo}"), fifo)
            .replace(QStringLiteral("{secret}"), secret)
            .replace(QStringLiteral("{avi}"), m_avi)
            .replace(QStringLiteral("{out}"), folder + QStringLiteral("/out.avi"));
    };
    QStringList filled;
    for (const QString &argument : arguments)
        filled << fill(argument);

    const Run run = runEncoder(filled);

    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    // The expected text must be a whole line of the output, not part of one.
    QVERIFY2(run.output.split(u'\n').contains(fill(said)), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("640x360")), qPrintable(run.output));
    // No output and no temporary folder were made: only the two prepared files remain.
    QCOMPARE(entries(folder), (QStringList{"fifo.avi", "secret.mp4"}));
}

void TestEncoderProgram::conversionReportsSecondsWhateverTheLocale()
{
    // Lives only for this test; commaLocale may compile a locale into it.
    QTemporaryDir localeDir;
    const QProcessEnvironment environment = commaLocale(localeDir.path());
    // Skipped, not failed, where neither an installed locale nor localedef gives a decimal comma.
    if (environment.isEmpty())
        QSKIP("no locale with a decimal comma can be made here");
    const QString output = m_dir.filePath(QStringLiteral("converted \"trim\".avi"));

    const Run run =
        runEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-vcodec"),
                    QStringLiteral("mpeg4"), QStringLiteral("-ss"), QStringLiteral("00:00:00.5"),
                    QStringLiteral("-t"), QStringLiteral("2"), output},
                   environment);

    QCOMPARE(run.exitCode, 0);
    // Captures each time= value and the character after it: every value must be followed by a
    // space and be plain seconds with a '.' and two decimals, never a comma from the locale.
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
    // -ss 0.5 and -t 2 on the 3 s clip: the last report must be near 2 s, and the written file
    // must last about 2 s.
    QVERIFY2(qAbs(values.last().toDouble() - 2) < 0.1, qPrintable(values.last()));
    QVERIFY(qAbs(TestClips::Duration(TestClips::Probe(output)) - 2) < 0.1);
}

void TestEncoderProgram::conversionToAPathFfmpegWouldMisread()
{
    // Relative names in the encoder's working directory: ffmpeg alone would
    // take "-out.avi" for an option and "x:out.avi" for a protocol.
    for (const QString &name : {QStringLiteral("-out.avi"), QStringLiteral("x:out.avi")}) {
        // The working directory is m_dir, so the names stay relative; the encoder program must
        // still hand them to ffmpeg as files.
        const Run run = runEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_avi,
                                    QStringLiteral("-vcodec"), QStringLiteral("mpeg4"), name},
                                   QProcessEnvironment::systemEnvironment(), m_dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // A file of exactly that name must exist in m_dir and hold video.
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
    // The real ffmpeg runs first with the same unknown codec, to learn the code it exits with; the
    // encoder program must pass that code on.
    QProcess ffmpeg;
    ffmpeg.start(TestClips::Ffmpeg(), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                  QStringLiteral("-i"), m_avi} +
                                          badOption + QStringList{output});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY(ffmpeg.exitCode() != 0);

    const Run run = runEncoder(QStringList{QStringLiteral("-y"), QStringLiteral("-i"), m_avi} +
                               badOption + QStringList{output});

    QCOMPARE(run.exitCode, ffmpeg.exitCode());
    // ffmpeg's complaint naming the codec reaches the encoder program's output.
    QVERIFY2(run.output.contains(QStringLiteral("no-such-codec")), qPrintable(run.output));
}

void TestEncoderProgram::missingFfmpeg()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // KORVEL_FFMPEG names the ffmpeg the encoder program runs; here a path where nothing exists.
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), m_dir.filePath(QStringLiteral("nope")));

    const Run run = runEncoder({QStringLiteral("-i"), m_avi}, environment);

    QVERIFY(!run.crashed);
    QVERIFY(run.exitCode != 0);
    // The message joins the program's own words with the system's error text for the failed start.
    QVERIFY2(run.output.contains(QStringLiteral("cannot run ffmpeg")) &&
                 run.output.contains(QStringLiteral("No such file or directory")),
             qPrintable(run.output));
}

void TestEncoderProgram::politeStopReachesFfmpeg()
{
    const QString folder = outputFolder(QStringLiteral("stopped politely"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    QProcess encoder;
    // Endless, and at the clip's pace so that it takes little of the machine.
    QVERIFY(startConversion(encoder,
                            {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4,
                             QStringLiteral("-vf"), QStringLiteral("realtime"), output},
                            m_endless));

    // terminate sends SIGTERM; the exit code checked below is ffmpeg's, so the signal must have
    // reached it.
    encoder.terminate();

    QVERIFY(encoder.waitForFinished(60000));
    // ffmpeg ends with 255 on a termination signal; the output it finished
    // is not the whole conversion, so it does not take the output's name.
    QCOMPARE(encoder.exitCode(), 255);
    QCOMPARE(contents(output), QByteArray("older"));
    QCOMPARE(entries(folder), QStringList{"out.avi"});
    // No process naming the folder in its arguments remains after 30 s.
    QVERIFY(RunningProcesses::GoneWithin(folder, 30000));
}

void TestEncoderProgram::hardKillTakesFfmpegAlong()
{
    // A name unique to this run: the encoder program and the process that
    // cleans up after it name it with the folder, ffmpeg (working inside the
    // temporary folder) by a relative path.
    const QString name = QStringLiteral("killed ") + unique() + QStringLiteral(".avi");
    const QString folder = outputFolder(QStringLiteral("killed"), name);
    const QString output = QDir(folder).filePath(name);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // A silent, endless ffmpeg (at a tenth of the clip's pace, to take little
    // of the machine): it neither ends by itself nor dies writing to a
    // closed pipe while the test watches.
    encoder.setProcessEnvironment(m_endless);
    // -v quiet and -nostats keep ffmpeg from printing anything.
    encoder.start(EncoderPath,
                  {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-v"),
                   QStringLiteral("quiet"), QStringLiteral("-nostats"), QStringLiteral("-vf"),
                   QStringLiteral("realtime=speed=0.1"), output});
    QVERIFY(encoder.waitForStarted());
    // The encoder program, the process that cleans up, and ffmpeg.
    QTRY_VERIFY2_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(name).size() == 3,
                              qPrintable(processesWith(name)), 60000);

    // SIGKILL cannot be caught, so the encoder program itself does nothing more; stopping ffmpeg
    // and clearing up is left to the process that cleans up.
    encoder.kill();

    QVERIFY(encoder.waitForFinished(30000));
    QVERIFY2(RunningProcesses::GoneWithin(name, 30000), "ffmpeg outlived the encoder program");
    // What the killed run had written is gone; the older output stays.
    QCOMPARE(entries(folder), QStringList{name});
    // The seeded file still holds "older".
    QCOMPARE(contents(output), QByteArray("older"));
}

void TestEncoderProgram::outputReplacedOnlyWhenComplete()
{
    const QString folder = outputFolder(QStringLiteral("replaced"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    HeldInput input = heldInput();
    // An empty path means HeldInput could not be set up.
    QVERIFY(!input.Path().isEmpty());
    QProcess encoder;
    QByteArray printed;
    QVERIFY(startConversion(encoder,
                            {QStringLiteral("-y"), QStringLiteral("-i"), input.Path(), output},
                            input.Environment(), &printed));

    // Half-way the older output is still whole under its name.
    QCOMPARE(contents(output), QByteArray("older"));

    // Release lets the rest of the input through, so ffmpeg can finish.
    QVERIFY(input.Release());
    QVERIFY(encoder.waitForFinished(60000));
    printed += encoder.readAll();
    QCOMPARE(encoder.exitCode(), 0);
    QVERIFY(hasVideo(output));
    // Only out.avi remains, with no temporary folder beside it.
    QCOMPARE(entries(folder), QStringList{"out.avi"});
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
    // Killed after its first progress report while an endless ffmpeg is still writing.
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

    // A kill needs a run that cannot end first, hence m_endless; the other row fails by itself.
    if (kill) {
        QProcess encoder;
        QVERIFY(startConversion(encoder, arguments, m_endless));
        encoder.kill();
        QVERIFY(encoder.waitForFinished(30000));
        // Waits until no process naming the folder remains, so the listing below is not taken
        // while clearing up goes on.
        QVERIFY(RunningProcesses::GoneWithin(folder, 30000));
    } else {
        const Run run = runEncoder(arguments);
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    }

    // Nothing of the failed run is left, and the older output is whole.
    QCOMPARE(entries(folder), QStringList{outputName});
    QCOMPARE(contents(output), QByteArray("older"));
}

void TestEncoderProgram::linkInTheOutputFolder_data()
{
    QTest::addColumn<bool>("replace"); // -y given
    // A dangling link points where nothing exists yet; writing through it would create a file
    // there.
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
    QVERIFY(writeFile(victim, "precious"));
    // The link to a file is relative, resolved from out/ to base/victim.txt; the dangling one is
    // an absolute path into elsewhere.
    const QString target =
        dangling ? base + QStringLiteral("/elsewhere/new.avi") : QStringLiteral("../victim.txt");
    const QString output = QDir(folder).filePath(QStringLiteral("a.avi"));
    // QFile::link makes a symbolic link named output that points at target.
    QVERIFY(QFile::link(target, output));

    QStringList arguments{QStringLiteral("-i"), m_avi, output};
    if (replace)
        arguments.prepend(QStringLiteral("-y"));
    const Run run = runEncoder(arguments);

    // Nothing is written through the link, wherever it points.
    QCOMPARE(contents(victim), QByteArray("precious"));
    // elsewhere stays empty, so nothing was created through the dangling link.
    QVERIFY(entries(base + QStringLiteral("/elsewhere")).isEmpty());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    if (replace) {
        // The link itself is replaced by the output.
        QCOMPARE(entries(folder), QStringList{"a.avi"});
        // The link was replaced by a regular file rather than written through.
        QVERIFY(!QFileInfo(output).isSymLink());
        QVERIFY(hasVideo(output));
    } else {
        // Without -y, a link is an output that exists: it stays, and the
        // output takes the next free name.
        QCOMPARE(entries(folder), (QStringList{"a.avi", "a_2.avi"}));
        // symLinkTarget returns an absolute path, so the relative link reads as victim, and the
        // dangling link its absolute target.
        QCOMPARE(QFileInfo(output).symLinkTarget(), dangling ? target : victim);
        QVERIFY(hasVideo(QDir(folder).filePath(QStringLiteral("a_2.avi"))));
        QVERIFY2(run.output.endsWith(QStringLiteral("wmaspi: saved as \"") + folder +
                                     QStringLiteral("/a_2.avi\"\n")),
                 qPrintable(run.output));
    }
}

void TestEncoderProgram::takenNameGivesWay_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("savedName");

    // A taken name gets _2 before the extension; when that is taken too, the number goes on to 3.
    QTest::newRow("taken") << QStringList{"out.avi"} << false << "out_2.avi";
    QTest::newRow("taken and its first number too")
        << QStringList{"out.avi", "out_2.avi"} << false << "out_3.avi";
    // Another file in the folder does not matter.
    QTest::newRow("free") << QStringList{"other.avi"} << false << "out.avi";
    // With -y the name is replaced, and out_2.avi, though present, is left alone.
    QTest::newRow("taken, -y") << QStringList{"out.avi", "out_2.avi"} << true << "out.avi";
}

void TestEncoderProgram::takenNameGivesWay()
{
    QFETCH(QStringList, existing);
    QFETCH(bool, replace);
    QFETCH(QString, savedName);
    const QString folder =
        m_dir.filePath(QStringLiteral("taken ") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : existing)
        QVERIFY(writeFile(QDir(folder).filePath(name), name.toUtf8()));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    QStringList arguments{QStringLiteral("-i"), m_avi, QStringLiteral("-an"), output};
    if (replace)
        arguments.prepend(QStringLiteral("-y"));

    const Run run = runEncoder(arguments);

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString saved = QDir(folder).filePath(savedName);
    QVERIFY(hasVideo(saved));
    for (const QString &name : existing) {
        if (name != savedName)
            QCOMPARE(contents(QDir(folder).filePath(name)), name.toUtf8());
    }
    // The folder must hold exactly the existing files plus the saved one, in the order entries
    // sorts them.
    QStringList expected = existing;
    if (!expected.contains(savedName))
        expected << savedName;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    // The saved-as line is the last one, and ffmpeg's own lines name the
    // output by the name it will have.
    QVERIFY2(run.output.endsWith(savedAs(saved)), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("to '") + saved + QStringLiteral("'")),
             qPrintable(run.output));
}

void TestEncoderProgram::nameTakenWhileEncoding_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("no -y") << false;
    QTest::newRow("-y") << true;
}

void TestEncoderProgram::nameTakenWhileEncoding()
{
    QFETCH(bool, replace);
    const QString folder = m_dir.filePath(QStringLiteral("taken meanwhile ") +
                                          QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString output = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    HeldInput input = heldInput();
    QVERIFY(!input.Path().isEmpty());
    QStringList arguments{QStringLiteral("-i"), input.Path(), output};
    if (replace)
        arguments.prepend(QStringLiteral("-y"));
    QProcess encoder;
    QByteArray printed;
    // Conversion starts while clip.mp4 does not exist, so the name was free when the run began.
    QVERIFY(startConversion(encoder, arguments, input.Environment(), &printed));

    // Another process writes a file at the name while ffmpeg encodes.
    QVERIFY(writeFile(output, "another process's file"));

    QVERIFY(input.Release());
    QVERIFY(encoder.waitForFinished(60000));
    printed += encoder.readAll();
    QCOMPARE(encoder.exitCode(), 0);
    // With -y the other process's file is replaced; without -y, the name is checked again when the
    // run ends, and the output takes clip_2.mp4.
    if (replace) {
        QVERIFY(hasVideo(output));
        QCOMPARE(entries(folder), QStringList{"clip.mp4"});
        QVERIFY2(printed.endsWith(savedAs(output).toUtf8()), printed.constData());
    } else {
        const QString numbered = QDir(folder).filePath(QStringLiteral("clip_2.mp4"));
        QCOMPARE(contents(output), QByteArray("another process's file"));
        QVERIFY(hasVideo(numbered));
        QCOMPARE(entries(folder), (QStringList{"clip.mp4", "clip_2.mp4"}));
        QVERIFY2(printed.endsWith(savedAs(numbered).toUtf8()), printed.constData());
    }
}

void TestEncoderProgram::concurrentRunsKeepEveryOutput()
{
    // Two runs without -y that plan the same name, as two shards of a batch
    // over clip.avi and clip.mov would: both outputs are kept.
    const QString folder = m_dir.filePath(QStringLiteral("concurrent"));
    QVERIFY(QDir().mkpath(folder));
    const QString output = QDir(folder).filePath(QStringLiteral("clip.mkv"));
    QProcess first;
    QProcess second;
    // Both start at once with the same output and no -y; realtime=speed=2 makes each take about
    // half its clip's length, 1 s and 1.5 s, so the runs overlap.
    for (QProcess *encoder : {&first, &second}) {
        encoder->setProcessChannelMode(QProcess::MergedChannels);
        encoder->start(EncoderPath,
                       {QStringLiteral("-i"), encoder == &first ? m_avi : m_mp4,
                        QStringLiteral("-vf"), QStringLiteral("realtime=speed=2"), output});
    }
    QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
    const QByteArray firstPrinted = first.readAll();
    const QByteArray secondPrinted = second.readAll();

    QVERIFY2(first.exitCode() == 0, firstPrinted.constData());
    QVERIFY2(second.exitCode() == 0, secondPrinted.constData());
    QCOMPARE(entries(folder), (QStringList{"clip.mkv", "clip_2.mkv"}));
    const QString numbered = QDir(folder).filePath(QStringLiteral("clip_2.mkv"));
    // Each run names the file it wrote; the lengths tell them apart.
    const bool firstTookThePlainName = firstPrinted.endsWith(savedAs(output).toUtf8());
    QVERIFY2(firstTookThePlainName || firstPrinted.endsWith(savedAs(numbered).toUtf8()),
             firstPrinted.constData());
    QVERIFY2(secondPrinted.endsWith(savedAs(firstTookThePlainName ? numbered : output).toUtf8()),
             secondPrinted.constData());
    // m_avi lasts 2 s and m_mp4 3 s, so a length near 2 s shows the first run, over m_avi, wrote
    // the file it named.
    const double firstLength =
        TestClips::Duration(TestClips::Probe(firstTookThePlainName ? output : numbered));
    QVERIFY2(qAbs(firstLength - 2) < 0.2, qPrintable(QString::number(firstLength)));
}

void TestEncoderProgram::replacedFileKeepsItsModeAndOwner_data()
{
    // Permission bits given to the seeded output before the run.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner"); // owned by nobody:nogroup; needs root

    QTest::newRow("private") << 0600 << false;
    QTest::newRow("group readable, another owner") << 0640 << true;
    // 0444: not even the owner may write, yet the file is replaced and keeps this mode.
    QTest::newRow("write-protected, another owner") << 0444 << true;
}

void TestEncoderProgram::replacedFileKeepsItsModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    if (otherOwner && geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const QString folder =
        outputFolder(QStringLiteral("mode ") + QString::fromLatin1(QTest::currentDataTag()));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    const QByteArray path = QFile::encodeName(output);
    constexpr uid_t nobody = 65534;
    // Mode and owner are set on the seeded file and recorded before the run.
    QCOMPARE(chmod(path.constData(), mode_t(mode)), 0);
    if (otherOwner)
        QCOMPARE(chown(path.constData(), nobody, nobody), 0);
    struct stat before;
    QCOMPARE(stat(path.constData(), &before), 0);

    const Run run = runEncoder(
        {QStringLiteral("-y"), QStringLiteral("-i"), m_avi, QStringLiteral("-an"), output});

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(hasVideo(output));
    struct stat after;
    QCOMPARE(stat(path.constData(), &after), 0);
    // A new inode shows the file was replaced, not rewritten in place; mode and owner must still
    // match the old file's.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void TestEncoderProgram::fileTheUserMayNotWriteIsNotReplaced()
{
    // A write-protected file in a folder the user may write: ffmpeg -y
    // refuses it, and so does the encoder program, before ffmpeg runs.
    // Root may write it, so the run is made as nobody where the test runs
    // as root.
    const QString folder = m_dir.filePath(QStringLiteral("protected"));
    QVERIFY(QDir().mkpath(folder));
    const QString output = QDir(folder).filePath(QStringLiteral("kept.avi"));
    QVERIFY(writeFile(output, "write-protected"));
    QVERIFY(QFile::setPermissions(output, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString program = EncoderPath;
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), m_avi, output};
    // As root, the folder and file go to 65534, and setpriv runs the program with that user and
    // group and no supplementary groups, so the file's write protection applies.
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is needed to run the encoder program as another user");
        const QByteArray base = QFile::encodeName(m_dir.path());
        const QByteArray path = QFile::encodeName(output);
        // m_dir becomes 0755, since QTemporaryDir makes it 0700 and the other user must reach the
        // folder inside.
        QCOMPARE(chmod(base.constData(), 0755), 0);
        QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), EncoderPath} +
                    arguments;
        program = setpriv;
    }

    const SeparateRun run =
        runSeparately(arguments, QProcessEnvironment::systemEnvironment(), program);

    // Exit code 1, not the 2 of refused arguments: one line on standard error, nothing on standard
    // output, the file and folder unchanged.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(QString::fromUtf8(run.error),
             QStringLiteral("wmaspi: \"") + output +
                 QStringLiteral("\" cannot be replaced: Permission denied\n"));
    QCOMPARE(contents(output), QByteArray("write-protected"));
    QCOMPARE(entries(folder), QStringList{"kept.avi"});
}

void TestEncoderProgram::refusedArgumentsTouchNothing_data()
{
    QTest::addColumn<QStringList>("options"); // {secret} and {outside} stand for paths
    QTest::addColumn<QString>("refusal");     // the same stand-ins

    // Each row's words sit after the input where a profile's arguments go, and its refusal names
    // the rule and quotes the words that break it; here -f data comes first and is the one named.
    QTest::newRow("the issue's copy through a data muxer")
        << QStringList{"-b:v", "2000k", "-f",   "data", "-i",   "{secret}", "-map",
                       "1:0",  "-c",    "copy", "-f",   "data", "{outside}"}
        << "the profile's arguments may not use the output format \"data\": -f data";
    QTest::newRow("second input and output")
        << QStringList{"-i", "{secret}", "-map", "1:0", "-c", "copy", "-f", "mp3", "{outside}"}
        << "the profile's arguments may not name another file: -i {secret}";
    // A bare word after the options would be a second output.
    QTest::newRow("second output") << QStringList{"-c:v", "mpeg4", "{outside}"}
                                   << "the profile's arguments may not name another file: "
                                      "{outside}";
    QTest::newRow("attachment") << QStringList{"-attach", "{secret}"}
                                << "the profile's arguments may not name another file: -attach "
                                   "{secret}";
    // Options whose value is a file to write are refused, the file named in the message.
    QTest::newRow("progress file") << QStringList{"-progress", "{outside}"}
                                   << "the profile's arguments may not name another file: "
                                      "-progress {outside}";
    QTest::newRow("statistics file") << QStringList{"-vstats_file", "{outside}"}
                                     << "the profile's arguments may not name another file: "
                                        "-vstats_file {outside}";
    QTest::newRow("movie filter") << QStringList{"-vf", "movie={secret}"}
                                  << "the profile's arguments may not use the filter \"movie\": "
                                     "movie={secret}";
    // tee writes to several outputs named in its own argument.
    QTest::newRow("tee muxer") << QStringList{"-f", "tee", "-map", "0"}
                               << "the profile's arguments may not use the output format "
                                  "\"tee\": -f tee";
    // -report makes ffmpeg write a log file of its own.
    QTest::newRow("report") << QStringList{"-report"}
                            << "the profile's arguments may not use the option -report";
    // A label ends at a quoted ']' only for a reader that ignores ffmpeg's
    // quotes; ffmpeg then reads drawtext, which would burn the secret into
    // the video, or metadata, which would truncate the outside file.
    QTest::newRow("filter behind a quoted label")
        << QStringList{"-vf", "[x']scale=']drawtext=textfile={secret}"}
        << "the profile's arguments may hold only a plain chain of filters (no labels, quotes, "
           "escapes or ';'): -vf [x']scale=']drawtext=textfile={secret}";
    QTest::newRow("file-writing filter behind a quoted label")
        << QStringList{"-vf", "[x']scale=']metadata=mode=print:file={outside}"}
        << "the profile's arguments may hold only a plain chain of filters (no labels, quotes, "
           "escapes or ';'): -vf [x']scale=']metadata=mode=print:file={outside}";
    // Words that once turned a conversion into a probe of three files.
    QTest::newRow("a probe's shape") << QStringList{"-i", "{secret}", "-i"}
                                     << "the profile's arguments may not name another file: -i "
                                        "{secret}";
    // The refusal quotes the option and the encoder name.
    QTest::newRow("an encoder that opens a device")
        << QStringList{"-c:v", "h264_v4l2m2m"}
        << "the profile's arguments may not use an encoder that drives a device: -c:v "
           "h264_v4l2m2m";
    // +pass2 makes the encoder read the statistics of a first pass from a file.
    QTest::newRow("a pass of a two-pass encode")
        << QStringList{"-c:v", "libxvid", "-flags", "+pass2"}
        << "the profile's arguments may not ask for a pass of a two-pass encode: -flags +pass2";
}

void TestEncoderProgram::refusedArgumentsTouchNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QString, refusal);
    const QString base =
        m_dir.filePath(QStringLiteral("refused ") + QString::fromLatin1(QTest::currentDataTag()));
    // outputFolder takes a name relative to m_dir, so the base path is cut back to it.
    const QString folder =
        outputFolder(base.mid(m_dir.path().size() + 1), QStringLiteral("out.mp4"));
    // One file shared by all rows; outside lies next to the output folder, not in it.
    const QString secret = m_dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(secret, "secret\n"));
    const QString outside = base + QStringLiteral(" outside.bin");
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("{secret}"), secret)
            .replace(QStringLiteral("{outside}"), outside);
    };
    // -y and the input come first, then the row's words, then the output.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), m_avi};
    for (const QString &option : options)
        arguments << fill(option);
    arguments << QDir(folder).filePath(QStringLiteral("out.mp4"));

    const SeparateRun run = runSeparately(arguments);

    // Exit code 2, one line on standard error, nothing on standard output, no file made outside,
    // and the older output left whole.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(QString::fromUtf8(run.error), QStringLiteral("wmaspi: ") + fill(refusal) + u'\n');
    QVERIFY(!QFile::exists(outside));
    QCOMPARE(entries(folder), QStringList{"out.mp4"});
    QCOMPARE(contents(QDir(folder).filePath(QStringLiteral("out.mp4"))), QByteArray("older"));
}

void TestEncoderProgram::harmlessArgumentsConvert_data()
{
    // Options, filters and parameters that open nothing: the check lets
    // them through, and ffmpeg takes them.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");

    // Parameter strings full of ':', ',' and '=' and negative values such as deblock=-1,-1 must
    // pass the check as written.
    QTest::newRow("x264 parameters and a bitstream filter")
        << QStringList{"-c:v",
                       "libx264",
                       "-x264-params",
                       "keyint=25:min-keyint=5:no-mbtree=1:deblock=-1,-1",
                       "-bsf:v",
                       "h264_metadata=level=3.1",
                       "-c:a",
                       "aac",
                       "-bsf:a",
                       "aac_adtstoasc",
                       "-max_interleave_delta",
                       "0"}
        << "x264.mp4";
    QTest::newRow("x265 parameters")
        << QStringList{"-c:v", "libx265", "-x265-params", "crf=30:aq-mode=1:log-level=error", "-an"}
        << "x265.mkv";
    // A chain of filters that work only on the stream, and amerge with a single input.
    QTest::newRow("filters that open nothing")
        << QStringList{"-vf",
                       "drawbox=x=10:y=10:w=50:h=50:color=red,gradfun,tblend,blackdetect,"
                       "tonemap=hable",
                       "-af", "amerge=inputs=1"}
        << "filters.mkv";
}

void TestEncoderProgram::harmlessArgumentsConvert()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    const QString path = m_dir.filePath(QStringLiteral("harmless ") + output);

    // A refusal would exit with 2 and fail the check.
    const Run run = runEncoder(QStringList{QStringLiteral("-y"), QStringLiteral("-i"), m_avi} +
                               options + QStringList{path});

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(hasVideo(path));
}

void TestEncoderProgram::dryRunShowsTheCommandAndWritesNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QByteArray>("shownOptions"); // empty: refused
    QTest::addColumn<QByteArray>("said");         // on standard error

    // libopus takes 500 to 256000 bit/s for one channel, so 600k becomes 256000 and the change is
    // reported on standard error; the metadata value with a quote is shell-quoted in the shown
    // line.
    QTest::newRow("fitted bit rate, no -y")
        << QStringList{"-c:a", "libopus", "-b:a", "600k", "-ac", "1", "-metadata", "title=it's"}
        << false << QByteArray("-c:a libopus -b:a 256000 -ac 1 -metadata 'title=it'\\''s'")
        << QByteArray("wmaspi: fitted: libopus takes 500 to 256000 bit/s for 1 channel: -b:a "
                      "600k becomes -b:a 256000\n");
    // msmpeg4v2 does not write MPEG-4 Part 2, so the XVID tag is left out and reported.
    QTest::newRow("-y and a dropped FourCC")
        << QStringList{"-c:v", "msmpeg4v2", "-tag:v", "XVID", "-ss", "00:00:01", "-t", "1"} << true
        << QByteArray("-c:v msmpeg4v2 -ss 00:00:01 -t 1")
        << QByteArray("wmaspi: fitted: the FourCC XVID names MPEG-4 Part 2 video, which msmpeg4v2 "
                      "does not write: it is left out\n");
    // The FourCC fit once took a "-tag:v" that is an option's value away
    // with the word after it, which could leave a bare word for ffmpeg to
    // take as a second output; a value stays a value.
    QTest::newRow("a FourCC option as a value")
        << QStringList{"-c:v", "msmpeg4v2", "-timecode", "-tag:v", "-an", "-tag:v", "XVID"} << true
        << QByteArray("-c:v msmpeg4v2 -timecode -tag:v -an")
        << QByteArray("wmaspi: fitted: the FourCC XVID names MPEG-4 Part 2 video, which msmpeg4v2 "
                      "does not write: it is left out\n");
    // A refusal exits 2 as in a real run; its message is written in the test slot, so these
    // columns stay empty.
    QTest::newRow("refused") << QStringList{"-vf", "movie=/etc/passwd"} << true << QByteArray()
                             << QByteArray();
}

void TestEncoderProgram::dryRunShowsTheCommandAndWritesNothing()
{
    QFETCH(QStringList, options);
    QFETCH(bool, replace);
    QFETCH(QByteArray, shownOptions);
    QFETCH(QByteArray, said);
    // A folder that does not exist yet: the dry run makes none.
    const QString folder =
        m_dir.filePath(QStringLiteral("dry run ") + QString::fromLatin1(QTest::currentDataTag()));
    const QString output = folder + QStringLiteral("/out.webm");
    QStringList arguments{QStringLiteral("--dry-run"), QStringLiteral("-i"), m_avi};
    if (replace)
        arguments.insert(1, QStringLiteral("-y"));

    const SeparateRun run = runSeparately(arguments + options + QStringList{output});

    QVERIFY(!QFileInfo::exists(folder));
    if (shownOptions.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.output, QByteArray());
        QCOMPARE(run.error, QByteArray("wmaspi: the profile's arguments may not use the filter "
                                       "\"movie\": movie=/etc/passwd\n"));
        return;
    }
    // runSeparately passes the test's own environment, so the program sees the same KORVEL_FFMPEG
    // read here, or uses "ffmpeg" without it.
    const QString ffmpeg = qEnvironmentVariable("KORVEL_FFMPEG", QStringLiteral("ffmpeg"));
    // A name made only of these characters is shown bare; anything else is single-quoted.
    const bool plain =
        QRegularExpression(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$")).match(ffmpeg).hasMatch();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.error, said);
    // Expected shape: ffmpeg, the fixed words, -y if given, -i and the quoted input, the fitted
    // options and the quoted output, on one line.
    QCOMPARE(run.output, (plain ? ffmpeg.toUtf8() : shellQuoted(ffmpeg)) +
                             " -nostdin -hide_banner -stats -stats_period 0.05 " +
                             (replace ? "-y " : "") + "-i " + shellQuoted(m_avi) + " " +
                             shownOptions + " " + shellQuoted(output) + "\n");
}

void TestEncoderProgram::stopDuringTheAudioProbeLeavesNoFolder_data()
{
    QTest::addColumn<bool>("polite"); // SIGTERM, else killed as Stop kills it

    QTest::newRow("killed") << false;
    QTest::newRow("SIGTERM") << true;
}

void TestEncoderProgram::stopDuringTheAudioProbeLeavesNoFolder()
{
    // The WebM task probes its input for the audio before ffmpeg converts,
    // and before its temporary folder is made: the command line is fitted
    // and checked before anything is written. A stand-in for ffmpeg holds
    // the probe, and the encoder program is stopped there.
    QFETCH(bool, polite);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString folder =
        outputFolder(QStringLiteral("stopped in the probe ") + tag, QStringLiteral("out.webm"));
    // The script creates probing when it is the probe to hold, then blocks reading from gate, a
    // FIFO nobody writes to, so the probe waits until the encoder program is stopped.
    const QString probing = m_dir.filePath(QStringLiteral("probing ") + tag);
    const QString gate = m_dir.filePath(QStringLiteral("probe gate ") + tag);
    QCOMPARE(mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    // A call with exactly four arguments is taken for the audio probe; any other call runs the
    // real ffmpeg with its arguments unchanged.
    const QString ffmpeg = writeScript(m_dir.filePath(QStringLiteral("gated ffmpeg ") + tag),
                                       "if [ \"$#\" -eq 4 ]; then : > " + shellQuoted(probing) +
                                           "; read _ < " + shellQuoted(gate) + "; fi\nexec " +
                                           shellQuoted(TestClips::Ffmpeg()) + " \"$@\"");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), ffmpeg);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.setProcessEnvironment(environment);
    encoder.start(EncoderPath,
                  {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-c:v"),
                   QStringLiteral("libvpx-vp9"), QStringLiteral("-c:a"),
                   QStringLiteral("libvorbis"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                   QDir(folder).filePath(QStringLiteral("out.webm"))});
    // Once probing exists the probe is being held, and no temporary folder may exist yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(probing), 30000);
    QCOMPARE(temporaryFolders(folder), QStringList());

    if (polite)
        encoder.terminate();
    else
        encoder.kill();

    // Only the polite stop has a code checked: 128 + SIGTERM, the value shells report for a
    // process ended by that signal.
    QVERIFY(encoder.waitForFinished(30000));
    // A polite stop reaches the probe, and no conversion starts after it.
    if (polite)
        QCOMPARE(encoder.exitCode(), 128 + SIGTERM);
    // QTRY retries for up to 30 s, until only the seeded output is left.
    QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{"out.webm"}, 30000);
    QCOMPARE(contents(QDir(folder).filePath(QStringLiteral("out.webm"))), QByteArray("older"));
}

void TestEncoderProgram::stopAtTheStartLeavesNoFolder()
{
    // The real ffmpeg, endless so that the folder is sure to be seen, the
    // encoder program killed as soon as its temporary folder appears, ten
    // times over.
    const QString folder =
        outputFolder(QStringLiteral("stopped at once"), QStringLiteral("out.webm"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.webm"));
    for (int run = 0; run < 10; ++run) {
        QProcess encoder;
        encoder.setProcessChannelMode(QProcess::MergedChannels);
        encoder.setProcessEnvironment(m_endless);
        encoder.start(EncoderPath, {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4,
                                    QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"),
                                    QStringLiteral("-c:a"), QStringLiteral("libvorbis"),
                                    QStringLiteral("-b:a"), QStringLiteral("128k"), output});
        QVERIFY(encoder.waitForStarted());
        // Busy-waits with no sleep, so the kill lands as soon as the temporary folder appears; the
        // loop also ends if the program exits early.
        while (temporaryFolders(folder).isEmpty() && encoder.state() == QProcess::Running) {
        }
        // An early exit would mean the folder was never seen while the program ran.
        QVERIFY2(encoder.state() == QProcess::Running, encoder.readAll().constData());

        encoder.kill();

        QVERIFY(encoder.waitForFinished(30000));
        // After each kill the folder must come back to the seeded output alone.
        QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{"out.webm"}, 30000);
    }
    QCOMPARE(contents(output), QByteArray("older"));
}

void TestEncoderProgram::renamedOutputFolderReceivesTheOutput()
{
    const QString folder = outputFolder(QStringLiteral("renamed before"));
    const QString renamed = m_dir.filePath(QStringLiteral("renamed after"));
    const QString output = QDir(folder).filePath(QStringLiteral("out.avi"));
    HeldInput input = heldInput();
    QVERIFY(!input.Path().isEmpty());
    QProcess encoder;
    QByteArray printed;
    QVERIFY(startConversion(encoder,
                            {QStringLiteral("-y"), QStringLiteral("-i"), input.Path(), output},
                            input.Environment(), &printed));

    // The output folder is renamed while ffmpeg runs; the output must still arrive in it under its
    // new name.
    QVERIFY(QDir().rename(folder, renamed));

    QVERIFY(input.Release());
    QVERIFY(encoder.waitForFinished(60000));
    printed += encoder.readAll();
    QVERIFY2(encoder.exitCode() == 0, printed.constData());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(entries(renamed), QStringList{"out.avi"});
    QVERIFY(hasVideo(QDir(renamed).filePath(QStringLiteral("out.avi"))));
    // The line names the path as the caller gave it.
    QVERIFY2(printed.endsWith(savedAs(output).toUtf8()), printed.constData());
}

void TestEncoderProgram::leftoverOfAKilledRunIsRemovedByTheNext()
{
    // A cgroup or out-of-memory kill takes the encoder program, ffmpeg and
    // the process that would clean up, all at once: stopped first, so none
    // of them sees another die, then killed.
    const QString folder = outputFolder(QStringLiteral("killed together"));
    const QString name = QStringLiteral("killed together ") + unique() + QStringLiteral(".avi");
    QProcess encoder;
    QVERIFY(
        startConversion(encoder,
                        {QStringLiteral("-y"), QStringLiteral("-i"), m_mp4, QStringLiteral("-vf"),
                         QStringLiteral("realtime=speed=0.2"), QDir(folder).filePath(name)},
                        m_endless));
    // Both children must be present before any signal is sent.
    const qint64 encoderId = encoder.processId();
    const QList<qint64> children = RunningProcesses::ChildrenOf(encoderId);
    QCOMPARE(children.size(), 2); // ffmpeg and the watcher
    // SIGSTOP to all three first, then SIGKILL to all three.
    for (const qint64 pid : QList<qint64>{encoderId} + children)
        QCOMPARE(kill(pid_t(pid), SIGSTOP), 0);
    for (const qint64 pid : QList<qint64>{encoderId} + children)
        QCOMPARE(kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(encoder.waitForFinished(30000));
    QVERIFY(RunningProcesses::GoneWithin(name, 30000));
    // Exactly one temporary folder is left, holding a file whose name contains the killed run's
    // output name.
    const QStringList left = temporaryFolders(folder);
    QCOMPARE(left.size(), 1);
    QVERIFY(!entries(QDir(folder).filePath(left.first())).filter(name).isEmpty());

    // The next run in the same folder removes that leftover: afterwards only next.avi and the
    // seeded out.avi remain.
    const Run next = runEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_avi,
                                 QDir(folder).filePath(QStringLiteral("next.avi"))});

    QVERIFY2(next.exitCode == 0, qPrintable(next.output));
    QCOMPARE(entries(folder), (QStringList{"next.avi", "out.avi"}));
    QCOMPARE(contents(QDir(folder).filePath(QStringLiteral("out.avi"))), QByteArray("older"));
}

void TestEncoderProgram::liveRunsFolderIsLeftAlone()
{
    // The slow run is held half-way through its input until the quick one,
    // in the same folder, has ended.
    const QString folder = outputFolder(QStringLiteral("live"));
    const QString output = QDir(folder).filePath(QStringLiteral("slow.avi"));
    HeldInput input = heldInput();
    QVERIFY(!input.Path().isEmpty());
    QProcess slow;
    QByteArray printed;
    QVERIFY(startConversion(slow,
                            {QStringLiteral("-y"), QStringLiteral("-i"), input.Path(), output},
                            input.Environment(), &printed));
    // The slow run's temporary folder, taken while it is held half-way.
    const QStringList live = temporaryFolders(folder);
    QCOMPARE(live.size(), 1);

    const Run quick =
        runEncoder({QStringLiteral("-y"), QStringLiteral("-i"), m_avi, QStringLiteral("-t"),
                    QStringLiteral("0.5"), QDir(folder).filePath(QStringLiteral("quick.avi"))});

    QVERIFY2(quick.exitCode == 0, qPrintable(quick.output));
    // The quick run, which removes leftovers, must leave the live run's folder as it was.
    QCOMPARE(temporaryFolders(folder), live);
    QVERIFY(input.Release());
    QVERIFY(slow.waitForFinished(60000));
    printed += slow.readAll();
    QVERIFY2(slow.exitCode() == 0, printed.constData());
    QVERIFY(hasVideo(output));
    QCOMPARE(entries(folder), (QStringList{"out.avi", "quick.avi", "slow.avi"}));
}

void TestEncoderProgram::ffmpegInheritsOnlyTheStandardDescriptors()
{
    // A caller leaves descriptors open without close-on-exec; the stand-in
    // for ffmpeg lists its own. ls's own listing of the folder takes the
    // lowest free number: 3 when nothing above 2 was inherited.
    const QString folder = outputFolder(QStringLiteral("descriptors"));
    const QString ffmpeg =
        writeScript(m_dir.filePath(QStringLiteral("listing ffmpeg")), "exec ls /proc/self/fd");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), ffmpeg);
    const QString inheritedFile = m_dir.filePath(QStringLiteral("inherited"));
    QVERIFY(writeFile(inheritedFile, "x"));

    // /bin/sh opens the file on descriptors 3 and 7 and /dev/null on 9 without close-on-exec,
    // drops the file's name with shift, and execs the encoder program with the remaining words.
    const SeparateRun run = runSeparately(
        {QStringLiteral("-c"),
         QStringLiteral("exec 3<\"$1\" 7<\"$1\" 9>/dev/null; shift; exec \"$@\""),
         QStringLiteral("sh"), inheritedFile, EncoderPath, QStringLiteral("-y"),
         QStringLiteral("-i"), m_avi, QDir(folder).filePath(QStringLiteral("out.avi"))},
        environment, QStringLiteral("/bin/sh"));

    // Exactly 0 to 3 on standard output: descriptors 7 and 9 did not reach the script.
    QCOMPARE(run.output, QByteArray("0\n1\n2\n3\n"));
    // The stand-in writes no output file.
    QVERIFY2(run.error.startsWith("wmaspi: ffmpeg wrote no output file"), run.error.constData());
}

bool TestEncoderProgram::encodeChunk(const QString &start, const QString &length,
                                     const QString &path)
{
    // -ss, and -t when given, come before -i, so they apply to reading the input: ffmpeg seeks
    // there and reads only that length.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), start};
    if (!length.isEmpty())
        arguments << QStringLiteral("-t") << length;
    arguments << QStringLiteral("-i") << m_keyed << QStringLiteral("-an") << QStringLiteral("-c:v")
              << QStringLiteral("libx264") << path;
    const Run run = runEncoder(arguments);
    // The program's output is printed on failure, as callers only get a bool.
    if (run.exitCode != 0)
        qWarning("%s", qPrintable(run.output));
    return run.exitCode == 0;
}

void TestEncoderProgram::chunkEncodeSeeksBeforeTheInput()
{
    const QString output = m_dir.filePath(QStringLiteral("chunk 1-3.mp4"));

    // From 1 s for 2 s at 25 fps: exactly 50 frames must decode.
    QVERIFY(encodeChunk(QStringLiteral("1"), QStringLiteral("2.000"), output));

    QCOMPARE(TestClips::DecodedFrames(output), 50);
}

void TestEncoderProgram::keyframesOfAClip()
{
    const SeparateRun run = runSeparately({QStringLiteral("--keyframes"), m_keyed});

    QCOMPARE(run.error, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // 100 frames for 4 s at 25 fps, one keyframe line per second, then the count of audio streams;
    // the second number is 0 for the first keyframe and 0.04, one frame at 25 fps, for the others.
    QCOMPARE(run.output, QByteArray("wmaspi: frames 100\n"
                                    "wmaspi: keyframe 0.000000 0.000000\n"
                                    "wmaspi: keyframe 1.000000 0.040000\n"
                                    "wmaspi: keyframe 2.000000 0.040000\n"
                                    "wmaspi: keyframe 3.000000 0.040000\n"
                                    "wmaspi: audio streams 1\n"));
}

void TestEncoderProgram::keyframesOfWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("input");   // {dir}: the test's folder
    QTest::addColumn<QString>("ffprobe"); // KORVEL_FFPROBE; empty: the usual one
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("no such file") << "{dir}/missing.mp4"
                                  << "" << 1
                                  << "wmaspi: {dir}/missing.mp4: No such file or directory\n";
    QTest::newRow("not media") << "{dir}/plain.txt"
                               << "" << 1
                               << "wmaspi: {dir}/plain.txt: Invalid data found when processing "
                                  "input\n";
    // A file without video: frames 0 and no keyframe lines, but its one audio stream is counted.
    QTest::newRow("audio only") << "{dir}/audio.wav"
                                << "" << 0 << "";
    // 127 is the shell's code for a command that cannot be run; the message names the ffprobe
    // tried and KORVEL_FFPROBE.
    QTest::newRow("no ffprobe") << "{dir}/audio.wav"
                                << "{dir}/no-ffprobe" << 127
                                << "wmaspi: cannot run ffprobe \"{dir}/no-ffprobe\": No such file "
                                   "or directory (install ffmpeg, or name the ffprobe to run in "
                                   "KORVEL_FFPROBE)\n";
}

void TestEncoderProgram::keyframesOfWhatCannotBeRead()
{
    QFETCH(QString, input);
    QFETCH(QString, ffprobe);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const auto fill = [this](QString text) {
        return text.replace(QStringLiteral("{dir}"), m_dir.path());
    };
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "plain text\n"));
    QString log;
    const QString audio = m_dir.filePath(QStringLiteral("audio.wav"));
    // audio.wav is made by the first row that needs it and reused by the others.
    QVERIFY2(QFile::exists(audio) || TestClips::Make(audio, 0.5, QStringLiteral("32x32"), {}, &log),
             qPrintable(log));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!ffprobe.isEmpty())
        environment.insert(QStringLiteral("KORVEL_FFPROBE"), fill(ffprobe));

    const SeparateRun run =
        runSeparately({QStringLiteral("--keyframes"), fill(input)}, environment);

    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.error), fill(error));
    QCOMPARE(run.output, exitCode == 0 ? QByteArray("wmaspi: frames 0\nwmaspi: audio streams 1\n")
                                       : QByteArray());
}

void TestEncoderProgram::joinedChunksMakeTheWholeClip_data()
{
    QTest::addColumn<QStringList>("starts");  // each chunk's start, seconds
    QTest::addColumn<QStringList>("lengths"); // the last one's is "-"

    QTest::newRow("two chunks") << QStringList{"0", "2"} << QStringList{"2", "-"};
    // Lengths like 1.000 are plain seconds with decimals; the last chunk takes "-" and runs to the
    // end.
    QTest::newRow("three chunks") << QStringList{"0", "1", "3"} << QStringList{"1.000", "2", "-"};
}

void TestEncoderProgram::joinedChunksMakeTheWholeClip()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, lengths);
    const QString folder =
        m_dir.filePath(QStringLiteral("joined ") + QString::fromLatin1(QTest::currentDataTag()));
    // The chunk folder must lie right inside the output's folder with a .korvel-chunks- name;
    // refusedJoinTouchesNothing covers the other cases.
    const QString chunks = folder + QStringLiteral("/.korvel-chunks-T1");
    QVERIFY(QDir().mkpath(chunks));
    QStringList arguments{QStringLiteral("--join"), QStringLiteral("--audio"),
                          chunks + QStringLiteral("/audio.m4a")};
    // The audio, encoded once from the whole clip, joins the chunks' video.
    const Run audio =
        runEncoder({QStringLiteral("-i"), m_keyed, QStringLiteral("-vn"), QStringLiteral("-c:a"),
                    QStringLiteral("aac"), chunks + QStringLiteral("/audio.m4a")});
    QVERIFY2(audio.exitCode == 0, qPrintable(audio.output));
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const QString chunk = chunks + QStringLiteral("/chunk-%1.mp4").arg(i + 1);
        // "-" becomes an empty length, so encodeChunk leaves out -t.
        QVERIFY(encodeChunk(starts[i], lengths[i] == u'-' ? QString() : lengths[i], chunk));
        arguments << QStringLiteral("--chunk") << chunk << lengths[i];
    }
    const QString output = folder + QStringLiteral("/whole.mp4");

    const Run first = runEncoder(arguments + QStringList{output});
    // A second identical run without -y must take whole_2.mp4.
    const Run second = runEncoder(arguments + QStringList{output});

    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY2(first.output.endsWith(savedAs(output)), qPrintable(first.output));
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    const QString numbered = folder + QStringLiteral("/whole_2.mp4");
    QVERIFY2(second.output.endsWith(savedAs(numbered)), qPrintable(second.output));
    // 100 decoded frames is the whole 4 s clip at 25 fps, so the chunks neither overlap nor leave
    // a gap.
    QCOMPARE(TestClips::DecodedFrames(output), 100);
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(output), QStringLiteral("audio")),
             QStringList{"aac"});
    QVERIFY(qAbs(TestClips::Duration(TestClips::Probe(output)) - 4) < 0.1);
    // Both joins give identical bytes.
    QCOMPARE(contents(numbered), contents(output));
    // The chunk folder stays; only the two outputs are added.
    QCOMPARE(entries(folder), (QStringList{".korvel-chunks-T1", "whole.mp4", "whole_2.mp4"}));
}

void TestEncoderProgram::refusedJoinTouchesNothing_data()
{
    // {out}: the output's folder; chunks a.mp4 and b.mp4, and audio.m4a, lie
    // in {out}/.korvel-chunks-R, other.mp4 in {out}/.korvel-chunks-S, and
    // link.mp4 in the chunk folder points to a.mp4.
    QTest::addColumn<QStringList>("arguments"); // the output is added last
    QTest::addColumn<QString>("refusal");

    const QString a = QStringLiteral("{out}/.korvel-chunks-R/a.mp4");
    const QString b = QStringLiteral("{out}/.korvel-chunks-R/b.mp4");
    QTest::newRow("chunk outside a chunk folder")
        << QStringList{"--chunk", "{out}/outside.mp4", "1", "--chunk", b, "-"}
        << "--chunk \"{out}/outside.mp4\": is not in a folder named .korvel-chunks-... right "
           "inside the output's folder \"{out}/\"";
    QTest::newRow("chunks in two folders")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-S/other.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-S/other.mp4\": is not in the same folder as the "
           "first chunk, \"{out}/.korvel-chunks-R\"";
    QTest::newRow("audio in another folder")
        << QStringList{"--audio", "{out}/.korvel-chunks-S/other.mp4",
                       "--chunk", a,
                       "1",       "--chunk",
                       b,         "-"}
        << "--audio \"{out}/.korvel-chunks-S/other.mp4\": is not in the same folder as the "
           "first chunk, \"{out}/.korvel-chunks-R\"";
    QTest::newRow("chunk folder not beside the output")
        << QStringList{"--chunk", "{out}/deeper/.korvel-chunks-R/a.mp4", "1",
                       "--chunk", "{out}/deeper/.korvel-chunks-R/b.mp4", "-"}
        << "--chunk \"{out}/deeper/.korvel-chunks-R/a.mp4\": is not in a folder named "
           ".korvel-chunks-... right inside the output's folder \"{out}/\"";
    // A ".." in the path is refused for its folder name.
    QTest::newRow("chunk folder through ..")
        << QStringList{"--chunk", "{out}/.korvel-chunks-R/../a.mp4", "1", "--chunk", b, "-"}
        << "--chunk \"{out}/.korvel-chunks-R/../a.mp4\": lies in a folder whose name holds more "
           "than A-Za-z0-9._- (or a \"/\")";
    QTest::newRow("linked chunk")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-R/link.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-R/link.mp4\": is a symbolic link";
    QTest::newRow("linked chunk folder")
        << QStringList{"--chunk", "{out}/.korvel-chunks-L/a.mp4", "1",
                       "--chunk", "{out}/.korvel-chunks-L/b.mp4", "-"}
        << "the chunk folder \"{out}/.korvel-chunks-L\" is not a folder (a link is not taken)";
    QTest::newRow("missing chunk")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-R/c.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-R/c.mp4\": cannot be read: No such file or directory";
    QTest::newRow("space in a name")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-R/b c.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-R/b c.mp4\": has a name that is empty, begins with '.' "
           "or holds more than A-Za-z0-9._-";
    QTest::newRow("leading dot")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-R/.b.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-R/.b.mp4\": has a name that is empty, begins with '.' "
           "or holds more than A-Za-z0-9._-";
    // The message quotes the second chunk, whose "1" follows the misplaced "-".
    QTest::newRow("\"-\" not last") << QStringList{"--chunk", a, "-", "--chunk", b, "1"}
                                    << "--chunk \"" + b +
                                           "\" \"1\": only the last chunk may take \"-\" for its "
                                           "length";
    QTest::newRow("last chunk with a length")
        << QStringList{"--chunk", a, "1", "--chunk", b, "1"}
        << "--chunk \"" + b + "\" \"1\": the last chunk takes \"-\" for its length";
    QTest::newRow("one chunk only") << QStringList{"--chunk", a, "-"}
                                    << "--join needs at least two --chunk FILE SECONDS, the last "
                                       "with \"-\"";
    QTest::newRow("length not in plain seconds")
        << QStringList{"--chunk", a, "00:00:01", "--chunk", b, "-"}
        << "--chunk \"" + a +
               "\" \"00:00:01\": the length is not a plain number of seconds (digits, optionally "
               "a '.' and up to 6 digits after it)";
    QTest::newRow("zero length") << QStringList{"--chunk", a, "0", "--chunk", b, "-"}
                                 << "--chunk \"" + a +
                                        "\" \"0\": the length must be more than 0 seconds";
    // -f before the chunks sets the output format, which must write one ordinary file.
    QTest::newRow("bad muxer") << QStringList{"-f", "tee", "--chunk", a, "1", "--chunk", b, "-"}
                               << "-f \"tee\": the output format is not one that writes one "
                                  "ordinary file";
    QTest::newRow("a conversion's option")
        << QStringList{"--chunk", a, "1", "--chunk", b, "-", "-c:v", "copy"}
        << "--join does not take \"-c:v\" among or after its chunks here";
    // ffmpeg would pick a reader by a chunk's contents: a playlist that
    // names another file would have the join read that file.
    QTest::newRow("a chunk that is a playlist")
        << QStringList{"--chunk", a, "1", "--chunk", "{out}/.korvel-chunks-R/list.mp4", "-"}
        << "--chunk \"{out}/.korvel-chunks-R/list.mp4\": is not a file of the format mov (its "
           "first bytes say otherwise)";
    // Each chunk's first bytes are checked against the output format; the mp4 copies fail as
    // matroska.
    QTest::newRow("chunks of another format than the output's")
        << QStringList{"-f", "matroska", "--chunk", a, "1", "--chunk", b, "-"}
        << "--chunk \"" + a +
               "\": is not a file of the format matroska (its first bytes say "
               "otherwise)";
    QTest::newRow("a format whose chunks are not joined")
        << QStringList{"-f", "wav", "--chunk", a, "1", "--chunk", b, "-"}
        << "--join's output \"{out}/whole.mp4\": chunks of the format \"wav\" are not joined";
    // In a folder others may write in, another user could have made it.
    QTest::newRow("a chunk folder others may write in")
        << QStringList{"--chunk", "{out}/.korvel-chunks-W/a.mp4", "1",
                       "--chunk", "{out}/.korvel-chunks-W/b.mp4", "-"}
        << "the chunk folder \"{out}/.korvel-chunks-W\" may be written by other users";
    // Needs root to give the folder away; the slot skips this row otherwise.
    QTest::newRow("another user's chunk folder")
        << QStringList{"--chunk", "{out}/.korvel-chunks-O/a.mp4", "1",
                       "--chunk", "{out}/.korvel-chunks-O/b.mp4", "-"}
        << "the chunk folder \"{out}/.korvel-chunks-O\" belongs to another user";
}

void TestEncoderProgram::refusedJoinTouchesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    const QString folder = m_dir.filePath(QStringLiteral("join refused ") +
                                          QString::fromLatin1(QTest::currentDataTag()));
    const QString chunks = folder + QStringLiteral("/.korvel-chunks-R");
    QVERIFY(QDir().mkpath(chunks) && QDir().mkpath(folder + QStringLiteral("/.korvel-chunks-S")));
    // Every file is a copy of m_keyed, so a refusal comes from names and places, except for
    // list.mp4.
    for (const QString &name :
         {QStringLiteral("/.korvel-chunks-R/a.mp4"), QStringLiteral("/.korvel-chunks-R/b.mp4"),
          QStringLiteral("/.korvel-chunks-R/audio.m4a"),
          QStringLiteral("/.korvel-chunks-S/other.mp4"), QStringLiteral("/outside.mp4")})
        QVERIFY(QFile::copy(m_keyed, folder + name));
    // A relative link in the chunk folder to a.mp4 beside it.
    QVERIFY(QFile::link(QStringLiteral("a.mp4"), chunks + QStringLiteral("/link.mp4")));
    // An HLS playlist under a .mp4 name whose entry points at outside.mp4, above the chunk folder.
    QVERIFY(writeFile(chunks + QStringLiteral("/list.mp4"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n../outside.mp4\n"
                      "#EXT-X-ENDLIST\n"));
    for (const char *name : {"/.korvel-chunks-W", "/.korvel-chunks-O"}) {
        const QString shared = folder + QLatin1String(name);
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::copy(m_keyed, shared + QStringLiteral("/a.mp4")));
        QVERIFY(QFile::copy(m_keyed, shared + QStringLiteral("/b.mp4")));
    }
    // 0777 lets every user write in the W folder.
    QVERIFY(chmod(QFile::encodeName(folder + QStringLiteral("/.korvel-chunks-W")).constData(),
                  0777) == 0);
    if (QByteArray(QTest::currentDataTag()) == "another user's chunk folder") {
        if (geteuid() != 0)
            QSKIP("only root can give a folder to another user here");
        QVERIFY(chown(QFile::encodeName(folder + QStringLiteral("/.korvel-chunks-O")).constData(),
                      65534, 65534) == 0);
    }
    // L is a link to the R folder, and deeper/.korvel-chunks-R a link back to it, so both lead to
    // real chunks.
    QVERIFY(QFile::link(QStringLiteral(".korvel-chunks-R"),
                        folder + QStringLiteral("/.korvel-chunks-L")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/deeper")));
    QVERIFY(QFile::link(QStringLiteral("../.korvel-chunks-R"),
                        folder + QStringLiteral("/deeper/.korvel-chunks-R")));
    // The listing before the run; a refused join must leave it exactly as it is.
    const QStringList before = entries(folder);
    const auto fill = [&folder](QString text) {
        return text.replace(QStringLiteral("{out}"), folder);
    };
    // --join and -y first, the row's words next, the output last.
    QStringList filled{QStringLiteral("--join"), QStringLiteral("-y")};
    for (const QString &argument : arguments)
        filled << fill(argument);
    filled << folder + QStringLiteral("/whole.mp4");

    const SeparateRun run = runSeparately(filled);

    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(QString::fromUtf8(run.error), QStringLiteral("wmaspi: ") + fill(refusal) + u'\n');
    QCOMPARE(entries(folder), before);
}

void TestEncoderProgram::joinDryRunShowsTheCommand()
{
    // The folder holds the chunks, but no output folder is made or written.
    const QString folder = m_dir.filePath(QStringLiteral("join dry run"));
    const QString chunks = folder + QStringLiteral("/.korvel-chunks-D");
    QVERIFY(QDir().mkpath(chunks));
    // chunks.ffconcat is given as the audio file.
    for (const QString &name :
         {QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4"), QStringLiteral("/chunks.ffconcat")})
        QVERIFY(QFile::copy(m_keyed, chunks + name));

    const SeparateRun run =
        runSeparately({QStringLiteral("--join"), QStringLiteral("--dry-run"), QStringLiteral("-y"),
                       QStringLiteral("-f"), QStringLiteral("mov"), QStringLiteral("--audio"),
                       chunks + QStringLiteral("/chunks.ffconcat"), QStringLiteral("--chunk"),
                       chunks + QStringLiteral("/a.mp4"), QStringLiteral("1.5"),
                       QStringLiteral("--chunk"), chunks + QStringLiteral("/b.mp4"),
                       QStringLiteral("-"), folder + QStringLiteral("/it's.mov")});

    // Here the expected ffmpeg name is the one TestClips uses.
    const QString ffmpeg = TestClips::Ffmpeg();
    const bool plain =
        QRegularExpression(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$")).match(ffmpeg).hasMatch();
    QCOMPARE(run.error, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Expected: -xerror, the concat reader with -safe 0 and only the file protocol, -i
    // chunks.ffconcat limited to concat and mov, the audio as ../.korvel-chunks-D/chunks.ffconcat
    // limited to mov, the first video and first audio stream mapped, -c copy, -f mov and the
    // shell-quoted output.
    QCOMPARE(run.output,
             (plain ? ffmpeg.toUtf8() : shellQuoted(ffmpeg)) +
                 " -nostdin -hide_banner -stats -stats_period 0.05 -y -xerror -f concat "
                 "-safe 0 -protocol_whitelist file -format_whitelist concat,mov -i "
                 "chunks.ffconcat -format_whitelist mov -i "
                 "../.korvel-chunks-D/chunks.ffconcat -map 0:v:0 -map 1:a:0 -c copy "
                 "-f mov " +
                 shellQuoted(folder + QStringLiteral("/it's.mov")) + "\n");
    // Only the chunk folder remains: no output and no temporary folder.
    QCOMPARE(entries(folder), QStringList{".korvel-chunks-D"});
}

QTEST_GUILESS_MAIN(TestEncoderProgram)
#include "test_encoder_program.moc"
