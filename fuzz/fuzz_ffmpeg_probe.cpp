// ffmpeg's description of an input, as the encoder program cuts it down for
// the probe: the summary always fits the one read the converter makes. The
// same output read as one run over a group of inputs, for the input's audio
// and picture the fits ask for, and with a measured length set.

#include "EncoderLimits.h"
#include "FuzzFiles.h"
#include "ProbeGroup.h"
#include "ProbeLength.h"
#include "ProbeSummary.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view output(reinterpret_cast<const char *>(data), size);
    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(output);
    // ffmpeg's lines are short; a line as long as the read itself (a name
    // of thousands of bytes) cannot fit whatever the summary leaves out.
    std::size_t longestLine = 0;
    for (std::size_t at = 0; at <= output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        longestLine = std::max(longestLine, end - at);
        at = end + 1;
    }
    if (summary.inputFound && longestLine <= ProbeSummary::MaxBytes / 4 &&
        summary.text.size() > ProbeSummary::MaxBytes)
        FuzzFiles::Fail("a probe summary does not fit one read");
    const std::vector<std::string> inputs{"a.mp4", "b\nInput #1, x.avi", ""};
    if (ProbeGroup::SplitOutput(output, inputs).described.size() > inputs.size())
        FuzzFiles::Fail("a group probe described more inputs than it was given");
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? output.size() : end;
        RewriteVideoStream(output.substr(at, stop - at));
        at = stop + 1;
    }
    const EncoderLimits::InputFormat input = EncoderLimits::InputFromFfmpegOutput(output);
    if (input.video && (input.video->width <= 0 || input.video->height <= 0 ||
                        input.video->aspectWidth <= 0 || input.video->aspectHeight <= 0))
        FuzzFiles::Fail("a picture without a size or an aspect");
    if (input.audio && input.audio->channels <= 0)
        FuzzFiles::Fail("sound without channels");
    ProbeLength::NeedsMeasuring(output);
    const std::string measured = ProbeLength::WithLength(output, 5.36);
    if (std::count(measured.begin(), measured.end(), '\n') !=
        std::count(output.begin(), output.end(), '\n'))
        FuzzFiles::Fail("setting the length changed the lines");
    return 0;
}
