/*
 * Converts long list files in pieces and joins each file's pieces back into one output. Scan
 * queues the files long enough to chunk and lists their keyframes with the encoder program, a few
 * at a time, then emits scanned. Build turns the list into this process's tasks, whole rows or
 * audio and chunk pieces, numbered over the whole list so every shard counts alike. TaskEnded
 * follows the batch; once every piece file of a source exists on disk, TryJoin takes the folder's
 * lock file and runs the join. JoinFinished removes the folder on success and keeps the pieces
 * otherwise, and Stop terminates the scans and joins still running.
 */
#include "ChunkedRun.h"

#include "app/NameBytes.h"
#include "convert/ConversionRules.h"
#include "process/EncoderCommand.h"
#include "process/EncoderOutputTail.h"
#include "process/WindowsCommandLine.h"
#include "tasks/TaskRecord.h"
#include "tasks/TaskTable.h"
#include "tasks/TimeText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace {

// How many of the join's last output lines a failed JoinEnd carries.
constexpr int DetailLines = 10;

// Where a task of the list ends when it is trimmed; -1 when it runs to its
// file's end. Row times are kept to the tenth.
double trimmedEnd(const ConversionTask &task)
{
    // For example, start 10, clip 80 and length 100 give 90, which is returned; start 0, clip
    // 99.97 and length 100 come within the 0.05 margin, so -1 is returned.
    const double end = task.startSec + task.clipLengthSec;
    return end < task.lengthSec - 0.05 ? end : -1;
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

struct ChunkedRun::Join
{
    std::unique_ptr<EncoderProcess> process;
    EncoderOutputTail tail;
    QString plannedPath;
};

// The metatype registration lets JoinEnd travel through queued connections.
ChunkedRun::ChunkedRun(Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    qRegisterMetaType<ChunkedRun::JoinEnd>();
    m_profileWords = SplitWindowsArguments(m_settings.argumentText);
    // The last "-f" of the profile names the muxer the join uses; value() gives an empty string
    // when "-f" is the profile's last word.
    if (const qsizetype format = m_profileWords.lastIndexOf(QStringLiteral("-f")); format >= 0)
        m_muxer = m_profileWords.value(format + 1);
    // A non-empty refusal turns chunking off for the whole run (see Scan).
    m_refusal = ChunkPlan::JoinRefusal(m_profileWords, m_settings.outputExt);
}

ChunkedRun::~ChunkedRun()
{
    // Blocked first so that the processes destroyed by the clears below emit nothing to this
    // object's listeners.
    blockSignals(true);
    m_scans.clear();
    m_joins.clear();
}

void ChunkedRun::Scan(const TaskTable &list)
{
    // With a refusal nothing is queued, so StartScans only emits scanned.
    if (!m_refusal.isEmpty()) {
        m_notes << QStringLiteral("every file is converted whole: the profile's output cannot be "
                                  "joined from chunks, as %1")
                       .arg(m_refusal);
    } else {
        for (int row = 0; row < list.Count(); ++row) {
            const ConversionTask task = list.ConversionTaskAt(row);
            // Files of unknown length (0 or less) are never scanned.
            if (task.lengthSec > 0 && ChunkPlan::LongEnough(task.startSec, trimmedEnd(task),
                                                            task.lengthSec, m_settings.chunkLength))
                m_scanQueue.emplace_back(row, task.inputFile);
        }
    }
    StartScans();
}

void ChunkedRun::StartScans()
{
    // At least one scan runs even when scanJobs is 0 or negative; the loop refills up to the limit
    // each time a scan ends.
    while (!m_scanQueue.empty() && int(m_scans.size()) < std::max(1, m_settings.scanJobs)) {
        const auto [row, input] = m_scanQueue.front();
        m_scanQueue.pop_front();
        std::unique_ptr<EncoderProcess> process = EncoderProcess::Create();
        // Shared so the output outlives the loop iteration and reaches ScanEnded through the
        // finished lambda.
        auto output = std::make_shared<QByteArray>();
        connect(process.get(), &EncoderProcess::outputRead, this,
                [output](const QByteArray &chunk) { output->append(chunk); });
        connect(process.get(), &EncoderProcess::finished, this,
                [this, row = row, input = input, output](const EncoderProcess::ExitStatus &status) {
                    ScanEnded(row, input, status, *output);
                });
        const EncoderProcess::StartResult started =
            process->Start(m_settings.encoderPath,
                           EncoderCommand::Arguments({QStringLiteral("--keyframes"), input}));
        // A scan that cannot start is not kept in m_scans; its file is noted and later converted
        // whole, and the loop moves on to the next queued file.
        if (started != EncoderProcess::StartResult::Started) {
            m_notes << QStringLiteral("%1 is converted whole: its keyframes could not be listed "
                                      "(%2)")
                           .arg(NameBytes::Quoted(input), process->ErrorString());
            continue;
        }
        m_scans.emplace(row, std::move(process));
    }
    // Queued, so scanned reaches its listeners from the event loop even when Scan itself found
    // nothing to scan.
    if (m_scans.empty() && m_scanQueue.empty())
        QMetaObject::invokeMethod(this, &ChunkedRun::scanned, Qt::QueuedConnection);
}

void ChunkedRun::ScanEnded(int listRow, const QString &input,
                           const EncoderProcess::ExitStatus &status, const QByteArray &output)
{
    const auto found = m_scans.find(listRow);
    // Ignores a finish for a row no longer held, as after the destructor's clear.
    if (found == m_scans.end())
        return;
    found->second->disconnect(this);
    // This runs inside the process's own finished signal, so deletion is left to the event loop.
    found->second.release()->deleteLater();
    m_scans.erase(found);
    const std::optional<ChunkPlan::Keyframes> keyframes =
        status.crashed || status.exitCode != 0 ? std::nullopt : ChunkPlan::ReadKeyframes(output);
    if (keyframes) {
        m_keyframes.insert(listRow, *keyframes);
    } else {
        // The last non-empty line of the encoder's output, if there is one, goes into the note in
        // parentheses.
        const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
        m_notes << QStringLiteral("%1 is converted whole: its keyframes could not be listed%2")
                       .arg(NameBytes::Quoted(input))
                       .arg(lines.isEmpty() ? QString()
                                            : QStringLiteral(" (%1)").arg(lines.last()));
    }
    // Each ended scan frees a slot; once the queue and m_scans are both empty, StartScans emits
    // scanned.
    StartScans();
}

ChunkedRun::Tasks ChunkedRun::Build(const TaskTable &list, TaskTable &tasks,
                                    const QHash<QString, QString> &converted)
{
    Tasks built;
    int counted = 0;
    const auto take = [&](ltvItemData data, const Piece *piece) {
        // counted grows for every task of the list, this shard's or not, so that each process
        // gives the same task the same number.
        const bool mine = m_settings.inShard(counted++);
        if (!mine)
            return -1;
        const int row = tasks.Append(data.InputFile);
        tasks.SetItemData(row, TaskRecord::WholeRow, data);
        if (piece) {
            built.pieces.insert(row, *piece);
            // A piece file already on disk is recorded as made under its own path, as both key and
            // value.
            if (QFileInfo(piece->outputPath).isFile())
                built.made.insert(piece->outputPath, piece->outputPath);
        }
        return row;
    };

    for (int listRow = 0; listRow < list.Count(); ++listRow) {
        ltvItemData data;
        list.GetItemData(listRow, TaskRecord::WholeRow, data);
        const ConversionTask task = list.ConversionTaskAt(listRow);
        const auto keyframes = m_keyframes.constFind(listRow);
        QList<ChunkPlan::Chunk> chunks;
        const double end = trimmedEnd(task);
        // Only scanned files, and not files an interrupted run already converted or joined, are
        // split.
        if (keyframes != m_keyframes.cend() && !converted.contains(task.inputFile)) {
            chunks = ChunkPlan::Chunks(*keyframes, task.startSec, end, task.lengthSec,
                                       m_settings.chunkLength);
            if (chunks.isEmpty())
                m_notes << QStringLiteral("%1 is converted whole: no keyframe falls where a chunk "
                                          "could begin")
                               .arg(NameBytes::Quoted(task.inputFile));
        }
        if (chunks.isEmpty()) {
            take(data, nullptr);
            continue;
        }

        // source is filled here and appended to m_sources only after its piece rows are taken, so
        // sourceIndex, the list's size now, is the index it will have.
        Source source;
        source.listRow = listRow;
        source.task = task;
        const QFileInfo input(task.inputFile);
        // What decides the pieces, and nothing that differs between the
        // machines of a run (where the input is mounted, say).
        const QStringList key{input.fileName(),
                              QString::number(input.size()),
                              QString::number(input.lastModified().toMSecsSinceEpoch()),
                              m_settings.argumentText,
                              m_settings.outputExt,
                              QString::number(m_settings.chunkLength),
                              ChunkPlan::SecondsText(task.startSec),
                              ChunkPlan::SecondsText(end)};
        // FolderName is given only the file name, size, modification time, profile, extension,
        // chunk length and span, so every process of the run reaches the same folder.
        source.folder = m_settings.outputDir + ChunkPlan::FolderName(key) + u'/';
        source.chunks = chunks;
        // The audio goes into a piece of its own only when the scan found audio and the profile
        // does not drop it with -an.
        const bool audio = keyframes->audio && !m_profileWords.contains(QStringLiteral("-an"));
        if (audio)
            source.audioPath = source.folder + ChunkPlan::AudioFileName(m_settings.outputExt);
        const int sourceIndex = int(m_sources.size());
        const auto pieceRow = [&](ltvItemData pieceData, const Piece &piece) {
            const int row = take(std::move(pieceData), &piece);
            if (row >= 0) {
                // pending and mine are set on the local source through the lambda's reference,
                // before it is copied into m_sources.
                source.pending.insert(row);
                source.mine = true;
                m_pieceSource.insert(row, sourceIndex);
            }
        };
        // The audio piece, when there is one, comes before the chunks in the task order.
        if (audio) {
            pieceRow(data, {source.audioPath,
                            ChunkPlan::AudioArguments(task.inputFile, task.startSec, end,
                                                      m_profileWords, source.audioPath),
                            QStringLiteral("audio")});
        }
        double begins = task.startSec;
        // With no trim end the span runs to the file's length.
        const double spanEnd = end >= 0 ? end : task.lengthSec;
        for (int i = 0; i < chunks.size(); ++i) {
            const QString path = source.folder + ChunkPlan::ChunkFileName(i, m_settings.outputExt);
            source.chunkPaths << path;
            // A chunk length below 0 runs to the span's end. For example, start 10, file length
            // 100, no trim end and chunks of 30, 30 and -1: the pieces are 10–40, 40–70 and
            // 70–100, the last of length 100 − 70 = 30.
            const double length = chunks[i].length >= 0 ? chunks[i].length : spanEnd - begins;
            ltvItemData piece = data;
            piece.StartTime = SecondsToTimeText(begins);
            piece.EndTime = SecondsToTimeText(begins + length);
            piece.ClipLength = SecondsToTimeText(length);
            begins += length;
            pieceRow(piece,
                     {path,
                      ChunkPlan::ChunkArguments(task.inputFile, chunks[i], m_profileWords, path),
                      QStringLiteral("chunk %1 of %2").arg(i + 1).arg(chunks.size())});
        }
        m_sources << source;
    }
    return built;
}

QString ChunkedRun::MakeFolders() const
{
    // The pieces are joined into the user's output: a folder another user
    // made, or one others may write in, could hold pieces planted there.
    // Made for the user alone.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Only folders of sources with a piece in this shard are made and checked; the first problem
    // found is returned.
    for (const Source &source : m_sources) {
        if (!source.mine)
            continue;
        if (!QFileInfo::exists(source.folder) && !QDir().mkdir(source.folder, ownerOnly))
            return QStringLiteral("cannot make the folder of the chunks %1")
                .arg(NameBytes::Quoted(source.folder));
        const QFileInfo folder(source.folder);
        // Checked after mkdir as well, since the folder may have existed already.
        if (!folder.isDir() || folder.isSymLink())
            return QStringLiteral("the folder of the chunks %1 is not a folder")
                .arg(NameBytes::Quoted(source.folder));
        if (folder.ownerId() != ::geteuid())
            return QStringLiteral("the folder of the chunks %1 belongs to another user")
                .arg(NameBytes::Quoted(source.folder));
        if (folder.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            return QStringLiteral("the folder of the chunks %1 may be written by other users")
                .arg(NameBytes::Quoted(source.folder));
    }
    return {};
}

QList<QStringList> ChunkedRun::JoinArguments() const
{
    QList<QStringList> joins;
    for (const Source &source : m_sources) {
        // OutputPlan is asked for each source against m_written as it stands now; joins that
        // really run reserve their names in TryJoin.
        if (source.mine)
            joins << ChunkPlan::JoinArguments(OutputPlan(source), m_settings.overwrite, m_muxer,
                                              source.audioPath, source.chunkPaths, source.chunks);
    }
    return joins;
}

QString ChunkedRun::OutputPlan(const Source &source) const
{
    // m_written holds the outputs already reserved, so a planned path does not take their names.
    return ConversionRules::OutputPath(source.task, source.listRow, m_settings.outputDir,
                                       m_settings.outputExt, m_settings.overwrite, m_written);
}

void ChunkedRun::TaskEnded(const ConversionBatch::TaskEnd &end)
{
    const auto found = m_pieceSource.constFind(end.row);
    if (found == m_pieceSource.cend())
        return;
    Source &source = m_sources[*found];
    source.pending.remove(end.row);
    // A piece that failed, or a source whose join was already tried, starts no join.
    if (end.status != TaskStatus::Complete || source.joinTried)
        return;
    // The files are checked on disk rather than through pending, since pieces in other shards are
    // made by other processes.
    if (PiecesMade(source))
        TryJoin(source);
}

bool ChunkedRun::PiecesMade(const Source &source) const
{
    // An empty audioPath means there is no audio piece to wait for.
    if (!source.audioPath.isEmpty() && !QFileInfo(source.audioPath).isFile())
        return false;
    return std::all_of(source.chunkPaths.cbegin(), source.chunkPaths.cend(),
                       [](const QString &path) { return QFileInfo(path).isFile(); });
}

bool ChunkedRun::TakeLock(const Source &source) const
{
    const QString path = source.folder + ChunkPlan::LockFileName();
    const QByteArray holder =
        QSysInfo::machineHostName().toUtf8() + ' ' + QByteArray::number(qint64(::getpid()));
    // Two attempts: the second follows only after a stale lock was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile lock(path);
        // NewOnly makes the open fail when the file exists, so only one process creates the lock;
        // its content is "host pid".
        if (lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            lock.write(holder + '\n');
            return true;
        }
        // A lock left by a process of this machine that is gone (killed
        // while it joined) is no one's: the join is done again.
        QFile held(path);
        if (!held.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> words = held.readAll().trimmed().split(' ');
        held.close();
        bool numbered = false;
        const qint64 pid = words.value(1).toLongLong(&numbered);
        const bool here = words.value(0) == QSysInfo::machineHostName().toUtf8();
        // The lock is left alone when it belongs to another host, holds no usable pid, or
        // kill(pid, 0) shows the process alive or gives any error other than ESRCH.
        if (!here || !numbered || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            return false;
        QFile::remove(path);
    }
    return false;
}

void ChunkedRun::TryJoin(Source &source)
{
    // Set before the lock is tried, so this process tries the join of a source only once, whatever
    // happens next.
    source.joinTried = true;
    // The index is taken from the element's place in m_sources; JoinFinished uses it to find the
    // source again.
    const int sourceIndex = int(&source - m_sources.data());
    JoinEnd ended;
    ended.inputFile = source.task.inputFile;
    ended.chunks = int(source.chunkPaths.size());
    // Another process of the run holds the lock: it joins the file, and this process only reports
    // that.
    if (!TakeLock(source)) {
        ended.byAnother = true;
        Q_EMIT joinEnded(ended);
        return;
    }
    auto join = std::make_unique<Join>();
    join->plannedPath = OutputPlan(source);
    // Reserved from now on, as a running task's output is.
    m_written.insert(join->plannedPath);
    join->process = EncoderProcess::Create();
    EncoderProcess *process = join->process.get();
    // The tail lambda keeps a raw pointer to the Join; it stays valid while the Join is held in
    // m_joins.
    Join *running = join.get();
    connect(process, &EncoderProcess::outputRead, this,
            [running](const QByteArray &chunk) { running->tail.Append(chunk); });
    connect(process, &EncoderProcess::finished, this,
            [this, sourceIndex](const EncoderProcess::ExitStatus &status) {
                JoinFinished(sourceIndex, status);
            });
    const QStringList arguments =
        ChunkPlan::JoinArguments(join->plannedPath, m_settings.overwrite, m_muxer, source.audioPath,
                                 source.chunkPaths, source.chunks);
    if (process->Start(m_settings.encoderPath, EncoderCommand::Arguments(arguments)) !=
        EncoderProcess::StartResult::Started) {
        QFile::remove(source.folder + ChunkPlan::LockFileName());
        m_written.remove(join->plannedPath);
        ended.reason = process->ErrorString();
        Q_EMIT joinEnded(ended);
        return;
    }
    m_joins.emplace(sourceIndex, std::move(join));
}

void ChunkedRun::JoinFinished(int sourceIndex, const EncoderProcess::ExitStatus &status)
{
    const auto found = m_joins.find(sourceIndex);
    if (found == m_joins.end())
        return;
    // The Join is moved out before it is erased, so its tail and planned path stay usable below.
    std::unique_ptr<Join> join = std::move(found->second);
    m_joins.erase(found);
    join->process->disconnect(this);
    // As in ScanEnded, the process is inside its own finished signal, so it is deleted from the
    // event loop.
    join->process.release()->deleteLater();

    const Source &source = m_sources[sourceIndex];
    JoinEnd ended;
    ended.inputFile = source.task.inputFile;
    ended.chunks = int(source.chunkPaths.size());
    // The encoder may save under another name than the one planned; SavedOutputPath reads the name
    // used from the output's tail.
    ended.outputPath = ConversionRules::SavedOutputPath(join->tail.Bytes(), join->plannedPath);
    const QFileInfo output(ended.outputPath);
    // A join counts only with a clean exit 0 and a non-empty output file.
    if (!status.crashed && status.exitCode == 0 && output.isFile() && output.size() > 0) {
        ended.joined = true;
        // The name actually written is reserved as well, so later joins and tasks do not take it.
        m_written.insert(ended.outputPath);
        if (ended.outputPath != join->plannedPath)
            ended.reason = QStringLiteral("\"%1\" was taken while the chunks were joined; the "
                                          "output was saved as \"%2\".")
                               .arg(fileNameOf(join->plannedPath), fileNameOf(ended.outputPath));
        // The pieces have served; the folder is the run's own.
        QDir(source.folder).removeRecursively();
    } else {
        m_written.remove(join->plannedPath);
        // The pieces stay for a resumed run, which joins them again.
        QFile::remove(source.folder + ChunkPlan::LockFileName());
        ended.reason =
            status.crashed
                ? QStringLiteral("The join was stopped or ended abnormally.")
                : QStringLiteral("The join ended with exit code %1.").arg(status.exitCode);
        const QString lines = join->tail.LastLines(DetailLines);
        if (!lines.isEmpty())
            ended.lines = lines.split(u'\n');
    }
    Q_EMIT joinEnded(ended);
    // idle is emitted from here only, after a join that started has ended and none is left
    // running.
    if (m_joins.empty())
        Q_EMIT idle();
}

void ChunkedRun::Stop()
{
    // Emptying the queue first means that scans ending now start no new ones in StartScans.
    m_scanQueue.clear();
    for (auto &[row, scan] : m_scans)
        scan->Terminate();
    // JoinFinished erases from m_joins, so the processes are collected first and no map iterator
    // is held while they are terminated.
    std::vector<EncoderProcess *> joins;
    for (auto &[index, join] : m_joins)
        joins.push_back(join->process.get());
    for (EncoderProcess *process : joins)
        process->Terminate();
}
