// ffmpeg's description of an input, as the encoder program cuts it down for
// the probe: the summary always fits the one read the converter makes.

#include "FuzzFiles.h"
#include "ProbeSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view output(reinterpret_cast<const char *>(data), size);
    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(output);
    if (summary.inputFound && summary.text.size() > ProbeSummary::MaxBytes)
        FuzzFiles::Fail("a probe summary does not fit one read");
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? output.size() : end;
        RewriteVideoStream(output.substr(at, stop - at));
        at = stop + 1;
    }
    return 0;
}
