#include "ConversionRules.h"

#include "EncoderContract.h"
#include "app/FileNames.h"
#include "app/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace ConversionRules {
namespace {

// A name is taken when anything stands there, a link included whether or
// not its target exists: writing under a link's name would write through it.
bool standsOnDisk(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

bool sameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Another spelling of the input's path (a doubled separator, "..", a
    // link) would still let the encoder overwrite the file it reads.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString PlainOutputPath(const ConversionTask &task, const QString &outputDir,
                        const QString &outputExt)
{
    return EnsureTrailingSeparator(outputDir) + task.newName + outputExt;
}

QString OutputPath(const ConversionTask &task, int row, const QString &outputDir,
                   const QString &outputExt, bool overwrite, const QSet<QString> &writtenByBatch)
{
    const QString folder = EnsureTrailingSeparator(outputDir);
    const QString plain = PlainOutputPath(task, outputDir, outputExt);
    if (writtenByBatch.contains(plain))
        overwrite = false;
    const auto taken = [&writtenByBatch](const QString &path) {
        return writtenByBatch.contains(path) || standsOnDisk(path);
    };
    if ((overwrite || !taken(plain)) && !sameFile(plain, task.inputFile))
        return plain;
    // The numbered name takes the extension of the profile that converts:
    // the encoder picks the container from it.
    const QString numberedBase = folder + task.newName + u'_' + QString::number(row + 1);
    QString numbered = numberedBase + outputExt;
    if (overwrite && !sameFile(numbered, task.inputFile))
        return numbered;
    for (int extra = 2; taken(numbered) || sameFile(numbered, task.inputFile); ++extra)
        numbered = numberedBase + u'_' + QString::number(extra) + outputExt;
    return numbered;
}

QString SavedOutputPath(const QByteArray &encoderOutputEnd, const QString &plannedPath)
{
    static const QByteArray marker = EncoderContract::SavedAsLine;
    const QByteArray ending = "\"\n";
    const qsizetype at = encoderOutputEnd.lastIndexOf(marker);
    if (at < 0 ||
        (at > 0 && encoderOutputEnd[at - 1] != '\n' && encoderOutputEnd[at - 1] != '\r') ||
        !encoderOutputEnd.endsWith(ending))
        return plannedPath;
    const qsizetype start = at + marker.size();
    const QString saved = QString::fromUtf8(
        encoderOutputEnd.mid(start, encoderOutputEnd.size() - ending.size() - start));
    // The encoder only ever appends "_N" to the planned name's stem; any
    // other name is not the encoder's answer.
    const qsizetype nameStart = plannedPath.lastIndexOf(u'/') + 1;
    const QString extension = ExtractFileExt(plannedPath.mid(nameStart));
    const QString stem = plannedPath.chopped(extension.size());
    if (saved == plannedPath)
        return saved;
    if (!saved.startsWith(stem) || !saved.endsWith(extension))
        return plannedPath;
    const QString suffixes = saved.mid(stem.size(), saved.size() - stem.size() - extension.size());
    static const QRegularExpression numbered(QStringLiteral("^(_[0-9]+)+$"));
    return numbered.match(suffixes).hasMatch() ? saved : plannedPath;
}

QString TrimArguments(const ConversionTask &task)
{
    QString text;
    if (task.startSec != task.sourceStartSec)
        text += QStringLiteral(" -ss ") + task.startTime;
    if (task.clipLengthSec != task.lengthSec)
        text += QStringLiteral(" -t ") +
                QString::number(static_cast<qint64>(std::nearbyint(task.clipLengthSec)));
    return text;
}

std::optional<double> ProgressTime(const QByteArray &chunk)
{
    const qsizetype found = chunk.indexOf("time");
    if (found < 0)
        return std::nullopt;
    const qsizetype start = found + 5;
    if (start > chunk.size())
        return std::nullopt;
    const qsizetype blank = chunk.indexOf(' ', start);
    if (blank < 0)
        return std::nullopt;
    bool ok = false;
    // QByteArray reads numbers in the C locale, never the user's.
    const double seconds = chunk.mid(start, blank - start).toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<int> Percent(double part, double whole)
{
    if (whole == 0)
        return std::nullopt;
    const double percent = std::nearbyint(part / whole * 100);
    if (!(percent >= 0))
        return std::nullopt;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

} // namespace ConversionRules
