// What the encoder program prints for a probe, however it is broken: the
// file name it echoes comes first, up to the first zero byte, then its
// output. The same output read as a group probe's.

#include "FuzzFiles.h"
#include "tasks/MediaProbe.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const void *zero = std::memchr(bytes, 0, size);
    const std::size_t nameSize = zero ? std::size_t(static_cast<const char *>(zero) - bytes) : 0;
    const QString fileName = QString::fromUtf8(bytes, qsizetype(nameSize));
    const QString output = QString::fromUtf8(bytes + nameSize, qsizetype(size - nameSize));
    const ProbeResult probe = MediaProbe::Parse(output, fileName);
    if (probe.end != probe.duration || probe.start != QLatin1String("00:00:00.0"))
        FuzzFiles::Fail("a probe's start or end is not what every new task takes");
    if (probe.duration.size() > output.size() || probe.frameSize.size() > output.size())
        FuzzFiles::Fail("a probe found more text than the output holds");
    const QList<ProbeResult> group = MediaProbe::ParseGroup(
        QByteArray(bytes + nameSize, qsizetype(size - nameSize)), {fileName, fileName});
    if (group.size() != 2 || group[1].start != QLatin1String("00:00:00.0"))
        FuzzFiles::Fail("a group probe's results are not one per file");
    return 0;
}
