#pragma once

#include "convert/ChunkPlan.h"
#include "convert/ConversionBatch.h"
#include "convert/ConversionTask.h"
#include "process/EncoderProcess.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class TaskTable;

// korvel-batch's conversion of long files in chunks: which files of the
// list are worth it, their keyframes (the encoder program's listing,
// several files at once), the tasks of this process (whole files and the
// pieces of the chunked ones, spread over the shards as one list), and the
// join of a file's pieces once its last piece is done, by whichever process
// of the run finishes it: a lock file in the pieces' folder makes the join
// happen once.
class ChunkedRun : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString encoderPath;
        int chunkLength = 0;
        QString argumentText;
        QString outputDir; // with its separator
        QString outputExt; // with its dot
        bool overwrite = true;
        int scanJobs = 1;
        // Whether a task, counted from 0 over the whole list with every
        // piece a task of its own, is this process's.
        std::function<bool(int task)> inShard;
    };

    struct Piece
    {
        QString outputPath;
        QStringList arguments;
        // "chunk 2 of 10", "audio".
        QString label;
    };

    struct Tasks
    {
        // By row of the batch's list: the pieces among them.
        QHash<int, Piece> pieces;
        // Pieces already made, by a process of the run or an interrupted
        // one: passed over, as ConversionBatch::Start takes them.
        QHash<QString, QString> made;
    };

    struct JoinEnd
    {
        QString inputFile;
        QString outputPath;
        int chunks = 0;
        bool joined = false;
        // Joined, or being joined, by another process of the run.
        bool byAnother = false;
        QString reason;
        QStringList lines;
    };

    ChunkedRun(Settings settings, QObject *parent = nullptr);
    ~ChunkedRun() override;

    // Lists the keyframes of the list's files long enough to be chunked;
    // scanned follows from the event loop.
    void Scan(const TaskTable &list);
    // Fills tasks (empty) with this process's tasks, in the list's order:
    // each file converted whole as its row is, each chunked one as its
    // pieces. converted: files an interrupted run converted or joined, by
    // input, which are not chunked again.
    Tasks Build(const TaskTable &list, TaskTable &tasks, const QHash<QString, QString> &converted);
    // Makes the folders of the pieces; the error, or empty.
    QString MakeFolders() const;
    // Why the files the run could have chunked are encoded whole.
    const QStringList &Notes() const { return m_notes; }
    // The joins this process may run, as encoder arguments; for the dry run.
    QList<QStringList> JoinArguments() const;

    // A task of the batch ended: a piece's end may complete its file.
    void TaskEnded(const ConversionBatch::TaskEnd &end);
    // An output of this run: a join does not take its name.
    void NoteWritten(const QString &outputPath) { m_written.insert(outputPath); }
    bool IsJoining() const { return !m_joins.empty(); }
    // Stops the joins that run; each tells its end.
    void Stop();

Q_SIGNALS:
    void scanned();
    void joinEnded(const ChunkedRun::JoinEnd &end);
    // Told when the last join that ran has ended.
    void idle();

private:
    struct Source
    {
        int listRow = -1;
        ConversionTask task;
        QString folder; // with its separator
        QList<ChunkPlan::Chunk> chunks;
        QStringList chunkPaths;
        QString audioPath; // empty: no audio
        // This process's pieces of it that have not ended.
        QSet<int> pending;
        bool mine = false;
        bool joinTried = false;
    };
    struct Join;

    void StartScans();
    void ScanEnded(int listRow, const QString &input, const EncoderProcess::ExitStatus &status,
                   const QByteArray &output);
    bool PiecesMade(const Source &source) const;
    void TryJoin(Source &source);
    // Takes the lock of the source's folder; false when another process
    // holds it.
    bool TakeLock(const Source &source) const;
    void JoinFinished(int sourceIndex, const EncoderProcess::ExitStatus &status);
    QString OutputPlan(const Source &source) const;

    Settings m_settings;
    QStringList m_profileWords;
    QString m_muxer;
    QString m_refusal;
    QStringList m_notes;

    // Scans waiting and running.
    std::deque<std::pair<int, QString>> m_scanQueue;
    std::map<int, std::unique_ptr<EncoderProcess>> m_scans;
    // What each scanned file's keyframes give, by list row.
    QHash<int, ChunkPlan::Keyframes> m_keyframes;

    QList<Source> m_sources;
    // Row of the batch's list -> its source.
    QHash<int, int> m_pieceSource;
    std::map<int, std::unique_ptr<Join>> m_joins;
    QSet<QString> m_written;
};

Q_DECLARE_METATYPE(ChunkedRun::JoinEnd)
