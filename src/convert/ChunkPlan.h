#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How one long file is converted in pieces that several encoders, on one
// machine or on several sharing the output folder, can take at once: the
// video in chunks that each begin at one of the source's keyframes, the
// audio once in one piece, then the pieces joined without re-encoding by
// the encoder program's join. A chunk keeps the source's frames from its
// keyframe up to the next chunk's keyframe, and the join places each chunk
// at its keyframe's time, so the joined video has the frames and the times
// an encode of the whole file has.
class ChunkPlan
{
public:
    struct Keyframe
    {
        // From the start of the file, as the encoder's -ss counts.
        double seconds = 0;
        // To the frame shown before it; 0 for the first frame.
        double gap = 0;
    };
    struct Keyframes
    {
        int frames = 0;
        bool audio = false;
        QList<Keyframe> keyframes;
    };
    // The encoder program's keyframe listing (--keyframes); nothing when the
    // output is not a whole one.
    static std::optional<Keyframes> ReadKeyframes(const QByteArray &encoderOutput);

    struct Chunk
    {
        // The input options of its encode: where reading starts and for how
        // long, in seconds; -1 for none (from the file's start, to its end).
        double seek = -1;
        double readLength = -1;
        // Its length in the joined video; -1 for the last chunk.
        double length = -1;
    };
    // Whether the span [start, end) of a file fileLength seconds long (end
    // -1: to the file's end) is long enough to be cut: longer than twice
    // chunkLength.
    static bool LongEnough(double start, double end, double fileLength, double chunkLength);
    // The chunks of the span [start, end) of a file fileLength seconds long
    // (end -1: to the file's end): each at least chunkLength long but the
    // last, which is at least half of it. Empty when the span is not longer
    // than twice chunkLength or no keyframe falls where a chunk could begin:
    // the file is then encoded whole.
    static QList<Chunk> Chunks(const Keyframes &keyframes, double start, double end,
                               double fileLength, double chunkLength);

    // Why the output of a profile with these encoder arguments (split into
    // words) and output extension cannot be made of chunks joined without
    // re-encoding; empty when it can.
    static QString JoinRefusal(const QStringList &argumentWords, const QString &outputExt);

    // The folder beside the outputs that holds one file's pieces while they
    // are made: named for what decides them, so every process of a run (on
    // any machine) and a resumed run find the same folder, and another
    // profile or chunk length another one.
    static QString FolderName(const QStringList &key);
    // Its pieces, with the output's extension (dot included).
    static QString ChunkFileName(int index, const QString &outputExt);
    static QString AudioFileName(const QString &outputExt);
    // Whoever creates this file in the folder joins the pieces.
    static QString LockFileName();

    // The encoder program's arguments for one piece. profileWords: the
    // profile's arguments split into words.
    static QStringList ChunkArguments(const QString &inputPath, const Chunk &chunk,
                                      const QStringList &profileWords, const QString &outputPath);
    // The audio of [start, end) (end -1: to the file's end).
    static QStringList AudioArguments(const QString &inputPath, double start, double end,
                                      const QStringList &profileWords, const QString &outputPath);
    // The join of the pieces into outputPath; audioPath empty when there is
    // no audio. muxer: the profile's -f value, if any.
    static QStringList JoinArguments(const QString &outputPath, bool replace, const QString &muxer,
                                     const QString &audioPath, const QStringList &chunkPaths,
                                     const QList<Chunk> &chunks);

    // Seconds as the encoder program reads them: plain decimals, six places.
    static QString SecondsText(double seconds);
};
