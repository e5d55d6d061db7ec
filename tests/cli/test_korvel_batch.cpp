/*
 * Runs korvel-batch as a separate process from a copy of the program folder, on clips made with
 * the real ffmpeg, and checks its exit status, its standard output and error, its --json events
 * and the files it leaves in the output folder. initTestCase copies the program folder and makes
 * the clips most tests share: a.mp4, b "two".avi and a broken.avi. init empties the output folder
 * before every test and every data row. run() collects a finished process's status and text,
 * runBytes() goes through /bin/sh for arguments that are not UTF-8, and events() turns --json
 * output into objects. Some files outlive a single row and are made only when missing: long.mp4,
 * the reference outputs and the clips of the interrupt tests.
 */
#include "FfmpegStandIns.h"
#include "RunningProcesses.h"
#include "TestClips.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {

// Everything in a folder, hidden entries included.
QStringList entries(const QString &folder)
{
    // Sorted by name, with hidden and system entries, so the tool's dot-named journals, locks and
    // pieces folders are counted along with its outputs; "." and ".." are left out.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString &path)
{
    // The text "(unreadable)" stands in when the file cannot be opened, so a comparison with the
    // expected contents fails and shows why, instead of comparing an empty array.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The outcome of one run of a process that finished.
struct Run
{
    // Stays -1 when the process did not finish within its timeout or did not exit normally, so a
    // test expecting 0, 1 or 2 fails on a hang or a crash.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// korvel-batch as a script runs it: a copy of the program folder, real clips
// and the real encoder.
class TestKorvelBatch : public QObject
{
    Q_OBJECT

private:
    // Holds the program copy, the clips, the output folder and every file the tests make, and is
    // removed with the test object.
    QTemporaryDir m_dir;
    // The copy, not KORVEL_PROGRAM_DIR, is what runs: the Slow profile that writeSlowProfile adds
    // goes into this copy's Profiles folder.
    QString m_programDir;
    QString m_clips;
    // Emptied by init() before each test and each data row; tests that need their own folders make
    // them under m_dir instead.
    QString m_out;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString clip(const QString &name) const { return m_clips + u'/' + name; }
    // Runs the copied korvel-batch; the default timeout of 120000 ms gives each run two minutes.
    Run run(const QStringList &arguments, int timeoutMs = 120000)
    {
        return run(m_programDir + QStringLiteral("/korvel-batch"), arguments, timeoutMs);
    }
    static Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
    {
        // The QProcess lives only in this call: a run that has not finished when it returns is
        // killed as the object is destroyed.
        QProcess batch;
        batch.start(program, arguments);
        Run result;
        // On a timeout or a failed start the result keeps exitCode -1 and empty texts; nothing is
        // read from the process.
        if (!batch.waitForFinished(timeoutMs))
            return result;
        // A crash counts as -1 rather than as whatever exitCode() reports, so a killed tool is
        // never taken for a run that exited with 0.
        result.exitCode = batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
        // Both streams are read only after the exit, each whole, so standard output and standard
        // error stay apart.
        result.out = QString::fromUtf8(batch.readAllStandardOutput());
        result.err = QString::fromUtf8(batch.readAllStandardError());
        return result;
    }
    // As run() does, from a script: its arguments are bytes that need not be
    // text, which a QProcess cannot pass.
    Run runBytes(const QList<QByteArray> &arguments)
    {
        // exec replaces the shell with korvel-batch, so the status the shell reports is the tool's
        // own exit status.
        QByteArray script = "exec '" + QFile::encodeName(m_programDir) + "/korvel-batch'";
        // Taken by value: replace() below changes the copy, never the caller's list.
        for (QByteArray argument : arguments)
            script += " '" + argument.replace('\'', "'\\''") + '\'';
        const QString scriptPath = path(QStringLiteral("run.sh"));
        // When the script cannot be written, the default Run comes back, with exitCode -1.
        if (!TestFiles::Write(scriptPath, script + '\n'))
            return {};
        // Only the script's path crosses QProcess, and that path is plain text; the bytes that are
        // not UTF-8 stay inside the script.
        return run(QStringLiteral("/bin/sh"), {scriptPath});
    }
    // A profile that converts no faster than the clip plays: an endless
    // conversion with it takes little of the machine.
    void writeSlowProfile()
    {
        // Opening with WriteOnly truncates the file, so the tests that call this more than once
        // leave the same single profile each time; --profile Slow then finds it by name.
        QFile profile(m_programDir + QStringLiteral("/Profiles/Slow.apf"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        // Type=avi gives outputs ending in .avi, as killedRunResumes expects 1.avi to 4.avi; the
        // profile's one parameter, Pace, is read-only and adds -vf realtime to every conversion.
        profile.write("[Main]\nType=avi\nPara=1\n0=Pace\n\n[Pace]\nSort=3\nReadOnly=1\ncmd=-vf\n"
                      "List=0\nCaption=realtime\nValue=realtime\n");
    }
    // Twelve seconds with a keyframe every second: four chunks of three.
    QString longClip()
    {
        // Kept in the clips folder, which init() never empties, so the clip is made once and
        // shared by every chunk test.
        const QString file = clip(QStringLiteral("long.mp4"));
        QString log;
        // A failed Make only warns and the path is returned anyway: longFileConvertsInChunks
        // checks that the file exists, and the other callers fail on the runs that need it.
        if (!QFile::exists(file) &&
            !TestClips::Make(file, 12, QStringLiteral("160x120"),
                             {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                              QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-c:a"),
                              QStringLiteral("aac")},
                             &log))
            qWarning("%s", qPrintable(log));
        return file;
    }
    // The JSON events of a run's output.
    static QList<QJsonObject> events(const QString &out)
    {
        // One object per non-empty line; a line that is not a JSON object gives an empty object,
        // whose "event" value then reads as an empty string.
        QList<QJsonObject> found;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
            found << QJsonDocument::fromJson(line.toUtf8()).object();
        return found;
    }
    void emptyOutput()
    {
        // Removing the folder whole takes hidden journals, locks and pieces folders with it;
        // mkpath then gives the next test an empty m_out.
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
    }

private Q_SLOTS:
    void initTestCase();
    // Qt calls init() before each test function and again before each of its data rows.
    void init() { emptyOutput(); }
    void informationAndUsage_data();
    void informationAndUsage();
    void commandLines_data();
    void commandLines();
    void dryRunProbesOnlyToTrim_data();
    void dryRunProbesOnlyToTrim();
    void dryRunChecksWhatRuns_data();
    void dryRunChecksWhatRuns();
    void timesThatDoNotFitAreTold_data();
    void timesThatDoNotFitAreTold();
    void convertsEveryFile();
    void mpegStreamTrimsByItsMeasuredLength();
    void brokenFileFailsAloneWithJsonEvents();
    void inputsThatAddNothing_data();
    void inputsThatAddNothing();
    void namesDoNotActOnATerminal();
    void interruptStopsTheEncoder_data();
    void interruptStopsTheEncoder();
    void killedRunResumes_data();
    void killedRunResumes();
    void jobsRunSideBySide_data();
    void jobsRunSideBySide();
    void shardsCoverEveryTaskOnce();
    void shardsExitAsTheWholeRunWould_data();
    void shardsExitAsTheWholeRunWould();
    void linkInTheOutputFolder_data();
    void linkInTheOutputFolder();
    void chunkedDryRun_data();
    void chunkedDryRun();
    void longFileConvertsInChunks_data();
    void longFileConvertsInChunks();
    void interruptedChunksAreNotRedone();
    void piecesFolderIsTheUsersOwn();
};

void TestKorvelBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    // The copy lets tests add profiles and makes every run use this program folder's preferences
    // and profiles.
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    // Fails at once, rather than on every later run, when the copy lost the tool's executable bit.
    QVERIFY(QFileInfo(m_programDir + QStringLiteral("/korvel-batch")).isExecutable());
    m_clips = path(QStringLiteral("clips"));
    m_out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_clips));
    // The second name holds a space and double quotes, so the dry-run tests see how a printed
    // command line quotes a path.
    for (const QString &name : {QStringLiteral("a.mp4"), QStringLiteral("b \"two\".avi")}) {
        QString log;
        QVERIFY2(TestClips::Make(clip(name), 1, QStringLiteral("160x120"), {}, &log),
                 qPrintable(log));
    }
    // Eleven bytes of text under a video extension: the file is accepted as an input by its name,
    // and its conversion then fails.
    QFile broken(clip(QStringLiteral("broken.avi")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
}

void TestKorvelBatch::informationAndUsage_data()
{
    // Arguments passed as they stand; x.avi need not exist, since each usage error is found before
    // any input is read.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // For status 0 the text may appear anywhere in standard output; for status 2 standard error
    // must begin with it.
    QTest::addColumn<QString>("expected"); // in standard output, or for status 2 in standard error

    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: korvel-batch [options]";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "korvel-batch (Korvel WMV Video Converter) 3.0";
    // Both profile names on adjacent lines, in this order.
    QTest::newRow("list profiles") << QStringList{"--list-profiles"} << 0
                                   << "AVI - MPEG-4 Video and MP3 Audio\nMKV - Matroska Video\n";
    // The profile is named in lower case and still found: names are matched regardless of case.
    QTest::newRow("show a profile, name in any case")
        << QStringList{"--show-profile", "mp3 - audio only"} << 0
        << "MP3 - Audio Only (output .mp3)\nVideo:\n  Disable Video = Yes  (fixed)  gives: -vn\n";
    // Each parameter is shown with its value, the kind of value it takes and the arguments it
    // gives; Original Size gives none.
    QTest::newRow("show a profile, each value's arguments")
        << QStringList{"--show-profile", "MP4 - H.264 Video and AAC Audio"} << 0
        << "  Video Codec = H.264 (AVC)  (one of: H.264 (AVC), H.265 (HEVC), MPEG-4 Part 2)  "
           "gives: -c:v libx264\n  Video Size = Original Size  (one of: Original Size, 320x240, "
           "640x360, 640x480, 720x480, 720x576, 1280x720, 1920x1080, Custom Size)  gives no "
           "argument\n  Bit Rate = 2000k  (any text)  gives: -b:v 2000k\n";
    // Every status 2 row below expects standard error to begin with its exact message.
    QTest::newRow("unknown option")
        << QStringList{"--fast", "x.avi"} << 2 << "korvel-batch: unknown option --fast\n";
    QTest::newRow("unknown profile")
        << QStringList{"--profile", "Nope", "x.avi"} << 2
        << "korvel-batch: --profile \"Nope\": no such profile; --list-profiles lists them\n";
    QTest::newRow("show an unknown profile")
        << QStringList{"--show-profile", "Nope"} << 2
        << "korvel-batch: no profile \"Nope\"; --list-profiles lists them\n";
    QTest::newRow("unknown parameter")
        << QStringList{"--profile", "MP4 - H.264 Video and AAC Audio", "--set", "Colour=red",
                       "x.avi"}
        << 2 << "korvel-batch: --set \"Colour=red\": the profile has no parameter \"Colour\"\n";
    QTest::newRow("unknown caption")
        << QStringList{"--profile", "MP4 - H.264 Video and AAC Audio", "--set", "Audio Codec=FLAC",
                       "x.avi"}
        << 2
        << "korvel-batch: --set \"Audio Codec=FLAC\": parameter \"Audio Codec\" has no choice "
           "\"FLAC\"; its choices are \"AAC\", \"MP3\"\n";
    QTest::newRow("fixed parameter")
        << QStringList{"--profile", "MP4 - H.264 Video and AAC Audio", "--set",
                       "Pixel Format=yuv444p", "x.avi"}
        << 2
        << "korvel-batch: --set \"Pixel Format=yuv444p\": parameter \"Pixel Format\" is fixed "
           "by the profile\n";
    // The output folder is checked before any input is looked at.
    QTest::newRow("output folder missing")
        << QStringList{"--output", "/nonexistent/folder", "x.avi"} << 2
        << "korvel-batch: the output folder \"/nonexistent/folder\" does not exist\n";
    // Only the start of the message is compared; the line can go on after "not a time".
    QTest::newRow("bad time") << QStringList{"--start", "later", "x.avi"} << 2
                              << "korvel-batch: --start \"later\": not a time";
}

void TestKorvelBatch::informationAndUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // Usage errors are read from standard error, information from standard output.
    const QString &text = exitCode == 2 ? result.err : result.out;
    // startsWith covers every row; contains lets the help, version and profile listings carry the
    // expected text after other lines.
    QVERIFY2(text.startsWith(expected) || (exitCode == 0 && text.contains(expected)),
             qPrintable(text));
    // A usage error names its argument on one line, then points to the help.
    if (exitCode == 2)
        QCOMPARE(text.count(u'\n'), 2);
}

void TestKorvelBatch::commandLines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("outputExists");
    // One input in a dry run prints one command line, and the row's text must appear somewhere in
    // it.
    QTest::addColumn<QString>("expected"); // what the command line for a.mp4 contains

    const QString mp4 = QStringLiteral("MP4 - H.264 Video and AAC Audio");
    // The build's preferences select the first profile: AVI.
    QTest::newRow("the preferences' profile") << QStringList{} << false << "-c:v mpeg4 ";
    QTest::newRow("a profile by name")
        << QStringList{"--profile", mp4} << false << "-c:v libx264 -b:v 2000k ";
    // The parameter is named as "bit rate" and sets Bit Rate: parameter names match regardless of
    // case.
    QTest::newRow("a free parameter")
        << QStringList{"--profile", mp4, "--set", "bit rate=1200k"} << false << "-b:v 1200k ";
    // A choice is picked by its caption, here 640x360, and gives its own arguments, here -s
    // 640x360.
    QTest::newRow("a choice by its caption")
        << QStringList{"--profile", mp4, "--set", "Video Size=640x360"} << false << "-s 640x360 ";
    // A start of 0.2 s and an end of 0.9 s give -ss 00:00:00.2 followed by -t 1 on the command
    // line.
    QTest::newRow("a start and an end")
        << QStringList{"--profile", mp4, "--start", "00:00:00.2", "--end", "00:00:00.9"} << false
        << "-ss 00:00:00.2 -t 1 ";
    // With a.mp4 already in the output folder, --overwrite keeps the name a.mp4.
    QTest::newRow("overwrite keeps the plain name")
        << QStringList{"--profile", mp4, "--overwrite"} << true << "/out/a.mp4";
    // With a.mp4 already in the output folder, --rename gives a_1.mp4.
    QTest::newRow("rename numbers the name")
        << QStringList{"--profile", mp4, "--rename"} << true << "/out/a_1.mp4";
}

void TestKorvelBatch::commandLines()
{
    QFETCH(QStringList, options);
    QFETCH(bool, outputExists);
    QFETCH(QString, expected);
    if (outputExists)
        QVERIFY(TestFiles::Touch(m_out + QStringLiteral("/a.mp4")));
    // The options list is this row's own copy, so appending to it changes no other row.
    const Run result = run(options << QStringLiteral("--output") << m_out
                                   << QStringLiteral("--dry-run") << clip(QStringLiteral("a.mp4")));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // Standard output holds exactly one line, which is checked for the row's text.
    QVERIFY2(lines[0].contains(expected), qPrintable(lines[0]));
    // Nothing was converted.
    QCOMPARE(QDir(m_out).entryList(QDir::Files).size(), outputExists ? 1 : 0);
}

void TestKorvelBatch::dryRunChecksWhatRuns_data()
{
    // Each entry becomes one --set for the AVI profile.
    QTest::addColumn<QStringList>("settings"); // --set values for the AVI profile
    QTest::addColumn<bool>("runs");
    // Compared with one whole line of standard error, not with a part of one.
    QTest::addColumn<QString>("said"); // a line on standard error

    // A setting the encoder fits (the FourCC is left out for msmpeg4v2) is told on standard error,
    // and the dry run still exits 0.
    QTest::newRow("a fit is said")
        << QStringList{"Video Codec=MS MPEG-4 Version 2", "FourCC=XVID"} << true
        << "korvel-batch: wmaspi: fitted: the FourCC XVID names MPEG-4 Part 2 video, which "
           "msmpeg4v2 does not write: it is left out";
    // A Bit Rate value that carries a -vf with labels and quotes is refused: the run fails and
    // says which arguments it refused.
    QTest::newRow("a label that hides a filter")
        << QStringList{"Bit Rate=300k -vf [x']scale=']drawtext=textfile=/etc/hostname"} << false
        << "korvel-batch: wmaspi: the profile's arguments may hold only a plain chain of filters "
           "(no labels, quotes, escapes or ';'): -vf [x']scale=']drawtext=textfile=/etc/hostname";
}

void TestKorvelBatch::dryRunChecksWhatRuns()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, runs);
    QFETCH(QString, said);
    QStringList options{QStringLiteral("--profile"),
                        QStringLiteral("AVI - MPEG-4 Video and MP3 Audio")};
    for (const QString &setting : settings)
        options << QStringLiteral("--set") << setting;

    const Run result = run(options << QStringLiteral("--output") << m_out
                                   << QStringLiteral("--dry-run") << clip(QStringLiteral("a.mp4")));

    // Only success or failure is compared, not the exact status.
    QCOMPARE(result.exitCode == 0, runs);
    QVERIFY2(result.err.split(u'\n').contains(said), qPrintable(result.err));
    // Not even a hidden file may appear in the output folder, whether the run went ahead or was
    // refused.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestKorvelBatch::dryRunProbesOnlyToTrim_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("probes");

    // Whole files need no length, so no probe runs and nothing can fail for lack of ffmpeg.
    QTest::newRow("whole files") << QStringList{} << false;
    QTest::newRow("a start") << QStringList{"--start", "00:00:00.2"} << true;
    QTest::newRow("an end") << QStringList{"--end", "00:00:00.5"} << true;
}

void TestKorvelBatch::dryRunProbesOnlyToTrim()
{
    QFETCH(QStringList, options);
    QFETCH(bool, probes);
    // With no ffmpeg to run, every probe fails and says so once.
    const QByteArray oldFfmpeg = qgetenv("KORVEL_FFMPEG");
    // The child inherits this process's environment, so the tool is told to use an ffmpeg that
    // does not exist; the variable is set back right after the run.
    qputenv("KORVEL_FFMPEG", path(QStringLiteral("no-such-ffmpeg")).toLocal8Bit());
    const Run result =
        run(options << QStringLiteral("--output") << m_out << QStringLiteral("--dry-run")
                    << clip(QStringLiteral("a.mp4")) << clip(QStringLiteral("b \"two\".avi")));
    qputenv("KORVEL_FFMPEG", oldFfmpeg);
    QCOMPARE(result.exitCode, 0);
    // The missing program's path turns up on standard error exactly when a probe was tried: only
    // the rows with a start or an end.
    QCOMPARE(result.err.contains(QStringLiteral("no-such-ffmpeg")), probes);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // A failed probe costs no task: both inputs still get a command line, and the run exits 0.
    QCOMPARE(lines.size(), 2);
    if (probes)
        return;
    // A whole file needs no length: no trim between the profile's arguments
    // and the output.
    QVERIFY2(lines[0].endsWith(QStringLiteral("-tag:v XVID ") + m_out + QStringLiteral("/a.avi")),
             qPrintable(lines[0]));
    // The second output is printed in single quotes because its name holds a space and double
    // quotes.
    QVERIFY2(lines[1].endsWith(QStringLiteral("-tag:v XVID '") + m_out +
                               QStringLiteral("/b \"two\".avi'")),
             qPrintable(lines[1]));
}

void TestKorvelBatch::timesThatDoNotFitAreTold_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("told");

    // The clip lasts a second.
    QTest::newRow("a start and an end that fit")
        << QStringList{"--start", "00:00:00.2", "--end", "00:00:00.9"} << false;
    // A start given in hundredths of a second is accepted as fitting.
    QTest::newRow("a start in hundredths") << QStringList{"--start", "00:00:00.25"} << false;
    // An end past the clip's one second is accepted without a word.
    QTest::newRow("an end beyond the length is kept") << QStringList{"--end", "00:00:05"} << false;
    // A start past the end of the clip is told on standard error, though the dry run still exits
    // 0.
    QTest::newRow("a start beyond the length") << QStringList{"--start", "00:00:05"} << true;
}

void TestKorvelBatch::timesThatDoNotFitAreTold()
{
    QFETCH(QStringList, options);
    QFETCH(bool, told);
    const Run result = run(options << QStringLiteral("--output") << m_out
                                   << QStringLiteral("--dry-run") << clip(QStringLiteral("a.mp4")));
    QCOMPARE(result.exitCode, 0);
    // The warning is looked for in standard error only.
    QCOMPARE(result.err.contains(QStringLiteral("the times do not fit its length")), told);
}

void TestKorvelBatch::convertsEveryFile()
{
    // Two real conversions into Matroska, one of them the input whose name holds quotes.
    const Run result = run({QStringLiteral("--profile"), QStringLiteral("MKV - Matroska Video"),
                            QStringLiteral("--output"), m_out, clip(QStringLiteral("a.mp4")),
                            clip(QStringLiteral("b \"two\".avi"))});
    QCOMPARE(result.exitCode, 0);
    // Each task reports its own [n/2] line, and the summary counts two conversions and no failure.
    QVERIFY2(result.out.contains(QStringLiteral("[1/2] Complete: ")) &&
                 result.out.contains(QStringLiteral("[2/2] Complete: ")) &&
                 result.out.contains(QStringLiteral("2 converted, 0 failed in ")),
             qPrintable(result.out));
    for (const QString &name : {QStringLiteral("a.mkv"), QStringLiteral("b \"two\".mkv")}) {
        // Each output must hold exactly one video stream and one audio stream.
        const QJsonObject probe = TestClips::Probe(m_out + u'/' + name);
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("video")).size(), 1);
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("audio")).size(), 1);
    }
}

void TestKorvelBatch::mpegStreamTrimsByItsMeasuredLength()
{
    // ffmpeg guesses a length of 0.02 s from this stream's bit rate: the
    // times would not fit it.
    const QString stream = clip(QStringLiteral("stream.mpg"));
    QString log;
    // A 5.4 s raw MPEG-1 video stream with no audio: ffmpeg can only guess its length from the bit
    // rate.
    QVERIFY2(TestClips::Make(stream, 5.4, QStringLiteral("160x120"),
                             {QStringLiteral("-an"), QStringLiteral("-c:v"),
                              QStringLiteral("mpeg1video"), QStringLiteral("-f"),
                              QStringLiteral("mpeg1video")},
                             &log),
             qPrintable(log));
    const Run result =
        run({QStringLiteral("--profile"), QStringLiteral("MP4 - H.264 Video and AAC Audio"),
             QStringLiteral("--start"), QStringLiteral("00:00:02"), QStringLiteral("--end"),
             QStringLiteral("00:00:04"), QStringLiteral("--output"), m_out, stream});
    // Removed before any check, since a failing QVERIFY returns at once and would leave the stream
    // in the shared clips folder.
    QFile::remove(stream);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    // The tool measured the stream's real length, so the times 2 to 4 s fit and no warning is
    // told.
    QVERIFY2(!result.err.contains(QStringLiteral("do not fit")), qPrintable(result.err));
    const double seconds =
        TestClips::Duration(TestClips::Probe(m_out + QStringLiteral("/stream.mp4")));
    // Trimming 2 s to 4 s leaves about 2 s, within 0.2 s.
    QVERIFY2(qAbs(seconds - 2) < 0.2, qPrintable(QString::number(seconds)));
}

void TestKorvelBatch::brokenFileFailsAloneWithJsonEvents()
{
    // The broken file comes first, so the good file's conversion follows a failure.
    const Run result =
        run({QStringLiteral("--profile"), QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"),
             QStringLiteral("--output"), m_out, QStringLiteral("--json"),
             clip(QStringLiteral("broken.avi")), clip(QStringLiteral("a.mp4"))});
    // Status 1 once any task failed, even though another task completed.
    QCOMPARE(result.exitCode, 1);

    QMap<QString, QString> statuses;
    QMap<QString, QString> outputs;
    QStringList order;
    QJsonObject end;
    for (const QString &line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        // In --json mode every line of standard output must parse as JSON.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        const QString kind = event.value(QStringLiteral("event")).toString();
        order << kind;
        const QString input = event.value(QStringLiteral("input")).toString();
        if (kind == QLatin1String("task-ended")) {
            statuses[input] = event.value(QStringLiteral("status")).toString();
            outputs[input] = event.value(QStringLiteral("output")).toString();
            // A failed task must say why, in a non-empty reason.
            if (statuses[input] == QLatin1String("Failed"))
                QVERIFY(!event.value(QStringLiteral("reason")).toString().isEmpty());
        } else if (kind == QLatin1String("batch-ended")) {
            end = event;
        }
    }
    // The first event is a task starting, and the last is the batch's end.
    QCOMPARE(order.first(), QStringLiteral("task-started"));
    QCOMPARE(order.last(), QStringLiteral("batch-ended"));
    QCOMPARE(statuses.value(clip(QStringLiteral("broken.avi"))), QStringLiteral("Failed"));
    QCOMPARE(statuses.value(clip(QStringLiteral("a.mp4"))), QStringLiteral("Complete"));
    // The batch-ended event counts one conversion and one failure.
    QCOMPARE(end.value(QStringLiteral("converted")).toInt(), 1);
    QCOMPARE(end.value(QStringLiteral("failed")).toInt(), 1);
    // The good file converted where its event said, the broken one left
    // nothing behind.
    const QString converted = outputs.value(clip(QStringLiteral("a.mp4")));
    QCOMPARE(converted, m_out + QStringLiteral("/a.avi"));
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(converted), QStringLiteral("video")),
             QStringList{"mpeg4"});
    // The output path the failed task's event names does not exist.
    QVERIFY(!QFileInfo::exists(outputs.value(clip(QStringLiteral("broken.avi")))));
}

void TestKorvelBatch::inputsThatAddNothing_data()
{
    // Raw bytes, since some rows hold names that are not UTF-8 and cannot be passed as QStrings.
    QTest::addColumn<QList<QByteArray>>("paths");
    // Compared in order with the skipped events' path and reason joined by ": ".
    QTest::addColumn<QStringList>("skipped"); // each "path: reason", as the events say
    // How many command lines the dry run prints: one per task that was added.
    QTest::addColumn<int>("tasks");

    const QByteArray dir = QFile::encodeName(m_dir.path());
    const QByteArray good = QFile::encodeName(clip(QStringLiteral("a.mp4")));
    const QString unnamable = QStringLiteral(
        "its name is not UTF-8, so the program cannot open it; rename it to convert it");
    // A missing path is skipped with its reason, while the good file still makes its one task.
    QTest::newRow("a missing file")
        << QList<QByteArray>{dir + "/missing.avi", good}
        << QStringList{m_dir.path() + QStringLiteral("/missing.avi: no such file or folder")} << 1;
    QTest::newRow("an unsupported file")
        << QList<QByteArray>{dir + "/notes.txt", good}
        << QStringList{m_dir.path() + QStringLiteral("/notes.txt: not a supported video file")}
        << 1;
    // The latin folder holds fine.avi and a name with the byte \xe9; a scan of the folder skips
    // that name, printed with its byte escaped as \xE9, and adds fine.avi.
    QTest::newRow("a folder's file whose name is not UTF-8")
        << QList<QByteArray>{dir + "/latin"}
        << QStringList{m_dir.path() + QStringLiteral("/latin/lat\\xE9.avi: ") + unnamable} << 1;
    // The same name given directly, as bytes on the command line.
    QTest::newRow("a file named in bytes that are not UTF-8")
        << QList<QByteArray>{dir + "/latin/lat\xe9.avi", good}
        << QStringList{m_dir.path() + QStringLiteral("/latin/lat\\xE9.avi: ") + unnamable} << 1;
    // latin.tmp is written below as a list naming fine.avi and then the file whose name is not
    // UTF-8.
    QTest::newRow("a list line that is not UTF-8")
        << QList<QByteArray>{dir + "/latin.tmp"}
        << QStringList{m_dir.path() + QStringLiteral("/latin/lat\\xE9.avi: ") + unnamable} << 1;
    // A list that cannot be read adds no task at all, yet is reported like every other input that
    // adds nothing.
    QTest::newRow("a list file that cannot be read")
        << QList<QByteArray>{dir + "/missing.tmp", good}
        << QStringList{m_dir.path() + QStringLiteral("/missing.tmp: Cannot open the list file \"") +
                       m_dir.path() + QStringLiteral("/missing.tmp\". No such file or directory")}
        << 0;
}

// Every argument that adds nothing is named, and the run never says all went
// well: a script would otherwise take a lost file for a converted one.
void TestKorvelBatch::inputsThatAddNothing()
{
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QStringList, skipped);
    QFETCH(int, tasks);
    const QByteArray latin = QFile::encodeName(path(QStringLiteral("latin")));
    // Each row rebuilds the same files, since the file whose name is not UTF-8 is removed after
    // each run.
    QVERIFY(QDir().mkpath(path(QStringLiteral("latin"))));
    // Made from bytes, because its name cannot be held in a QString.
    QVERIFY(TestFiles::TouchBytes(latin + "/lat\xe9.avi"));
    QVERIFY(TestFiles::Touch(path(QStringLiteral("latin/fine.avi"))));
    QVERIFY(TestFiles::Touch(path(QStringLiteral("notes.txt"))));
    QVERIFY(TestFiles::Write(path(QStringLiteral("latin.tmp")),
                             latin + "/fine.avi\n" + latin + "/lat\xe9.avi\n"));

    // runBytes, since some paths hold bytes that QProcess cannot pass as arguments.
    const Run result = runBytes(
        QList<QByteArray>{"--json", "--dry-run", "--output", QFile::encodeName(m_out)} + paths);
    // Removed before any check, so a failing row leaves no unnamable file behind in m_dir.
    QVERIFY(TestFiles::RemoveBytes(latin + "/lat\xe9.avi"));
    // Every row skipped something, so status 1 even where a task was added.
    QCOMPARE(result.exitCode, 1);
    QStringList events;
    int commandLines = 0;
    for (const QString &line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        // Command lines are not JSON, so they parse as empty objects; those are counted as tasks.
        if (event.isEmpty())
            ++commandLines;
        else if (event.value(QStringLiteral("event")).toString() == QLatin1String("skipped"))
            events << event.value(QStringLiteral("path")).toString() + QStringLiteral(": ") +
                          event.value(QStringLiteral("reason")).toString();
    }
    QCOMPARE(events, skipped);
    QCOMPARE(commandLines, tasks);
}

void TestKorvelBatch::namesDoNotActOnATerminal()
{
    // The name holds an escape character and a carriage return.
    const QString name = QStringLiteral("red\x1b[31m\rclip.avi");
    QString log;
    QVERIFY2(TestClips::Make(clip(name), 1, QStringLiteral("160x120"), {}, &log), qPrintable(log));
    const QStringList common{QStringLiteral("--profile"),
                             QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"),
                             QStringLiteral("--output"), m_out, clip(name)};
    const Run dryRun = run(QStringList{QStringLiteral("--dry-run")} + common);
    const Run converted = run(common);
    // Removed before any check, as a failing QVERIFY returns at once.
    QFile::remove(clip(name));
    QCOMPARE(dryRun.exitCode, 0);
    QCOMPARE(converted.exitCode, 0);
    for (const QString &text : {dryRun.out, converted.out, converted.err}) {
        // Neither the dry run's command line nor the real run's output or errors may carry either
        // control character as it is.
        QVERIFY2(!text.contains(u'\x1b') && !text.contains(u'\r'), qPrintable(text));
    }
    // The dry run writes the name escaped as \x1B and \x0D, inside the single quotes of the
    // command line.
    QVERIFY2(dryRun.out.contains(QStringLiteral("red\\x1B[31m\\x0Dclip.avi'")),
             qPrintable(dryRun.out));
    // The completion line escapes the input's name the same way.
    QVERIFY2(converted.out.contains(QStringLiteral("Complete: ") + m_clips +
                                    QStringLiteral("/red\\x1B[31m\\x0Dclip.avi -> ")),
             qPrintable(converted.out));
}

void TestKorvelBatch::interruptStopsTheEncoder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("jobs");
    // Ctrl+C, a job runner's termination, a closed terminal or SSH session.
    QTest::newRow("SIGINT") << int(SIGINT) << 1;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 1;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 1;
    // Every encoder that runs stops.
    QTest::newRow("SIGINT, two tasks at once") << int(SIGINT) << 2;
}

void TestKorvelBatch::interruptStopsTheEncoder()
{
    QFETCH(int, signal);
    QFETCH(int, jobs);
    // The Slow profile, written into the program copy, is the one the runs below use.
    writeSlowProfile();
    // Endless conversions: the signal is sure to come while they are at work.
    const QString input = path(QStringLiteral("endless.avi"));
    const QString second = path(QStringLiteral("endless two.avi"));
    const QString ffmpeg = FfmpegStandIns::WriteEndless(
        m_dir.path(), QStringLiteral("endless ffmpeg"), path(QStringLiteral("endless")));
    QVERIFY(!ffmpeg.isEmpty());
    QString log;
    // One clip for every row.
    if (!QFile::exists(input))
        QVERIFY2(TestClips::Make(input, 2, QStringLiteral("160x120"), {}, &log), qPrintable(log));
    // The second task's input is a copy of the first clip.
    QVERIFY(QFile::exists(second) || QFile::copy(input, second));

    QProcess batch;
    batch.setProcessEnvironment(FfmpegStandIns::Environment(ffmpeg));
    batch.start(m_programDir + QStringLiteral("/korvel-batch"),
                {QStringLiteral("--profile"), QStringLiteral("Slow"), QStringLiteral("--output"),
                 m_out, QStringLiteral("--json"), QStringLiteral("--jobs"), QString::number(jobs),
                 input, jobs > 1 ? second : clip(QStringLiteral("a.mp4"))});
    QVERIFY(batch.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += batch.readAllStandardOutput()).count("\"task-started\"") == jobs, 60000);
    // The tool, the encoder program and its ffmpeg (and the encoder's
    // watcher) at work on each file.
    for (const QString &file : jobs > 1 ? QStringList{input, second} : QStringList{input}) {
        // At least three processes must name each input in their arguments before the signal is
        // sent.
        QTRY_VERIFY2_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(file).size() >= 3,
                                  (output += batch.readAllStandardOutput()).constData(), 60000);
    }

    // Only the tool itself gets the signal; stopping its encoders is left to it.
    kill(pid_t(batch.processId()), signal);

    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    // The tool exits normally with 128 plus the signal's number: SIGINT (2) gives 130, SIGTERM
    // (15) gives 143.
    QCOMPARE(batch.exitCode(), 128 + signal);
    output += batch.readAllStandardOutput();
    // Every task at work ended with status Stop, and the batch says it was interrupted.
    QVERIFY2(output.count("\"status\":\"Stop\"") == jobs && output.contains("\"interrupted\":true"),
             output.constData());
    // Every process naming the input must be gone within 30 s of the tool's exit.
    QVERIFY2(RunningProcesses::GoneWithin(input, 30000), "the encoder outlived the batch");
    QVERIFY2(RunningProcesses::GoneWithin(second, 30000), "the encoder outlived the batch");
    // Neither the interrupted task's partial output nor the next task's:
    // only the journal --resume goes on with.
    const QStringList left = entries(m_out);
    // One entry is left: the journal, whose name begins with .korvel-batch-.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left[0].startsWith(QLatin1String(".korvel-batch-")), qPrintable(left[0]));
}

void TestKorvelBatch::killedRunResumes_data()
{
    QTest::addColumn<bool>("journalOnly");
    // Resumed by giving the whole command line again.
    QTest::newRow("the same arguments again") << false;
    // Resumed from the journal alone, which supplies the arguments and the output folder.
    QTest::newRow("the journal's own arguments") << true;
}

// A run killed outright (a crash, a power cut) in the middle of its second
// task of four: --resume converts the second to the fourth, and the outputs
// are those of a run that was never interrupted.
void TestKorvelBatch::killedRunResumes()
{
    QFETCH(bool, journalOnly);
    writeSlowProfile();
    // One folder of four clips, given to the tool as a folder.
    const QString folder = path(QStringLiteral("four"));
    QVERIFY(QDir().mkpath(folder));
    QStringList inputs;
    // The clips are made on the first row only; the later row reuses them.
    for (int n = 1; n <= 4; ++n) {
        inputs << folder + QStringLiteral("/%1.mp4").arg(n);
        QString log;
        if (!QFile::exists(inputs.last()))
            QVERIFY2(TestClips::Make(inputs.last(), 1, QStringLiteral("160x120"), {}, &log),
                     qPrintable(log));
    }
    // In the run that is killed, the second conversion is endless: it is
    // sure to be at work when the kill comes.
    const QString ffmpeg = FfmpegStandIns::WriteEndless(
        m_dir.path(), QStringLiteral("ffmpeg endless on 2"), inputs[1]);
    QVERIFY(!ffmpeg.isEmpty());
    // The reference output is made once and shared by both rows; the tool runs it with the real
    // ffmpeg and the same arguments.
    const QString reference = path(QStringLiteral("four uninterrupted"));
    const QStringList arguments{QStringLiteral("--profile"), QStringLiteral("Slow"),
                                QStringLiteral("--rename"), QStringLiteral("--json"), folder};
    if (!QFileInfo::exists(reference)) {
        QVERIFY(QDir().mkpath(reference));
        const Run whole = run(QStringList{QStringLiteral("--output"), reference} + arguments);
        // The run that ended well also left only its four outputs.
        QCOMPARE(whole.exitCode, 0);
        // A run that ended as it should leaves no journal.
        QCOMPARE(entries(reference), (QStringList{"1.avi", "2.avi", "3.avi", "4.avi"}));
    }

    QProcess killed;
    killed.setProcessEnvironment(FfmpegStandIns::Environment(ffmpeg));
    killed.start(m_programDir + QStringLiteral("/korvel-batch"),
                 QStringList{QStringLiteral("--output"), m_out} + arguments);
    QVERIFY(killed.waitForStarted());
    QByteArray output;
    // Wait until the tool reports index 2, and until at least two processes are at work on the
    // second clip.
    QTRY_VERIFY_WITH_TIMEOUT((output += killed.readAllStandardOutput()).contains("\"index\":2"),
                             60000);
    QTRY_VERIFY_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(inputs[1]).size() >= 2,
                             60000);
    // A second run of the batch while the first goes on would convert its
    // tasks twice: it is refused.
    const Run second =
        run(QStringList{QStringLiteral("--resume"), QStringLiteral("--output"), m_out} + arguments);
    QVERIFY(second.exitCode != 0);
    QVERIFY2(second.err.contains(QStringLiteral("another run of this batch is going on (process %1")
                                     .arg(killed.processId())),
             qPrintable(second.err));
    // SIGKILL gives the tool no chance to clean up, as a crash or a power cut would not.
    kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(30000));
    // The encoder must not outlive the killed tool.
    QVERIFY2(RunningProcesses::GoneWithin(inputs[1], 30000), "the encoder outlived the batch");
    // The journal, and the lock the killed run held it with, which the
    // next run takes over (its process is gone).
    const QStringList left = entries(m_out);
    // Sorted by name, the two dot-named entries come before 1.avi: the journal, then its lock,
    // then the one output finished before the kill.
    QCOMPARE(left.size(), 3);
    QCOMPARE(left[2], QStringLiteral("1.avi"));
    QVERIFY2(left[0].startsWith(QLatin1String(".korvel-batch-")), qPrintable(left[0]));
    // The lock's name is the journal's with ".journal" replaced by ".lock".
    QCOMPARE(left[1], left[0].chopped(int(qstrlen(".journal"))) + QStringLiteral(".lock"));

    // Either way the resume runs with the real ffmpeg and must take over the lock left by the dead
    // process.
    const Run resumed =
        journalOnly
            ? run({QStringLiteral("--resume"), QStringLiteral("--json"),
                   QStringLiteral("--journal"), m_out + u'/' + left[0]})
            : run(QStringList{QStringLiteral("--resume"), QStringLiteral("--output"), m_out} +
                  arguments);
    QCOMPARE(resumed.exitCode, 0);
    QStringList events;
    for (const QString &line : resumed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString kind = event.value(QStringLiteral("event")).toString();
        // A task the resume really starts is listed as started with its index.
        if (kind == QLatin1String("task-started"))
            events
                << QStringLiteral("started %1").arg(event.value(QStringLiteral("index")).toInt());
        // A task the journal already records as done ends with resumed set, without starting.
        if (kind == QLatin1String("task-ended") && event.value(QStringLiteral("resumed")).toBool())
            events << QStringLiteral("passed %1").arg(event.value(QStringLiteral("index")).toInt());
    }
    // Task 1 is passed over; 2, 3 and 4 are converted, the second among them again from its start.
    QCOMPARE(events, (QStringList{"passed 1", "started 2", "started 3", "started 4"}));
    // Ended as it should: the journal goes.
    QCOMPARE(entries(m_out), entries(reference));
    // The same files as the uninterrupted run, with the same codecs and a duration within one
    // frame at 25 fps (0.04 s).
    for (const QString &name : entries(reference)) {
        const QJsonObject once = TestClips::Probe(reference + u'/' + name);
        const QJsonObject again = TestClips::Probe(m_out + u'/' + name);
        for (const QString &type : {QStringLiteral("video"), QStringLiteral("audio")})
            QCOMPARE(TestClips::CodecNames(again, type), TestClips::CodecNames(once, type));
        QVERIFY2(qAbs(TestClips::Duration(again) - TestClips::Duration(once)) <= 1.0 / 25,
                 qPrintable(name));
    }
}

void TestKorvelBatch::jobsRunSideBySide_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwrite") << true;
    QTest::newRow("rename") << false;
}

// Two files of one name from two folders, converted at once: each keeps its
// output, under a name no other task of the run takes.
void TestKorvelBatch::jobsRunSideBySide()
{
    QFETCH(bool, overwrite);
    QStringList inputs;
    // Three folders, each with a clip.avi copied from the shared clip, so every output wants the
    // name clip.mkv.
    for (const char *folder : {"x", "y", "z"}) {
        inputs << path(QLatin1String(folder) + QStringLiteral("/clip.avi"));
        QVERIFY(QDir().mkpath(QFileInfo(inputs.last()).path()));
        QVERIFY(QFile::exists(inputs.last()) ||
                QFile::copy(clip(QStringLiteral("b \"two\".avi")), inputs.last()));
    }
    // Two jobs at once for three tasks.
    const Run result =
        run(QStringList{QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("2"),
                        QStringLiteral("--profile"), QStringLiteral("MKV - Matroska Video"),
                        overwrite ? QStringLiteral("--overwrite") : QStringLiteral("--rename"),
                        QStringLiteral("--output"), m_out} +
            inputs);
    QCOMPARE(result.exitCode, 0);
    QStringList events;
    QSet<QString> outputs;
    for (const QString &line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString kind = event.value(QStringLiteral("event")).toString();
        // Progress events are left out, as their count varies from run to run.
        if (kind == QLatin1String("progress"))
            continue;
        // The event's kind followed by its index; events with no index get 0.
        events << kind + QString::number(event.value(QStringLiteral("index")).toInt());
        if (kind == QLatin1String("task-ended"))
            outputs.insert(event.value(QStringLiteral("output")).toString());
    }
    // The first two run side by side; the third starts when one has ended.
    QCOMPARE(events.mid(0, 2), (QStringList{"task-started1", "task-started2"}));
    // Three distinct output paths: no two tasks wrote to the same file.
    QCOMPARE(outputs.size(), 3);
    // In both modes the first task takes clip.mkv and the others clip_2.mkv and clip_3.mkv, so
    // neither mode lets one task write over another's output.
    QCOMPARE(entries(m_out), (QStringList{"clip.mkv", "clip_2.mkv", "clip_3.mkv"}));
    for (const QString &output : outputs)
        QCOMPARE(TestClips::CodecNames(TestClips::Probe(output), QStringLiteral("video")).size(),
                 1);
}

void TestKorvelBatch::shardsCoverEveryTaskOnce()
{
    // A folder of seven files and a list that names one of them again.
    const QString folder = path(QStringLiteral("many"));
    QStringList all;
    for (int n = 1; n <= 7; ++n) {
        // Empty files are enough: the runs below are dry runs.
        all << folder + QStringLiteral("/clip%1.avi").arg(n);
        QVERIFY(TestFiles::Touch(all.last()));
    }
    QMap<QString, QString> owner;
    // Each shard k of 3 gets the folder and the first clip a second time.
    for (int k = 1; k <= 3; ++k) {
        const QString shard = QStringLiteral("%1/3").arg(k);
        const Run result = run({QStringLiteral("--output"), m_out, QStringLiteral("--dry-run"),
                                QStringLiteral("--shard"), shard, folder, all.first()});
        QCOMPARE(result.exitCode, 0);
        for (const QString &line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
            // find_if gives the first clip whose full path is followed by a space in the line;
            // with no match the index is the list's size, and value() returns an empty string,
            // which fails the next check.
            const QString input = all.value(
                int(std::find_if(all.begin(), all.end(),
                                 [&](const QString &file) { return line.contains(file + u' '); }) -
                    all.begin()));
            QVERIFY2(!input.isEmpty(), qPrintable(line));
            // No input may be printed twice, within one shard or across shards: the repeated first
            // clip counts once.
            QVERIFY2(!owner.contains(input), qPrintable(input + QStringLiteral(" twice")));
            owner[input] = shard;
        }
    }
    // All seven clips are owned: owner's keys are sorted, as all's names are.
    QCOMPARE(owner.keys(), all);
    // Every third task of the list as the program orders it.
    QCOMPARE(owner.value(all[0]), QStringLiteral("1/3"));
    QCOMPARE(owner.value(all[1]), QStringLiteral("2/3"));
    QCOMPARE(owner.value(all[2]), QStringLiteral("3/3"));
    QCOMPARE(owner.value(all[3]), QStringLiteral("1/3"));
}

void TestKorvelBatch::shardsExitAsTheWholeRunWould_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    const QString empty = path(QStringLiteral("empty"));
    // The empty folder is made in the data function, before the rows that name it run.
    QVERIFY(QDir().mkpath(empty));
    const QString good = clip(QStringLiteral("a.mp4"));
    // A folder with nothing in it gives no task and status 1.
    QTest::newRow("nothing to convert") << QStringList{empty} << 1;
    // A shard of nothing fails just as the whole run would.
    QTest::newRow("a shard of nothing") << QStringList{"--shard", "1/2", empty} << 1;
    // The only task goes to shard 1/2, so shard 2/2 has nothing to do, and it still exits 0.
    QTest::newRow("an empty share of a good list") << QStringList{"--shard", "2/2", good} << 0;
    // The missing file makes the whole run fail, so every shard fails, this empty one too.
    QTest::newRow("an empty share of a list that skipped a file")
        << QStringList{"--shard", "2/2", good, path(QStringLiteral("missing.avi"))} << 1;
}

void TestKorvelBatch::shardsExitAsTheWholeRunWould()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run result = run(
        QStringList{QStringLiteral("--dry-run"), QStringLiteral("--output"), m_out} + arguments);
    QCOMPARE(result.exitCode, exitCode);
}

void TestKorvelBatch::linkInTheOutputFolder_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<QString>("output"); // where the conversion lands
    QTest::newRow("overwrite, link to a file") << true << false << "clip.avi";
    QTest::newRow("overwrite, dangling link") << true << true << "clip.avi";
    QTest::newRow("rename, link to a file") << false << false << "clip_1.avi";
    QTest::newRow("rename, dangling link") << false << true << "clip_1.avi";
}

void TestKorvelBatch::linkInTheOutputFolder()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, dangling);
    QFETCH(QString, output);
    // Each row works in its own folder, named after its data tag, so the links of one row never
    // meet another's.
    const QString base = path(QString::fromLatin1(QTest::currentDataTag()));
    const QString outputDir = base + QStringLiteral("/out");
    const QString elsewhere = base + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(outputDir) && QDir().mkpath(elsewhere));
    const QString victim = base + QStringLiteral("/victim.txt");
    QFile victimFile(victim);
    // Eight bytes, the length of "precious".
    QVERIFY(victimFile.open(QIODevice::WriteOnly) && victimFile.write("precious") == 8);
    victimFile.close();
    // A dangling link points into the elsewhere folder, at a file that does not exist.
    const QString target = dangling ? elsewhere + QStringLiteral("/clip.avi") : victim;
    // The link takes the very name the conversion wants.
    const QString link = outputDir + QStringLiteral("/clip.avi");
    QVERIFY(QFile::link(target, link));
    const QString input = base + QStringLiteral("/clip.mp4");
    QString log;
    QVERIFY2(TestClips::Make(input, 1, QStringLiteral("160x120"), {}, &log), qPrintable(log));

    const Run result =
        run({QStringLiteral("--output"), outputDir, QStringLiteral("--profile"),
             QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"),
             overwrite ? QStringLiteral("--overwrite") : QStringLiteral("--rename"), input});

    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // Nothing was written through the link, wherever it points.
    QCOMPARE(contents(victim), QByteArray("precious"));
    QVERIFY(entries(elsewhere).isEmpty());
    const QString converted = outputDir + u'/' + output;
    // The conversion is a regular file, not the link, and it holds MPEG-4 video.
    QVERIFY(!QFileInfo(converted).isSymLink());
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(converted), QStringLiteral("video")),
             QStringList{"mpeg4"});
    // With overwrite the link itself was replaced; without it, it stays.
    QCOMPARE(QFileInfo(link).isSymLink(), !overwrite);
    QCOMPARE(entries(outputDir),
             overwrite ? QStringList{"clip.avi"} : QStringList({"clip.avi", "clip_1.avi"}));
}

void TestKorvelBatch::chunkedDryRun_data()
{
    QTest::addColumn<QString>("profile");
    // What each printed line starts with after the encoder's path and a space.
    QTest::addColumn<QStringList>("lines"); // what each line begins with, after the encoder
    QTest::addColumn<QString>("said");
    // 12 s in 3 s chunks: a first line that takes the audio, then four chunks split at 2.99, 5.99
    // and 8.99 s, the last with no -t, then one --join line.
    QTest::newRow("joinable") << "MP4 - H.264 Video and AAC Audio"
                              << QStringList{"-i",
                                             "-t 2.990000 -i",
                                             "-ss 2.990000 -t 3.000000 -i",
                                             "-ss 5.990000 -t 3.000000 -i",
                                             "-ss 8.990000 -i",
                                             "--join"}
                              << "";
    // A profile that writes no video is converted whole, in one line, and the tool tells why on
    // standard error.
    QTest::newRow("no video to join")
        << "MP3 - Audio Only" << QStringList{"-y -i"}
        << "korvel-batch: every file is converted whole: the profile's output cannot be joined "
           "from chunks, as it writes no video\n";
}

void TestKorvelBatch::chunkedDryRun()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, lines);
    QFETCH(QString, said);
    const Run result = run({QStringLiteral("--profile"), profile, QStringLiteral("--output"), m_out,
                            QStringLiteral("--chunk-length"), QStringLiteral("3"),
                            QStringLiteral("--dry-run"), longClip()});
    QCOMPARE(result.exitCode, 0);
    // Standard error must equal the row's text exactly, and is empty for the joinable profile.
    QCOMPARE(result.err, said);
    // Every printed line begins with the encoder program in the copied folder, then a space.
    const QString encoder = m_programDir + QStringLiteral("/wmaspi.dll ");
    const QStringList printed = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Exactly one line per expected line.
    QCOMPARE(printed.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(printed[i].startsWith(encoder + lines[i] + u' '), qPrintable(printed[i]));
    // A dry run makes no folder for pieces.
    QCOMPARE(entries(m_out), QStringList());
}

void TestKorvelBatch::longFileConvertsInChunks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("shards");
    // One process running two jobs at once.
    QTest::newRow("MP4, two jobs") << "MP4 - H.264 Video and AAC Audio"
                                   << "mp4" << 1;
    QTest::newRow("AVI, two jobs") << "AVI - MPEG-4 Video and MP3 Audio"
                                   << "avi" << 1;
    // Two machines sharing the output folder, as two processes on one.
    QTest::newRow("MP4, two shards") << "MP4 - H.264 Video and AAC Audio"
                                     << "mp4" << 2;
}

void TestKorvelBatch::longFileConvertsInChunks()
{
    QFETCH(QString, profile);
    QFETCH(QString, ext);
    QFETCH(int, shards);
    const QString input = longClip();
    QVERIFY(QFile::exists(input));
    // Made once per extension and shared by the rows; --chunk-length 0 converts the file whole.
    const QString reference = path(QStringLiteral("whole ") + ext);
    if (!QFileInfo::exists(reference)) {
        QVERIFY(QDir().mkpath(reference));
        const Run whole =
            run({QStringLiteral("--profile"), profile, QStringLiteral("--output"), reference,
                 QStringLiteral("--chunk-length"), QStringLiteral("0"), input});
        QCOMPARE(whole.exitCode, 0);
    }
    const QString name = QStringLiteral("long.") + ext;

    // All processes start before any is waited for, so the shards run at the same time.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 1; k <= shards; ++k) {
        auto process = std::make_unique<QProcess>();
        process->start(m_programDir + QStringLiteral("/korvel-batch"),
                       {QStringLiteral("--profile"), profile, QStringLiteral("--output"), m_out,
                        QStringLiteral("--chunk-length"), QStringLiteral("3"),
                        QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--shard"),
                        QStringLiteral("%1/%2").arg(k).arg(shards), QStringLiteral("--json"),
                        input});
        processes.push_back(std::move(process));
    }
    int pieces = 0;
    int joined = 0;
    for (auto &process : processes) {
        // Each process is waited for in turn, up to two minutes.
        QVERIFY(process->waitForFinished(120000));
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 qPrintable(out + QString::fromUtf8(process->readAllStandardError())));
        for (const QJsonObject &event : events(out)) {
            const QString kind = event.value(QStringLiteral("event")).toString();
            // An ended task with a piece field is one piece made; counted across all the
            // processes.
            if (kind == QLatin1String("task-ended") && event.contains(QStringLiteral("piece")))
                ++pieces;
            // A complete join must name the single output.
            if (kind == QLatin1String("joined") &&
                event.value(QStringLiteral("status")).toString() == QLatin1String("Complete")) {
                ++joined;
                QCOMPARE(event.value(QStringLiteral("output")).toString(), m_out + u'/' + name);
            }
        }
    }
    // The audio and four chunks, each made once by one of the processes,
    // and one join by whichever made the last.
    QCOMPARE(pieces, 5);
    QCOMPARE(joined, 1);
    // The pieces' folder goes with the join; the run's journal with its end.
    QCOMPARE(entries(m_out), QStringList{name});

    const QString output = m_out + u'/' + name;
    // The joined file decodes to the same frame count as the whole conversion: 300, that is 12 s
    // at 25 fps.
    QCOMPARE(TestClips::DecodedFrames(output), TestClips::DecodedFrames(reference + u'/' + name));
    QCOMPARE(TestClips::DecodedFrames(output), 300);
    const QJsonObject probe = TestClips::Probe(output);
    // The audio codecs match those of the whole conversion.
    QCOMPARE(
        TestClips::CodecNames(probe, QStringLiteral("audio")),
        TestClips::CodecNames(TestClips::Probe(reference + u'/' + name), QStringLiteral("audio")));
    // The duration is within 1.5 frames at 25 fps (0.06 s) of the clip's 12 s.
    QVERIFY2(qAbs(TestClips::Duration(probe) - 12.0) <= 1.5 / 25,
             qPrintable(QString::number(TestClips::Duration(probe))));
}

// Pieces are joined into the user's output: a pieces folder another user
// could have made, or written pieces into, is never joined from.
void TestKorvelBatch::piecesFolderIsTheUsersOwn()
{
    const QString input = longClip();
    const QStringList arguments{QStringLiteral("--profile"),
                                QStringLiteral("MP4 - H.264 Video and AAC Audio"),
                                QStringLiteral("--output"),
                                m_out,
                                QStringLiteral("--chunk-length"),
                                QStringLiteral("3"),
                                input};
    // Shard 1/2 makes only part of the pieces and does not join, leaving the pieces folder behind.
    const Run half = run(arguments + QStringList{QStringLiteral("--shard"), QStringLiteral("1/2")});
    QCOMPARE(half.exitCode, 0);
    const QStringList left = entries(m_out);
    // The pieces folder is the only entry.
    QCOMPARE(left.size(), 1);
    const QString folder = m_out + u'/' + left[0];
    // The User bits describe the running user and are masked out; what remains must be exactly
    // read, write and execute for the owner, with nothing for group or others.
    QCOMPARE(QFile::permissions(folder) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only root can chown the folder to someone else, so other runs skip the rest.
    if (::geteuid() != 0)
        QSKIP("only root can give a folder to another user here");
    // Hands the folder to uid and gid 65534, a user other than root, who runs this part.
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);

    const Run rest = run(arguments);

    // The full run refuses to go on with a pieces folder it does not own.
    QVERIFY(rest.exitCode != 0);
    // The error names the folder's path with a trailing slash.
    QVERIFY2(rest.err.contains(QStringLiteral("the folder of the chunks \"%1\" belongs to another "
                                              "user")
                                   .arg(folder + u'/')),
             qPrintable(rest.err));
    // No output was joined from it.
    QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
}

void TestKorvelBatch::interruptedChunksAreNotRedone()
{
    const QString input = longClip();
    const QStringList arguments{
        QStringLiteral("--profile"),      QStringLiteral("MP4 - H.264 Video and AAC Audio"),
        QStringLiteral("--output"),       m_out,
        QStringLiteral("--chunk-length"), QStringLiteral("3"),
        QStringLiteral("--json"),         input};
    // One shard of two: half the pieces, no join.
    const Run half = run(arguments + QStringList{QStringLiteral("--shard"), QStringLiteral("1/2")});
    // Shard 1/2 gets pieces 1, 3 and 5 of five: the audio, chunk 2 and chunk 4.
    QCOMPARE(half.exitCode, 0);
    const QStringList left = entries(m_out);
    QCOMPARE(left.size(), 1);
    // The pieces folder's name begins with .korvel-chunks-.
    QVERIFY2(left[0].startsWith(QLatin1String(".korvel-chunks-")), qPrintable(left[0]));
    QCOMPARE(entries(m_out + u'/' + left[0]),
             (QStringList{"audio.mp4", "chunk-0002.mp4", "chunk-0004.mp4"}));

    // A process of this machine that took the join's lock and died while it
    // joined: its lock holds no one back.
    QProcess gone;
    // A process that is started and waited for leaves a pid no running process holds.
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // A join lock naming this machine's host name and the dead pid, as if a join had died halfway.
    QVERIFY(TestFiles::Write(m_out + u'/' + left[0] + QStringLiteral("/join.lock"),
                             QSysInfo::machineHostName().toUtf8() + ' ' +
                                 QByteArray::number(deadPid) + '\n'));

    // The whole run converts only what is missing, then joins.
    const Run rest = run(arguments);
    // The stale lock does not hold the run back, and it exits 0.
    QCOMPARE(rest.exitCode, 0);
    QStringList seen;
    for (const QJsonObject &event : events(rest.out)) {
        const QString kind = event.value(QStringLiteral("event")).toString();
        const QString piece = event.value(QStringLiteral("piece")).toString();
        // A piece the journal already had ends with resumed set and is listed as made; the pieces
        // converted by this run are listed as converted.
        if (kind == QLatin1String("task-ended"))
            seen << (event.value(QStringLiteral("resumed")).toBool()
                         ? QStringLiteral("made ")
                         : QStringLiteral("converted ")) +
                        piece;
        if (kind == QLatin1String("joined"))
            seen << QStringLiteral("joined ") + event.value(QStringLiteral("status")).toString();
    }
    // Only chunks 1 and 3 are converted again; the audio and chunks 2 and 4 are reused, then the
    // join completes.
    QCOMPARE(seen, (QStringList{"made audio", "converted chunk 1 of 4", "made chunk 2 of 4",
                                "converted chunk 3 of 4", "made chunk 4 of 4", "joined Complete"}));
    // The join removes the pieces folder and the run's end removes its journal, leaving only the
    // output.
    QCOMPARE(entries(m_out), QStringList{QStringLiteral("long.mp4")});
    // 300 frames: the whole 12 s at 25 fps.
    QCOMPARE(TestClips::DecodedFrames(m_out + QStringLiteral("/long.mp4")), 300);
}

// Runs the tests without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestKorvelBatch)
#include "test_korvel_batch.moc"
