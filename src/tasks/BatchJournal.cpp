#include "BatchJournal.h"

#include "app/NameBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

namespace {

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
    return {{"input", converted.inputFile},
            {"output", converted.outputPath},
            {"size", double(converted.outputSize)}};
}

BatchJournal::Converted convertedOf(const QJsonObject &object)
{
    return {object.value(QLatin1String("input")).toString(),
            object.value(QLatin1String("output")).toString(),
            qint64(object.value(QLatin1String("size")).toDouble(-1))};
}

} // namespace

BatchJournal::Contents BatchJournal::Describe(BatchTasks &tasks, const QString &argumentText,
                                              const QString &profile)
{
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
    return one.outputDir == other.outputDir && one.outputExt == other.outputExt &&
           one.argumentText == other.argumentText && one.overwrite == other.overwrite;
}

Result<void> BatchJournal::Begin(const Contents &contents) const
{
    QJsonArray rows;
    for (const TaskRecord::RowTexts &row : contents.rows)
        rows.append(stringArray(QStringList(row.begin(), row.end())));
    QJsonArray converted;
    for (const Converted &task : contents.converted)
        converted.append(convertedObject(task));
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
    // or the other, whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n') < 0 || !file.commit())
        return Result<void>::Failure(QStringLiteral("cannot write the batch journal %1: %2")
                                         .arg(NameBytes::Quoted(m_path), file.errorString()));
    return {};
}

Result<void> BatchJournal::RecordConverted(const QString &inputFile,
                                           const QString &outputPath) const
{
    const QJsonObject line{
        {"converted", convertedObject({inputFile, outputPath, QFileInfo(outputPath).size()})}};
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write, then synced: the line is there whole, or cut short and
    // left out when read.
    QFile file(m_path);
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
    if (file.exists() && !file.remove())
        return Result<void>::Failure(QStringLiteral("cannot remove the batch journal %1: %2")
                                         .arg(NameBytes::Quoted(m_path), file.errorString()));
    return {};
}

Result<void> BatchJournal::TaskEnded(const ConversionBatch::TaskEnd &end) const
{
    if (end.status != TaskStatus::Complete || end.earlier)
        return {};
    return RecordConverted(end.inputFile, end.outputPath);
}

bool BatchJournal::EndsJournal(const ConversionBatch::BatchEnd &end)
{
    return end.outcome == ConversionBatch::Outcome::Completed ||
           (end.outcome == ConversionBatch::Outcome::Cancelled && !end.quiet);
}

bool BatchJournal::EndsWindowJournal(const ConversionBatch::BatchEnd &end)
{
    return !end.quiet;
}

Result<void> BatchJournal::BatchEnded(const ConversionBatch::BatchEnd &end) const
{
    return EndsJournal(end) ? Remove() : Result<void>();
}

Result<BatchJournal::Contents> BatchJournal::Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Contents>::Failure(QStringLiteral("cannot read the batch journal %1: %2")
                                             .arg(NameBytes::Quoted(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Only whole lines count: the last one may have been cut short.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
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
        for (int i = 0; i < TaskRecord::TextCount; ++i)
            rowTexts[i] = texts.value(i);
        contents.rows << rowTexts;
    }
    contents.commandLine = stringList(head.value(QLatin1String("commandLine")));
    contents.workingDir = head.value(QLatin1String("workingDir")).toString();
    for (const QJsonValue &task : head.value(QLatin1String("converted")).toArray())
        contents.converted << convertedOf(task.toObject());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        if (!line.contains(QLatin1String("converted")))
            break;
        contents.converted << convertedOf(line.value(QLatin1String("converted")).toObject());
    }
    return contents;
}

QList<BatchJournal::Converted> BatchJournal::StillConverted(const Contents &contents)
{
    QHash<QString, qsizetype> last;
    for (qsizetype i = 0; i < contents.converted.size(); ++i)
        last.insert(contents.converted[i].inputFile, i);
    QList<Converted> kept;
    for (qsizetype i = 0; i < contents.converted.size(); ++i) {
        const Converted &task = contents.converted[i];
        const QFileInfo output(task.outputPath);
        if (last.value(task.inputFile) == i && output.isFile() && task.outputSize > 0 &&
            output.size() == task.outputSize)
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

QString BatchJournal::RunFileName(const QStringList &runKey)
{
    const QByteArray digest =
        QCryptographicHash::hash(runKey.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral(".korvel-batch-%1.journal")
        .arg(QString::fromLatin1(digest.toHex().left(16)));
}
