// A .tmp list file named on the command line: its lines are the paths to
// add, blank lines left out, and nothing else is taken from the arguments.

#include "FuzzFiles.h"
#include "app/CommandLinePaths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString list = QString::fromStdString(FuzzFiles::Write("jobs.TMP", data, size));
    const Result<CommandLinePaths> read =
        CommandLinePaths::FromArguments({list, QStringLiteral("ignored.avi")});
    if (!read.ok())
        FuzzFiles::Fail("a readable list file is reported as unreadable");
    const CommandLinePaths &paths = read.value();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (paths.paths.contains(QStringLiteral("ignored.avi")) && !bytes.contains("ignored.avi"))
        FuzzFiles::Fail("an argument after the list file is taken");
    for (const QString &path : paths.paths) {
        if (path.trimmed().isEmpty())
            FuzzFiles::Fail("a blank line is taken as a path");
        if (path.contains(u'\n') || path.contains(u'\r'))
            FuzzFiles::Fail("a path holds a line break");
    }
    return 0;
}
