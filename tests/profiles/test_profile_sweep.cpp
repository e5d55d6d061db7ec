#include "EncoderLimits.h"
#include "FfmpegCommand.h"
#include "PreparedConversion.h"
#include "ProfileOutputs.h"
#include "TestClips.h"
#include "process/EncoderProcess.h"
#include "process/WindowsCommandLine.h"
#include "profiles/EncoderArgs.h"
#include "support/StringLists.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// Every installed profile converts with the real encoder program whatever the
// user picks in its pick lists. The full product of a profile's pick lists
// runs to millions of conversions, so the sweep covers instead, per profile:
// - every pair of choices of any two pick lists in at least one conversion
//   (a pairwise covering set, the rest of each conversion at its defaults):
//   this is where a container refuses a codec, an encoder a frame size or a
//   frame rate, a FourCC its codec;
// - the full product of the four lists the audio encoder's limits depend on
//   together (codec, bit rate, sample rate, channels), with video disabled
//   so that each conversion is quick: an encoder's bit rate limits depend on
//   the sample rate and the channels at once;
// - the defaults, and each video codec, from a 10-bit source as phones make
//   them: the output must be what common players play.
// Left out: video and audio both disabled, which asks for a file of nothing
// (ffmpeg refuses it; the batch reports the task failed), and, in the audio
// product, "Original" where the list also offers the source's own sample
// rate or channels, which gives the encoder the same sound (every pair
// keeps "Original" in it).
// Each output is read back with ffprobe against what its arguments asked.
// The defaults convert through the encoder program, as a batch runs them.
// Starting ffmpeg costs more than converting a fraction of a second, so the
// other conversions run several to one ffmpeg, each an output of its own
// with the arguments the encoder program would give ffmpeg for it (its
// argument policy and its fits applied); a run that fails is redone one
// conversion at a time through the encoder program, which names the one at
// fault.

namespace {

const QString ProgramDir = QStringLiteral(KORVEL_PROGRAM_DIR) + u'/';

// Long enough for a few frames at the lowest frame rate offered; each frame
// more costs seconds over the sweep at 1080p with the slowest settings.
constexpr double ClipSeconds = 0.3;

QString encoderPath()
{
    return ProgramDir + QStringLiteral("wmaspi.dll");
}

// FourCCs that standalone players accept for MPEG-4 Part 2 video in AVI.
const QStringList PlayerFourCCs{QStringLiteral("XVID"), QStringLiteral("DX50"),
                                QStringLiteral("DIVX")};

struct Source
{
    QString path;
    bool tenBit = false;
    QString sampleRate; // of its audio, as ffprobe reports it
    QString channels;
    QString channelLayout;
    EncoderLimits::VideoFormat video{320, 240, 4, 3};
};

struct Conversion
{
    const Source *source = nullptr;
    QString description; // the choices that differ from the profile's defaults
    QString args;
    bool defaults = false; // these convert through the encoder program itself
    bool hasVideo = true;
};

// Indexes of choices, one per pick list, such that every pair of choices of
// any two lists stands together in at least one row (in-parameter-order
// generation). A row's choices that no pair needs take defaults.
QList<QList<int>> pairwiseRows(const QList<int> &sizes, const QList<int> &defaults)
{
    const qsizetype count = sizes.size();
    if (count == 0)
        return {defaults};
    QList<QList<int>> rows;
    if (count == 1) {
        for (int v = 0; v < sizes[0]; ++v)
            rows.append(QList<int>{v});
        return rows;
    }
    for (int a = 0; a < sizes[0]; ++a) {
        for (int b = 0; b < sizes[1]; ++b) {
            QList<int> row(count, -1);
            row[0] = a;
            row[1] = b;
            rows.append(row);
        }
    }
    for (qsizetype k = 2; k < count; ++k) {
        // The pairs of list k with every earlier list that no row holds yet.
        QSet<QList<int>> uncovered;
        for (qsizetype j = 0; j < k; ++j) {
            for (int vj = 0; vj < sizes[j]; ++vj) {
                for (int vk = 0; vk < sizes[k]; ++vk)
                    uncovered.insert({int(j), vj, vk});
            }
        }
        // Grow each row by the choice of list k that covers most new pairs.
        for (QList<int> &row : rows) {
            int best = 0;
            int bestGain = -1;
            for (int vk = 0; vk < sizes[k]; ++vk) {
                int gain = 0;
                for (qsizetype j = 0; j < k; ++j) {
                    if (row[j] >= 0 && uncovered.contains({int(j), row[j], vk}))
                        ++gain;
                }
                if (gain > bestGain) {
                    best = vk;
                    bestGain = gain;
                }
            }
            row[k] = best;
            for (qsizetype j = 0; j < k; ++j) {
                if (row[j] >= 0)
                    uncovered.remove({int(j), row[j], best});
            }
        }
        // Then add rows for the pairs still missing, filling free choices of
        // rows added for list k before making another.
        QList<QList<int>> sorted(uncovered.begin(), uncovered.end());
        std::sort(sorted.begin(), sorted.end());
        const qsizetype firstNew = rows.size();
        for (const QList<int> &pair : sorted) {
            const int j = pair[0];
            bool placed = false;
            for (qsizetype r = firstNew; r < rows.size() && !placed; ++r) {
                if (rows[r][k] == pair[2] && (rows[r][j] < 0 || rows[r][j] == pair[1])) {
                    rows[r][j] = pair[1];
                    placed = true;
                }
            }
            if (!placed) {
                QList<int> row(count, -1);
                row[j] = pair[1];
                row[k] = pair[2];
                rows.append(row);
            }
        }
    }
    for (QList<int> &row : rows) {
        for (qsizetype i = 0; i < count; ++i) {
            if (row[i] < 0)
                row[i] = defaults[i];
        }
    }
    return rows;
}

// The options of an argument text: each switch with its value ("" for a
// switch alone), the last one counting, as ffmpeg reads them.
QHash<QString, QString> optionsOf(const QString &args)
{
    const QStringList words = SplitWindowsArguments(args);
    QHash<QString, QString> options;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words[i].startsWith(u'-'))
            continue;
        const bool hasValue = i + 1 < words.size() && !words[i + 1].startsWith(u'-');
        options.insert(words[i], hasValue ? words[i + 1] : QString());
        if (hasValue)
            ++i;
    }
    return options;
}

QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

// Empty when the output is what the arguments asked for, else what differs.
QString checkOutput(const QString &type, const Conversion &conversion, const QString &output)
{
    const QJsonObject probe = TestClips::Probe(output);
    if (probe.isEmpty())
        return QStringLiteral("ffprobe cannot read the output");
    const ProfileOutputs::Container container = ProfileOutputs::ContainerOfType(type);
    const QString format = probe.value(QStringLiteral("format"))
                               .toObject()
                               .value(QStringLiteral("format_name"))
                               .toString();
    if (format != container.formatName)
        return QStringLiteral("container %1, not %2").arg(format, container.formatName);
    if (TestClips::Duration(probe) < 0.6 * ClipSeconds)
        return QStringLiteral("lasts %1 s").arg(TestClips::Duration(probe));

    const QHash<QString, QString> options = optionsOf(conversion.args);
    const QJsonObject video = firstStream(probe, QStringLiteral("video"));
    const QJsonObject audio = firstStream(probe, QStringLiteral("audio"));
    if (video.isEmpty() != options.contains(QStringLiteral("-vn")))
        return video.isEmpty() ? QStringLiteral("no video") : QStringLiteral("video despite -vn");
    if (audio.isEmpty() != options.contains(QStringLiteral("-an")))
        return audio.isEmpty() ? QStringLiteral("no audio") : QStringLiteral("audio despite -an");

    const auto expect = [](const QJsonObject &stream, const char *field, const QString &expected,
                           const QString &what) -> QString {
        const QJsonValue value = stream.value(QLatin1String(field));
        const QString found = value.isString() ? value.toString() : QString::number(value.toInt());
        return found == expected ? QString()
                                 : QStringLiteral("%1 %2, not %3").arg(what, found, expected);
    };
    QStringList problems;
    if (!video.isEmpty()) {
        const QString encoder = options.value(QStringLiteral("-c:v"));
        if (!encoder.isEmpty()) {
            problems << expect(video, "codec_name", ProfileOutputs::CodecOfEncoder(encoder),
                               QStringLiteral("video codec"));
        }
        const QString size = options.value(QStringLiteral("-s"));
        if (!size.isEmpty()) {
            const QString found = QStringLiteral("%1x%2")
                                      .arg(video.value(QStringLiteral("width")).toInt())
                                      .arg(video.value(QStringLiteral("height")).toInt());
            if (found != size)
                problems << QStringLiteral("frame size %1, not %2").arg(found, size);
        }
        // What players play: 8-bit 4:2:0, asked for or from a 10-bit source.
        // ProRes has no such format and keeps its own.
        const bool prores = encoder == QLatin1String("prores_ks");
        const QString pixelFormat = options.value(QStringLiteral("-pix_fmt"));
        if (!prores && (pixelFormat == QLatin1String("yuv420p") ||
                        (pixelFormat.isEmpty() && conversion.source->tenBit))) {
            problems << expect(video, "pix_fmt", QStringLiteral("yuv420p"),
                               QStringLiteral("pixel format"));
        }
        const QString tag = options.value(QStringLiteral("-tag:v"));
        const bool mpeg4Part2 = ProfileOutputs::CodecOfEncoder(encoder) == QLatin1String("mpeg4");
        if (!tag.isEmpty() && mpeg4Part2)
            problems << expect(video, "codec_tag_string", tag, QStringLiteral("FourCC"));
        if (type == QLatin1String("avi") && mpeg4Part2 && conversion.defaults &&
            !PlayerFourCCs.contains(video.value(QStringLiteral("codec_tag_string")).toString())) {
            problems << QStringLiteral("FourCC %1 by default, not one of %2")
                            .arg(video.value(QStringLiteral("codec_tag_string")).toString(),
                                 PlayerFourCCs.join(u' '));
        }
    }
    if (!audio.isEmpty()) {
        const QString encoder = options.value(QStringLiteral("-c:a"));
        if (!encoder.isEmpty()) {
            problems << expect(audio, "codec_name", ProfileOutputs::CodecOfEncoder(encoder),
                               QStringLiteral("audio codec"));
        }
        // Opus always decodes at 48 kHz, and Matroska says so whatever rate
        // it was encoded at.
        if (options.contains(QStringLiteral("-ar")) && encoder != QLatin1String("libopus")) {
            problems << expect(audio, "sample_rate", options.value(QStringLiteral("-ar")),
                               QStringLiteral("sample rate"));
        }
        if (options.contains(QStringLiteral("-ac"))) {
            problems << expect(audio, "channels", options.value(QStringLiteral("-ac")),
                               QStringLiteral("channels"));
        }
    }
    problems.removeAll(QString());
    return problems.join(QStringLiteral("; "));
}

// Runs the encoder program as a batch does; empty when the output is right.
QString convert(const QString &type, const Conversion &conversion, const QString &output)
{
    const EncoderCommand command =
        EncoderCommand::Conversion(conversion.source->path, conversion.args, QString(), output);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(encoderPath(), command.arguments);
    // The clip takes seconds even at 1080p with the slowest settings; a
    // minute means the encoder hangs.
    if (!encoder.waitForFinished(60000)) {
        encoder.kill();
        encoder.waitForFinished();
        return QStringLiteral("the encoder did not end within a minute");
    }
    const QString log = QString::fromUtf8(encoder.readAll());
    QString problem;
    if (encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0) {
        // ffmpeg's error lines, or else its last lines.
        QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("time=")); });
        static const QRegularExpression errors(
            QStringLiteral("rror|nvalid|ncompatible|nsupported|not supported|failed|Could not"));
        QStringList shown = lines.filter(errors);
        if (shown.isEmpty())
            shown = lines.mid(std::max<qsizetype>(0, lines.size() - 3));
        problem = QStringLiteral("exit code %1: %2").arg(encoder.exitCode()).arg(shown.join(u'|'));
    } else {
        problem = checkOutput(type, conversion, output);
    }
    QFile::remove(output);
    return problem;
}

// Runs the conversions (of one source) as outputs of one ffmpeg, each with
// the arguments the encoder program would run it with; their problems, in
// their order. When ffmpeg fails, each is redone through the encoder program.
QList<QString> convertTogether(const QString &type, const QList<const Conversion *> &conversions,
                               const QStringList &outputs)
{
    const Source &source = *conversions.front()->source;
    const EncoderLimits::InputFormat sourceFormat{
        EncoderLimits::AudioFormat{source.channels.toInt(), source.sampleRate.toInt(),
                                   source.channelLayout.toStdString()},
        source.video};
    QList<QString> problems(conversions.size());
    std::vector<std::string> shared;
    for (qsizetype i = 0; i < conversions.size(); ++i) {
        const std::vector<std::string> encoderArguments = StringLists::ToStd(
            EncoderCommand::Conversion(source.path, conversions[i]->args, QString(), outputs[i])
                .arguments);
        const PreparedConversion prepared =
            PreparedConversion::From(encoderArguments, [&] { return sourceFormat; });
        if (!prepared.command) {
            problems[i] = QStringLiteral("the encoder program refuses it: ") +
                          QString::fromStdString(prepared.refusal);
            continue;
        }
        const FfmpegCommand *command = &*prepared.command;
        // The options after the input, and the output last.
        const auto first = command->arguments.begin() + qsizetype(command->inputIndex) + 1;
        if (shared.empty())
            shared.assign(command->arguments.begin(), first);
        shared.insert(shared.end(), first, command->arguments.end());
    }
    if (shared.empty())
        return problems;

    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QString::fromStdString(FfmpegProgram()), StringLists::FromStd(shared));
    const bool finished = ffmpeg.waitForFinished(60000 * int(conversions.size()));
    if (!finished) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
    }
    const bool succeeded =
        finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    for (qsizetype i = 0; i < conversions.size(); ++i) {
        if (!problems[i].isEmpty())
            continue;
        if (succeeded) {
            problems[i] = checkOutput(type, *conversions[i], outputs[i]);
            QFile::remove(outputs[i]);
        } else {
            QFile::remove(outputs[i]);
            problems[i] = convert(type, *conversions[i], outputs[i]);
        }
    }
    // Each alone converts, yet not together: the sharing is at fault, and
    // the sweep must not pass without having converted them.
    if (!succeeded && std::all_of(problems.begin(), problems.end(),
                                  [](const QString &problem) { return problem.isEmpty(); })) {
        problems.front() = QStringLiteral("each converts alone, but ffmpeg fails with them as "
                                          "outputs of one run: ") +
                           QString::fromUtf8(ffmpeg.readAll()).right(2000);
    }
    return problems;
}

// Runs the conversions side by side, as many as the machine has cores,
// those that may share an ffmpeg in groups; the problems of those that
// failed, described.
QStringList convertAll(const QString &type, const QList<Conversion> &conversions,
                       const QString &outputDir)
{
    // Groups small enough that every core gets some, and that the encoders
    // of a group, up to 1080p, fit in memory together.
    const auto groupSize = [](const Conversion &conversion) -> qsizetype {
        return conversion.hasVideo ? 4 : 16;
    };
    QList<QList<qsizetype>> jobs;
    QList<qsizetype> group;
    for (qsizetype i = 0; i < conversions.size(); ++i) {
        if (conversions[i].defaults) {
            jobs.append(QList<qsizetype>{i});
            continue;
        }
        if (!group.isEmpty()) {
            const Conversion &first = conversions[group.front()];
            if (group.size() == groupSize(first) || first.source != conversions[i].source ||
                first.hasVideo != conversions[i].hasVideo) {
                jobs.append(group);
                group.clear();
            }
        }
        group.append(i);
    }
    if (!group.isEmpty())
        jobs.append(group);

    QList<QString> problems(conversions.size());
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype j; (j = next++) < jobs.size();) {
            QList<const Conversion *> members;
            QStringList outputs;
            for (const qsizetype i : jobs[j]) {
                members.append(&conversions[i]);
                outputs.append(QStringLiteral("%1/out %2.%3").arg(outputDir).arg(i).arg(type));
            }
            const QList<QString> found =
                members.size() == 1 && members.front()->defaults
                    ? QList<QString>{convert(type, *members.front(), outputs.front())}
                    : convertTogether(type, members, outputs);
            for (qsizetype k = 0; k < found.size(); ++k)
                problems[jobs[j][k]] = found[k];
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t)
        workers.emplace_back(work);
    for (std::thread &worker : workers)
        worker.join();
    QStringList failed;
    for (qsizetype i = 0; i < conversions.size(); ++i) {
        if (!problems[i].isEmpty()) {
            failed << QStringLiteral("%1 (%2):%3\n    %4")
                          .arg(conversions[i].description,
                               QDir(conversions[i].source->path).dirName(), conversions[i].args,
                               problems[i]);
        }
    }
    return failed;
}

} // namespace

class TestProfileSweep : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Source m_clip;
    Source m_tenBitClip;

private Q_SLOTS:
    void initTestCase();
    void pairwiseRowsCoverEveryPair();
    void sweep_data();
    void sweep();
};

void TestProfileSweep::initTestCase()
{
    QVERIFY2(QFileInfo(encoderPath()).isExecutable(),
             qPrintable(QStringLiteral("no encoder program at ") + encoderPath()));
    QString log;
    m_clip.path = m_dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY2(TestClips::Make(m_clip.path, ClipSeconds, QStringLiteral("320x240"),
                             {QStringLiteral("-ac"), QStringLiteral("2"),
                              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                             &log),
             qPrintable(log));
    const QJsonObject audio = firstStream(TestClips::Probe(m_clip.path), QStringLiteral("audio"));
    m_clip.sampleRate = audio.value(QStringLiteral("sample_rate")).toString();
    m_clip.channels = QString::number(audio.value(QStringLiteral("channels")).toInt());
    m_clip.channelLayout = audio.value(QStringLiteral("channel_layout")).toString();
    QCOMPARE(m_clip.channels, QStringLiteral("2"));
    // A phone's HEVC Main 10 clip.
    m_tenBitClip.path = m_dir.filePath(QStringLiteral("phone 10-bit.mp4"));
    m_tenBitClip.tenBit = true;
    QVERIFY2(TestClips::Make(m_tenBitClip.path, ClipSeconds, QStringLiteral("320x240"),
                             {QStringLiteral("-c:v"), QStringLiteral("libx265"),
                              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p10le"),
                              QStringLiteral("-tag:v"), QStringLiteral("hvc1"),
                              QStringLiteral("-x265-params"), QStringLiteral("log-level=error"),
                              QStringLiteral("-ac"), QStringLiteral("2")},
                             &log),
             qPrintable(log));
    QCOMPARE(firstStream(TestClips::Probe(m_tenBitClip.path), QStringLiteral("video"))
                 .value(QStringLiteral("pix_fmt"))
                 .toString(),
             QStringLiteral("yuv420p10le"));
}

void TestProfileSweep::pairwiseRowsCoverEveryPair()
{
    const QList<int> sizes{9, 7, 3, 2, 6, 1, 4};
    const QList<int> defaults{0, 2, 0, 1, 5, 0, 3};
    const QList<QList<int>> rows = pairwiseRows(sizes, defaults);
    for (qsizetype a = 0; a < sizes.size(); ++a) {
        for (qsizetype b = a + 1; b < sizes.size(); ++b) {
            for (int va = 0; va < sizes[a]; ++va) {
                for (int vb = 0; vb < sizes[b]; ++vb) {
                    const bool covered =
                        std::any_of(rows.begin(), rows.end(),
                                    [&](const auto &row) { return row[a] == va && row[b] == vb; });
                    QVERIFY2(covered, qPrintable(QStringLiteral("list %1 choice %2 with list %3 "
                                                                "choice %4")
                                                     .arg(a)
                                                     .arg(va)
                                                     .arg(b)
                                                     .arg(vb)));
                }
            }
        }
    }
    // Far fewer than the full product, and no fewer than the largest pair.
    QVERIFY2(rows.size() >= 9 * 7 && rows.size() <= 2 * 9 * 7,
             qPrintable(QString::number(rows.size())));
}

void TestProfileSweep::sweep_data()
{
    QTest::addColumn<QString>("path");
    const QDir profiles(ProgramDir + QStringLiteral("Profiles"));
    const QStringList files = profiles.entryList({QStringLiteral("*.apf")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << profiles.filePath(file);
}

void TestProfileSweep::sweep()
{
    QFETCH(QString, path);
    const ProfileReadResult read = ReadProfile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Profile &profile = read.profile;

    QList<qsizetype> picks; // positions of the pick parameters
    QList<int> sizes;
    QList<int> defaults;
    for (qsizetype i = 0; i < profile.parameters.size(); ++i) {
        const ProfileParameter &p = profile.parameters[i];
        if (p.kind() == ProfileParameter::Kind::Pick) {
            picks << i;
            sizes << int(p.captions().size());
            defaults << p.index;
        }
    }
    const auto pickWithSwitch = [&](const QString &cmd) -> qsizetype {
        for (qsizetype k = 0; k < picks.size(); ++k) {
            if (profile.parameters[picks[k]].cmd == cmd)
                return k;
        }
        return -1;
    };

    QList<Conversion> conversions;
    QSet<QString> seen;
    const auto add = [&](const Source *source, const QList<int> &choices, bool isDefault) {
        EditorValues shown = EditorValues::ShownAfterLoad(profile);
        QStringList changed;
        for (qsizetype k = 0; k < picks.size(); ++k) {
            const ProfileParameter &p = profile.parameters[picks[k]];
            const QString value = p.captions().at(choices[k]);
            shown.Set(p.sort, p.name, value);
            if (choices[k] != defaults[k])
                changed << p.name + u'=' + value;
        }
        const Result<QString> args = ArgumentTextOfFile(path, shown);
        QVERIFY2(args.ok(), qPrintable(args.error()));
        if (seen.contains(source->path + args.value()))
            return;
        seen.insert(source->path + args.value());
        conversions.append(
            {source, changed.isEmpty() ? QStringLiteral("defaults") : changed.join(u", "),
             args.value(), isDefault, !optionsOf(args.value()).contains(QStringLiteral("-vn"))});
    };

    add(&m_clip, defaults, true);
    add(&m_tenBitClip, defaults, true);
    if (const qsizetype codec = pickWithSwitch(QStringLiteral("-c:v")); codec >= 0) {
        for (int v = 0; v < sizes[codec]; ++v) {
            QList<int> choices = defaults;
            choices[codec] = v;
            add(&m_tenBitClip, choices, false);
        }
    }
    // The choice of a "Disable" list that passes its switch alone ("Yes").
    const auto switchAlone = [&](qsizetype k) {
        return k < 0 ? -1
                     : int(profile.parameters[picks[k]].values().indexOf(QStringLiteral("\\")));
    };
    const qsizetype noVideo = pickWithSwitch(QStringLiteral("-vn"));
    const qsizetype noAudio = pickWithSwitch(QStringLiteral("-an"));
    for (const QList<int> &row : pairwiseRows(sizes, defaults)) {
        if (noVideo >= 0 && noAudio >= 0 && row[noVideo] == switchAlone(noVideo) &&
            row[noAudio] == switchAlone(noAudio)) {
            // Each pair of the row but that one, in two rows.
            QList<int> withVideo = row;
            withVideo[noVideo] = defaults[noVideo];
            QList<int> withAudio = row;
            withAudio[noAudio] = defaults[noAudio];
            add(&m_clip, withVideo, false);
            add(&m_clip, withAudio, false);
            continue;
        }
        add(&m_clip, row, false);
    }
    const qsizetype pairwise = conversions.size();

    // The choices of each list the audio encoder's limits depend on.
    QList<QPair<qsizetype, QList<int>>> audioLists;
    const QHash<QString, QString> sourceValues{{QStringLiteral("-ar"), m_clip.sampleRate},
                                               {QStringLiteral("-ac"), m_clip.channels}};
    for (const char *cmd : {"-c:a", "-b:a", "-ar", "-ac"}) {
        const qsizetype k = pickWithSwitch(QLatin1String(cmd));
        if (k < 0)
            continue;
        const QStringList values = profile.parameters[picks[k]].values();
        const QString own = sourceValues.value(QLatin1String(cmd));
        const bool offersSource = !own.isEmpty() && values.contains(own);
        QList<int> choices;
        for (int v = 0; v < sizes[k]; ++v) {
            if (!(offersSource && values.value(v).isEmpty()))
                choices << v;
        }
        audioLists.append({k, choices});
    }
    QList<int> audioBase = defaults;
    if (noVideo >= 0) {
        audioBase[noVideo] = switchAlone(noVideo);
        QVERIFY(audioBase[noVideo] >= 0);
    }
    QList<QList<int>> audioRows{audioBase};
    for (const auto &[k, choices] : audioLists) {
        QList<QList<int>> grown;
        for (const QList<int> &row : audioRows) {
            for (const int v : choices) {
                QList<int> next = row;
                next[k] = v;
                grown << next;
            }
        }
        audioRows = grown;
    }
    for (const QList<int> &row : audioRows)
        add(&m_clip, row, false);

    double fullProduct = 1;
    for (const int size : sizes)
        fullProduct *= size;
    qInfo("%s: %.0f combinations of its pick lists; converting %lld (%lld for the defaults, the "
          "10-bit source and every pair, %lld for the audio encoder's product)",
          qPrintable(QFileInfo(path).fileName()), fullProduct, qlonglong(conversions.size()),
          qlonglong(pairwise), qlonglong(conversions.size() - pairwise));

    QElapsedTimer timer;
    timer.start();
    const QStringList failed = convertAll(profile.type, conversions, m_dir.path());
    qInfo("%lld conversions in %.1f s", qlonglong(conversions.size()), timer.elapsed() / 1000.0);
    // Each failure in full; the test's own message would be cut short.
    for (const QString &failure : failed)
        qWarning("%s", qPrintable(failure));
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 conversions failed, each "
                                                         "shown above")
                                              .arg(failed.size())
                                              .arg(conversions.size())));
}

int main(int argc, char *argv[])
{
    // The whole sweep is one test function that runs for minutes: Qt Test's
    // five-minute limit per function would cut it short on a slow machine.
    // The conversions have limits of their own.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    TestProfileSweep test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_profile_sweep.moc"
