// The encoder's conversion output in the chunks the batch reads: the
// progress times in it move both bars, which never leave 0 to 100.

#include "FuzzFiles.h"
#include "convert/BatchProgress.h"
#include "convert/ConversionRules.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the clip length and where the chunks end.
    const double clip = data[0] * 0.5;
    const std::size_t chunkSize = 1 + data[1] % 64;
    const QByteArray output(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    BatchProgress progress;
    progress.AddToTotal(clip);
    progress.AddToTotal(clip * 2);
    progress.StartTask(0, clip);
    for (qsizetype at = 0; at < output.size(); at += qsizetype(chunkSize)) {
        const QByteArray chunk = output.mid(at, qsizetype(chunkSize));
        if (const std::optional<double> time = ConversionRules::ProgressTime(chunk);
            time && !std::isfinite(*time))
            FuzzFiles::Fail("a progress time that is not finite");
        progress.Update(0, chunk);
        if (progress.CurrentPercent(0) < 0 || progress.CurrentPercent(0) > 100 ||
            progress.TotalPercent() < 0 || progress.TotalPercent() > 100)
            FuzzFiles::Fail("a bar outside 0 to 100");
    }
    progress.FinishTask(0);
    return 0;
}
