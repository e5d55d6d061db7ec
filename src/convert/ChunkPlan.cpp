/*
 * Parses the encoder program's keyframe listing, picks keyframes as chunk boundaries, and builds
 * the argument lists and file names of a chunked conversion. ReadKeyframes feeds Chunks. Its Chunk
 * values feed ChunkArguments, one encode per chunk, and JoinArguments, whose lengths place each
 * chunk. JoinRefusal decides whether a profile's output may be chunked at all. The name functions
 * give the shared folder's layout, and SecondsText formats the times handed to the encoder.
 */
#include "ChunkPlan.h"

#include "EncoderContract.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Where the span [start, end) ends: end -1 stands for the file's end.
double spanEndOf(double end, double fileLength)
{
    // Any negative end, not only -1, means the file's end; an end of 0 is a real end at 0.
    return end >= 0 ? end : fileLength;
}

// Where a chunk's reading starts and ends: a quarter of a frame before its
// keyframe, so the keyframe is the chunk's first frame and the frame before
// it the previous chunk's last, whatever the rounding of the times on the
// way to ffmpeg's own time base. A gap the listing could not tell (the
// first frame) takes a millisecond.
double readingStart(const ChunkPlan::Keyframe &keyframe)
{
    // For example, a keyframe at 10.0 s with a gap of 0.04 is read from 9.99 s; a gap of 0 reads
    // from 9.999 s.
    return keyframe.seconds - (keyframe.gap > 0 ? keyframe.gap / 4 : 0.001);
}

QString withoutDot(const QString &ext)
{
    // ".mp4" becomes "mp4"; "mkv" stays as it is.
    return ext.startsWith(u'.') ? ext.mid(1) : ext;
}

// Filters that change each frame on its own: a chunk's frames come out as
// they would from an encode of the whole file. A filter outside this list
// may count frames or time (fade, fps, setpts, ...).
const QSet<QString> &frameByFrameFilters()
{
    // Built once, on the first call.
    static const QSet<QString> filters{
        QStringLiteral("scale"),  QStringLiteral("crop"),       QStringLiteral("pad"),
        QStringLiteral("setsar"), QStringLiteral("setdar"),     QStringLiteral("format"),
        QStringLiteral("hflip"),  QStringLiteral("vflip"),      QStringLiteral("transpose"),
        QStringLiteral("yadif"),  QStringLiteral("unsharp"),    QStringLiteral("eq"),
        QStringLiteral("hqdn3d"), QStringLiteral("colorspace"), QStringLiteral("null")};
    return filters;
}

// The filter names of a plain chain or graph ("scale=640:-2,setsar=1").
QStringList filterNames(const QString &graph)
{
    QStringList names;
    // Splitting on both separators takes the filters of every chain in a graph. An empty graph
    // yields one empty name, which is not in the list.
    for (QString filter : graph.split(QRegularExpression(QStringLiteral("[,;]")))) {
        filter = filter.trimmed();
        // Labels ("[in]scale=...[out]") go.
        filter.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
        // "scale=640:-2" gives "scale", and "scale@a=640:-2" also gives "scale": options after '='
        // and an instance name after '@' are dropped.
        names << filter.section(u'=', 0, 0).section(u'@', 0, 0).trimmed();
    }
    return names;
}

} // namespace

std::optional<ChunkPlan::Keyframes> ChunkPlan::ReadKeyframes(const QByteArray &encoderOutput)
{
    Keyframes found;
    bool framesSaid = false;
    bool audioSaid = false;
    // Lines with none of the three prefixes are skipped; a repeated frames or audio line
    // overwrites the earlier one.
    for (const QByteArray &line : encoderOutput.split('\n')) {
        if (line.startsWith(EncoderContract::FramesLine)) {
            bool ok = false;
            found.frames =
                line.mid(qsizetype(std::strlen(EncoderContract::FramesLine))).trimmed().toInt(&ok);
            // One unreadable or negative value rejects the whole listing, not just the line.
            if (!ok || found.frames < 0)
                return std::nullopt;
            framesSaid = true;
        } else if (line.startsWith(EncoderContract::AudioLine)) {
            bool ok = false;
            const int streams =
                line.mid(qsizetype(std::strlen(EncoderContract::AudioLine))).trimmed().toInt(&ok);
            if (!ok || streams < 0)
                return std::nullopt;
            // Only whether the count is above zero is kept.
            found.audio = streams > 0;
            audioSaid = true;
        } else if (line.startsWith(EncoderContract::KeyframeLine)) {
            const QList<QByteArray> numbers =
                line.mid(qsizetype(std::strlen(EncoderContract::KeyframeLine)))
                    .simplified()
                    .split(' ');
            bool timeOk = false;
            bool gapOk = false;
            Keyframe keyframe;
            // Anything but exactly two numbers leaves the flags false, so the listing is rejected.
            if (numbers.size() == 2) {
                keyframe.seconds = numbers[0].toDouble(&timeOk);
                keyframe.gap = numbers[1].toDouble(&gapOk);
            }
            if (!timeOk || !gapOk || !std::isfinite(keyframe.seconds) ||
                !std::isfinite(keyframe.gap) || keyframe.gap < 0)
                return std::nullopt;
            // Listed in time order; one out of order would make a chunk of
            // negative length.
            if (!found.keyframes.isEmpty() && keyframe.seconds <= found.keyframes.last().seconds)
                return std::nullopt;
            found.keyframes << keyframe;
        }
    }
    // Without a word on the audio, a file's audio could be left out.
    if (!framesSaid || !audioSaid)
        return std::nullopt;
    return found;
}

bool ChunkPlan::LongEnough(double start, double end, double fileLength, double chunkLength)
{
    // With chunkLength 60, a span of 121 s is long enough but one of exactly 120 s is not. A
    // chunkLength of 0 or less never is.
    return chunkLength > 0 && spanEndOf(end, fileLength) - start > 2 * chunkLength;
}

QList<ChunkPlan::Chunk> ChunkPlan::Chunks(const Keyframes &keyframes, double start, double end,
                                          double fileLength, double chunkLength)
{
    if (!LongEnough(start, end, fileLength, chunkLength))
        return {};
    const double spanEnd = spanEndOf(end, fileLength);
    QList<Keyframe> cuts;
    double last = start;
    for (const Keyframe &keyframe : keyframes.keyframes) {
        // Greedy choice: a keyframe becomes a cut when it lies at least chunkLength after the
        // previous cut (or the start) and at least half of it before the span's end. Keyframes
        // before start or after the end never qualify. For example, with start 0, end 300, length
        // 60 and keyframes at 50, 62, 130, 200 and 280, the cuts are 62, 130 and 200; 280 leaves
        // only 20 s.
        if (keyframe.seconds - last >= chunkLength &&
            spanEnd - keyframe.seconds >= chunkLength / 2) {
            cuts << keyframe;
            last = keyframe.seconds;
        }
    }
    if (cuts.isEmpty())
        return {};

    QList<Chunk> chunks;
    double begins = start;   // where the chunk's frames begin
    double readFrom = start; // where its reading starts
    // One chunk more than there are cuts: the last runs from the final cut to the span's end.
    for (qsizetype i = 0; i <= cuts.size(); ++i) {
        Chunk chunk;
        // Only a first chunk whose span starts at 0 or earlier reads from the file's start without
        // -ss.
        chunk.seek = i == 0 && start <= 0 ? -1 : readFrom;
        if (i < cuts.size()) {
            const double next = readingStart(cuts[i]);
            // The reading runs up to the next chunk's reading start, while the kept length runs
            // keyframe to keyframe. With a cut at 62 s and a gap of 0.04, the first chunk reads
            // 61.99 s and keeps 62 s.
            chunk.readLength = next - readFrom;
            chunk.length = cuts[i].seconds - begins;
            begins = cuts[i].seconds;
            readFrom = next;
        } else if (end >= 0) {
            chunk.readLength = end - readFrom;
        }
        chunks << chunk;
    }
    return chunks;
}

QString ChunkPlan::JoinRefusal(const QStringList &words, const QString &outputExt)
{
    static const QSet<QString> pictures{QStringLiteral("gif"),  QStringLiteral("apng"),
                                        QStringLiteral("png"),  QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("webp"),
                                        QStringLiteral("bmp")};
    // The extension is compared in lower case; the codec value further down is compared exactly as
    // written.
    if (pictures.contains(withoutDot(outputExt).toLower()))
        return QStringLiteral("its output is a picture format, which cannot be joined");
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // Only the part before ':' is compared, so "-r:v" and "-frames:v" match too. The first
        // matching word decides the reason.
        const QString name = word.section(u':', 0, 0);
        // Empty when the word is the last one.
        const QString value = words.value(i + 1);
        if (word == QLatin1String("-vn"))
            return QStringLiteral("it writes no video");
        if (name == QLatin1String("-r") || name == QLatin1String("-fpsmax"))
            return QStringLiteral("it changes the frame rate, which each chunk would do on its "
                                  "own");
        if (name == QLatin1String("-ss") || name == QLatin1String("-t") ||
            name == QLatin1String("-to") || name == QLatin1String("-frames") ||
            name == QLatin1String("-vframes"))
            return QStringLiteral("it cuts the video itself (%1)").arg(word);
        if (name == QLatin1String("-filter_complex") || name == QLatin1String("-lavfi"))
            return QStringLiteral("it has a filter graph (%1)").arg(word);
        // Whole-word comparison: "-c copy" is refused, but "-c:a copy" is not.
        const bool videoCodec = word == QLatin1String("-c:v") || word == QLatin1String("-vcodec") ||
                                word == QLatin1String("-codec:v") || word == QLatin1String("-c") ||
                                word == QLatin1String("-codec");
        if (videoCodec && value == QLatin1String("copy"))
            return QStringLiteral("it copies the video instead of encoding it");
        if (videoCodec && pictures.contains(value))
            return QStringLiteral("its video codec %1 cannot be joined").arg(value);
        // Only these two options are checked here. Every filter in the chain must be on the
        // frame-by-frame list.
        if (word == QLatin1String("-vf") || word == QLatin1String("-filter:v")) {
            for (const QString &filter : filterNames(value)) {
                if (!frameByFrameFilters().contains(filter))
                    return QStringLiteral("its video filter %1 may depend on the frames before a "
                                          "chunk")
                        .arg(filter);
            }
        }
    }
    return {};
}

QString ChunkPlan::FolderName(const QStringList &key)
{
    // Joining with a NUL character keeps ["ab","c"] and ["a","bc"] apart. The name keeps the first
    // 16 hex digits of the SHA-256 digest.
    const QByteArray digest =
        QCryptographicHash::hash(key.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256);
    return QLatin1String(EncoderContract::ChunkFolderPrefix) +
           QString::fromLatin1(digest.toHex().left(16));
}

QString ChunkPlan::ChunkFileName(int index, const QString &outputExt)
{
    // Numbered from 1 and padded to four digits: index 0 with ".mkv" gives "chunk-0001.mkv".
    // Larger numbers are not cut short.
    return QStringLiteral("chunk-%1.%2")
        .arg(index + 1, 4, 10, QChar(u'0'))
        .arg(withoutDot(outputExt));
}

QString ChunkPlan::AudioFileName(const QString &outputExt)
{
    return QStringLiteral("audio.") + withoutDot(outputExt);
}

QString ChunkPlan::LockFileName()
{
    return QStringLiteral("join.lock");
}

QStringList ChunkPlan::ChunkArguments(const QString &inputPath, const Chunk &chunk,
                                      const QStringList &profileWords, const QString &outputPath)
{
    QStringList arguments;
    // -ss and -t come before -i, so they act on the input. A value of -1 leaves each out.
    if (chunk.seek >= 0)
        arguments << QStringLiteral("-ss") << SecondsText(chunk.seek);
    if (chunk.readLength >= 0)
        arguments << QStringLiteral("-t") << SecondsText(chunk.readLength);
    // The chunk is written without audio; the audio is made once, by AudioArguments.
    arguments << QStringLiteral("-i") << inputPath << profileWords << QStringLiteral("-an")
              << outputPath;
    return arguments;
}

QStringList ChunkPlan::AudioArguments(const QString &inputPath, double start, double end,
                                      const QStringList &profileWords, const QString &outputPath)
{
    QStringList arguments;
    // For example, start 10 and end 70 give "-ss 10.000000 -t 60.000000". A negative start is
    // counted from 0.
    if (start > 0)
        arguments << QStringLiteral("-ss") << SecondsText(start);
    if (end >= 0)
        arguments << QStringLiteral("-t") << SecondsText(end - std::max(0.0, start));
    arguments << QStringLiteral("-i") << inputPath << profileWords << QStringLiteral("-vn")
              << outputPath;
    return arguments;
}

QStringList ChunkPlan::JoinArguments(const QString &outputPath, bool replace, const QString &muxer,
                                     const QString &audioPath, const QStringList &chunkPaths,
                                     const QList<Chunk> &chunks)
{
    // "--join" always comes first, and the output path always comes last.
    QStringList arguments{QStringLiteral("--join")};
    if (replace)
        arguments << QStringLiteral("-y");
    if (!muxer.isEmpty())
        arguments << QStringLiteral("-f") << muxer;
    if (!audioPath.isEmpty())
        arguments << QStringLiteral("--audio") << audioPath;
    for (qsizetype i = 0; i < chunkPaths.size(); ++i) {
        // A chunk missing from the list gives the default length of -1, so it is written as "-".
        const double length = chunks.value(i).length;
        // Each chunk adds "--chunk PATH LENGTH". The last one, and any without a positive length,
        // gets "-".
        arguments << QStringLiteral("--chunk") << chunkPaths[i]
                  << (i + 1 < chunkPaths.size() && length > 0 ? SecondsText(length)
                                                              : QStringLiteral("-"));
    }
    arguments << outputPath;
    return arguments;
}

QString ChunkPlan::SecondsText(double seconds)
{
    // Negative times are written as 0; 61.99 becomes "61.990000".
    return QString::number(std::max(0.0, seconds), 'f', 6);
}
