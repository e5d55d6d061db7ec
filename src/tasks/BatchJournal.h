#pragma once

#include "TaskRecord.h"
#include "app/Result.h"
#include "convert/BatchTasks.h"
#include "convert/ConversionBatch.h"

#include <QHash>
#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// What a running batch leaves on disk so that one cut off by a crash, a
// power cut or a killed session can go on where it stopped: how it was set
// up and which tasks it has converted, with the output each left.
//
// The file is JSON lines. The first line is the batch as it started, written
// whole to a new file that replaces the old one in one rename; each later
// line records one converted task and is appended with one write and synced.
// A crash therefore leaves either the state before a change or the one
// after it: a line cut short at the end is the change that did not happen.
class BatchJournal
{
public:
    struct Converted
    {
        QString inputFile;
        QString outputPath;
        qint64 outputSize = -1;
        // What the input and the output were when the task ended
        // (milliseconds since the epoch; -1 where not known): a file
        // replaced or changed since is not the one converted.
        qint64 inputSize = -1;
        qint64 inputModified = -1;
        qint64 outputModified = -1;
    };

    struct Contents
    {
        QString outputDir;
        QString outputExt; // with its dot
        bool overwrite = false;
        // The encoder arguments every task ran with, and the profile they
        // came from, by name.
        QString argumentText;
        QString profile;
        // The rows of the task list as the batch started (the window's
        // journal; korvel-batch lists its files again from its arguments).
        QList<TaskRecord::RowTexts> rows;
        // korvel-batch's arguments and the folder it ran in.
        QStringList commandLine;
        QString workingDir;
        // The tasks converted so far, in the order they ended.
        QList<Converted> converted;
    };

    explicit BatchJournal(QString path) : m_path(std::move(path)) {}
    const QString &Path() const { return m_path; }

    // Starts the journal of a batch: replaces whatever file is at the path.
    // contents.converted carries what an earlier run of the batch converted.
    Result<void> Begin(const Contents &contents) const;
    // Records one converted task; its input's and output's sizes and times
    // are read now.
    Result<void> RecordConverted(const QString &inputFile, const QString &outputPath) const;
    // The batch ended as it should: nothing is left to go on with.
    Result<void> Remove() const;

    // What a batch's ends change: a converted task is recorded (one passed
    // over is already in the first line); a batch that ended by itself or
    // by the user's Stop leaves no journal, one stopped because the program
    // was closing (a signal, the session ending) leaves it to be resumed.
    Result<void> TaskEnded(const ConversionBatch::TaskEnd &end) const;
    Result<void> BatchEnded(const ConversionBatch::BatchEnd &end) const;
    static bool EndsJournal(const ConversionBatch::BatchEnd &end);
    // The window's journal: its next start offers, unasked, to go on with
    // whatever journal it finds, so a batch that ended, whichever way (an
    // encoder that could not start too), leaves none; only one cut off by
    // the program's end (a closed window, a signal, the session ending) or
    // by a crash does. korvel-batch keeps a failed start's journal for an
    // explicit --resume (EndsJournal).
    static bool EndsWindowJournal(const ConversionBatch::BatchEnd &end);

    // What every journal's first line says of the batch: its output folder,
    // extension and overwrite setting as the tasks give them, and the
    // arguments and profile it converts with.
    static Contents Describe(BatchTasks &tasks, const QString &argumentText,
                             const QString &profile);
    // Whether a task one batch converted may be passed over by the other:
    // the same folder, extension, arguments and overwrite setting.
    static bool ConvertsAlike(const Contents &one, const Contents &other);

    // A failure when the file cannot be read, its first line is not a
    // journal, or it is not the user's own (another user's, or one others
    // may write: in a shared folder another user could have left it to have
    // their files taken for this user's): the text says which.
    static Result<Contents> Read(const QString &path);

    // The converted tasks whose outputs are still as they were left (a file
    // of the recorded size and time, in the batch's output folder, with its
    // extension) and whose inputs are unchanged (the recorded size and
    // time), one per input file, the last record winning: what a resumed
    // batch passes over.
    static QList<Converted> StillConverted(const Contents &contents);
    // The same, as output by input file.
    static QHash<QString, QString> OutputsByInput(const QList<Converted> &converted);

    // Held for the life of a run that keeps the journal at journalPath: a
    // second run of the same batch at the same time would convert every
    // task twice, so it is refused, with the process that holds it named.
    // A lock whose process has died is taken over.
    static Result<std::unique_ptr<QLockFile>> HoldRun(const QString &journalPath);

    // The name of korvel-batch's journal for a run, from what decides its
    // outputs: the same arguments in the same folder give the same name.
    static QString RunFileName(const QStringList &runKey);

private:
    QString m_path;
};
