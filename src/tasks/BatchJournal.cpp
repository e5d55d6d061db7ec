/*
 * Writes, reads and checks the JSON-lines journal of a conversion batch. Begin writes the head
 * line in one atomic replace. RecordConverted, fed by TaskEnded, appends one synced line per
 * converted task, and BatchEnded removes the file when EndsJournal says the batch is over. Read
 * parses the head and the whole lines after it, refusing a file owned by another user or writable
 * by group or others. StillConverted then keeps only the records whose inputs and outputs still
 * match their recorded sizes and times. RunFileName and HoldRun give a run its journal name and a
 * lock beside it, so runs with the same key share one journal and exclude each other.
 */
#include "BatchJournal.h"

#include "app/NameBytes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

namespace {

// Read refuses any head line whose journal and version fields differ from these.
const QString Kind = QStringLiteral("korvel batch journal");
constexpr int Version = 1;

QJsonArray stringArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

QStringList stringList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &text : value.toArray())
        texts << text.toString();
    return texts;
}

QJsonObject convertedObject(const BatchJournal::Converted &converted)
{
    // Sizes and times are stored as JSON doubles, exact for whole numbers up to 2^53.
    return {{"input", converted.inputFile},
            {"output", converted.outputPath},
            {"size", double(converted.outputSize)},
            {"inputSize", double(converted.inputSize)},
            {"inputModified", double(converted.inputModified)},
            {"outputModified", double(converted.outputModified)}};
}

qint64 numberOf(const QJsonObject &object, const char *key)
{
    // A missing or non-numeric field reads as -1, the "not known" value, which unchanged() never
    // accepts.
    return qint64(object.value(QLatin1String(key)).toDouble(-1));
}

BatchJournal::Converted convertedOf(const QJsonObject &object)
{
    return {object.value(QLatin1String("input")).toString(),
            object.value(QLatin1String("output")).toString(),
            numberOf(object, "size"),
            numberOf(object, "inputSize"),
            numberOf(object, "inputModified"),
            numberOf(object, "outputModified")};
}

qint64 modifiedOf(const QFileInfo &file)
{
    // A missing file gives -1, so no later check can match its recorded time.
    return file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
}

// The file as it is now: the same size and time as recorded.
bool unchanged(const QString &path, qint64 size, qint64 modified)
{
    const QFileInfo file(path);
    // Any -1 in the record fails, and so does a path that is a directory or missing. Times are
    // compared to the millisecond.
    return size >= 0 && modified >= 0 && file.isFile() && file.size() == size &&
           modifiedOf(file) == modified;
}

} // namespace

BatchJournal::Contents BatchJournal::Describe(BatchTasks &tasks, const QString &argumentText,
                                              const QString &profile)
{
    // Fills only the settings; rows, commandLine, workingDir and converted are left empty for the
    // caller.
    Contents contents;
    contents.outputDir = tasks.OutputDirectory();
    contents.outputExt = tasks.OutputExt();
    contents.overwrite = tasks.Overwrite();
    contents.argumentText = argumentText;
    contents.profile = profile;
    return contents;
}

bool BatchJournal::ConvertsAlike(const Contents &one, const Contents &other)
{
    // The profile is not compared: the same argument text converts alike whichever profile it came
    // from.
    return one.outputDir == other.outputDir && one.outputExt == other.outputExt &&
           one.argumentText == other.argumentText && one.overwrite == other.overwrite;
}

Result<void> BatchJournal::Begin(const Contents &contents) const
{
    QJsonArray rows;
    // Each row's fixed array becomes a JSON string array; Read pads or cuts it back to
    // TaskRecord::TextCount.
    for (const TaskRecord::RowTexts &row : contents.rows)
        rows.append(stringArray(QStringList(row.begin(), row.end())));
    QJsonArray converted;
    for (const Converted &task : contents.converted)
        converted.append(convertedObject(task));
    // Records carried over from an earlier run go into this one head line, so Read sees them
    // before any appended line.
    const QJsonObject head{{"journal", Kind},
                           {"version", Version},
                           {"outputDir", contents.outputDir},
                           {"outputExt", contents.outputExt},
                           {"overwrite", contents.overwrite},
                           {"arguments", contents.argumentText},
                           {"profile", contents.profile},
                           {"rows", rows},
                           {"commandLine", stringArray(contents.commandLine)},
                           {"workingDir", contents.workingDir},
                           {"converted", converted}};
    // A link at the journal's name (in a shared output folder, say) would
    // have the journal written over the file it points to.
    if (QFileInfo(m_path).isSymLink())
        return Result<void>::Failure(
            QStringLiteral("the batch journal %1 is a link; no journal is written through it")
                .arg(NameBytes::Quoted(m_path)));
    // Written beside and renamed over the old journal: a crash leaves one
    // or the other, whole. The user's alone: it names their files.
    QSaveFile file(m_path);
    // Permissions are set on the temporary file before any content is written. commit renames it
    // over m_path, and on any failed step QSaveFile discards the temporary file and leaves the old
    // journal as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n') < 0 || !file.commit())
        return Result<void>::Failure(QStringLiteral("cannot write the batch journal %1: %2")
                                         .arg(NameBytes::Quoted(m_path), file.errorString()));
    return {};
}

Result<void> BatchJournal::RecordConverted(const QString &inputFile,
                                           const QString &outputPath) const
{
    // Read after the output is written, so the values describe the files as the task left them. A
    // missing output has size 0, which StillConverted never keeps.
    const QFileInfo input(inputFile);
    const QFileInfo output(outputPath);
    const QJsonObject line{
        {"converted", convertedObject({inputFile, outputPath, output.size(), input.size(),
                                       modifiedOf(input), modifiedOf(output)})}};
    // Compact JSON holds no newline, so each record is exactly one of the lines Read splits on.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write, then synced: the line is there whole, or cut short and
    // left out when read.
    QFile file(m_path);
    // Unbuffered, so the line goes out in one write; fdatasync puts it on disk before success is
    // reported. As in Begin, a link at the path is refused.
    if (QFileInfo(m_path).isSymLink() ||
        !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || ::fdatasync(file.handle()) != 0)
        return Result<void>::Failure(QStringLiteral("cannot write the batch journal %1: %2")
                                         .arg(NameBytes::Quoted(m_path), file.errorString()));
    return {};
}

Result<void> BatchJournal::Remove() const
{
    QFile file(m_path);
    // A journal that is already gone counts as removed.
    if (file.exists() && !file.remove())
        return Result<void>::Failure(QStringLiteral("cannot remove the batch journal %1: %2")
                                         .arg(NameBytes::Quoted(m_path), file.errorString()));
    return {};
}

Result<void> BatchJournal::TaskEnded(const ConversionBatch::TaskEnd &end) const
{
    // A task that did not complete leaves no record, so a resumed batch runs it again.
    if (end.status != TaskStatus::Complete || end.earlier)
        return {};
    return RecordConverted(end.inputFile, end.outputPath);
}

bool BatchJournal::EndsJournal(const ConversionBatch::BatchEnd &end)
{
    // Completed, or cancelled without quiet, removes the journal; a quiet cancel or any other
    // outcome keeps it.
    return end.outcome == ConversionBatch::Outcome::Completed ||
           (end.outcome == ConversionBatch::Outcome::Cancelled && !end.quiet);
}

bool BatchJournal::EndsWindowJournal(const ConversionBatch::BatchEnd &end)
{
    // Every end that is not quiet removes the window's journal, whatever its outcome.
    return !end.quiet;
}

Result<void> BatchJournal::BatchEnded(const ConversionBatch::BatchEnd &end) const
{
    // A kept journal gives an empty, successful result.
    return EndsJournal(end) ? Remove() : Result<void>();
}

Result<BatchJournal::Contents> BatchJournal::Read(const QString &path)
{
    const QFileInfo info(path);
    // Ownership and write bits are checked before the file is opened; a missing file skips both
    // checks and fails at open.
    if (info.exists() && info.ownerId() != ::geteuid())
        return Result<Contents>::Failure(
            QStringLiteral("the batch journal %1 belongs to another user; it is not read")
                .arg(NameBytes::Quoted(path)));
    if (info.exists() &&
        (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0)
        return Result<Contents>::Failure(
            QStringLiteral("the batch journal %1 may be written by other users; it is not read")
                .arg(NameBytes::Quoted(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Contents>::Failure(QStringLiteral("cannot read the batch journal %1: %2")
                                             .arg(NameBytes::Quoted(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Only whole lines count: the last one may have been cut short.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    // An empty file or an unparsable first line gives an empty object, which fails the kind check.
    const QJsonObject head =
        lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.first()).object();
    if (head.value(QLatin1String("journal")).toString() != Kind ||
        head.value(QLatin1String("version")).toInt() != Version)
        return Result<Contents>::Failure(
            QStringLiteral("%1 is not a batch journal this program wrote")
                .arg(NameBytes::Quoted(path)));

    Contents contents;
    contents.outputDir = head.value(QLatin1String("outputDir")).toString();
    contents.outputExt = head.value(QLatin1String("outputExt")).toString();
    contents.overwrite = head.value(QLatin1String("overwrite")).toBool();
    contents.argumentText = head.value(QLatin1String("arguments")).toString();
    contents.profile = head.value(QLatin1String("profile")).toString();
    for (const QJsonValue &row : head.value(QLatin1String("rows")).toArray()) {
        const QStringList texts = stringList(row);
        TaskRecord::RowTexts rowTexts;
        // Every row ends up with exactly TaskRecord::TextCount texts, padded with empty strings or
        // cut, whatever the file holds.
        for (int i = 0; i < TaskRecord::TextCount; ++i)
            rowTexts[i] = texts.value(i);
        contents.rows << rowTexts;
    }
    contents.commandLine = stringList(head.value(QLatin1String("commandLine")));
    contents.workingDir = head.value(QLatin1String("workingDir")).toString();
    // Head records come first and appended ones after, keeping the order tasks ended, so the last
    // record for an input comes last.
    for (const QJsonValue &task : head.value(QLatin1String("converted")).toArray())
        contents.converted << convertedOf(task.toObject());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        // Reading stops at the first line that is not a converted record, including a damaged one
        // that parses to an empty object; any lines after it are ignored.
        if (!line.contains(QLatin1String("converted")))
            break;
        contents.converted << convertedOf(line.value(QLatin1String("converted")).toObject());
    }
    return contents;
}

QList<BatchJournal::Converted> BatchJournal::StillConverted(const Contents &contents)
{
    QHash<QString, qsizetype> last;
    // Maps each input to the index of its last record, so only that record can be kept. Example:
    // records for one input at 0 and 3 leave only index 3 eligible.
    for (qsizetype i = 0; i < contents.converted.size(); ++i)
        last.insert(contents.converted[i].inputFile, i);
    // A record may only ever name an output the batch could have written:
    // one in its folder, with its extension.
    const QString folder = QDir::cleanPath(contents.outputDir);
    const auto inFolder = [&](const QString &output) {
        const QFileInfo file(output);
        // An empty output folder accepts nothing. The name must end in the extension, compared
        // case-sensitively, with more before it, so a file named only the extension fails.
        return !folder.isEmpty() && QDir::cleanPath(file.absolutePath()) == folder &&
               file.fileName().endsWith(contents.outputExt) &&
               file.fileName().size() > contents.outputExt.size();
    };
    QList<Converted> kept;
    for (qsizetype i = 0; i < contents.converted.size(); ++i) {
        const Converted &task = contents.converted[i];
        // outputSize > 0 also rejects an empty output and an unknown size.
        if (last.value(task.inputFile) == i && task.outputSize > 0 && inFolder(task.outputPath) &&
            unchanged(task.outputPath, task.outputSize, task.outputModified) &&
            unchanged(task.inputFile, task.inputSize, task.inputModified))
            kept << task;
    }
    return kept;
}

QHash<QString, QString> BatchJournal::OutputsByInput(const QList<Converted> &converted)
{
    QHash<QString, QString> outputs;
    for (const Converted &task : converted)
        outputs.insert(task.inputFile, task.outputPath);
    return outputs;
}

Result<std::unique_ptr<QLockFile>> BatchJournal::HoldRun(const QString &journalPath)
{
    // Beside the journal under a name no longer than its own: where the
    // journal's path just fits the system's limit, so does the lock's.
    const QString suffix = QStringLiteral(".journal");
    // Example: "/out/run.journal" gives "/out/run.lock".
    const QString lockPath =
        (journalPath.endsWith(suffix) ? journalPath.chopped(suffix.size()) : journalPath) +
        QStringLiteral(".lock");
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A run holds it for as long as it takes: only a dead holder makes it
    // stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host;
    QString program;
    // When the lock is held and its holder can be read, the failure names the holder's process and
    // host; any other failure, such as a lock that cannot be made, gets the plain message.
    if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &program))
        return Result<std::unique_ptr<QLockFile>>::Failure(
            QStringLiteral("another run of this batch is going on (process %1 on %2): it holds "
                           "%3; wait for it to end")
                .arg(pid)
                .arg(host, NameBytes::Quoted(lockPath)));
    return Result<std::unique_ptr<QLockFile>>::Failure(
        QStringLiteral("cannot make the lock %1 of the batch journal")
            .arg(NameBytes::Quoted(lockPath)));
}

QString BatchJournal::RunFileName(const QStringList &runKey)
{
    // Joining on NUL keeps ["ab", "c"] and ["a", "bc"] apart as long as no element holds NUL. The
    // first 16 hex digits (64 bits) of the SHA-256 digest name the file, which starts with a dot
    // so it is hidden.
    const QByteArray digest =
        QCryptographicHash::hash(runKey.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral(".korvel-batch-%1.journal")
        .arg(QString::fromLatin1(digest.toHex().left(16)));
}
