// ffmpeg's conversion output as the encoder program rewrites it: however the
// output is cut into pieces, what is handed on is the same, and output
// without a progress time passes unchanged.

#include "FuzzFiles.h"
#include "ProgressRewriter.h"

namespace {

std::string rewriteInPieces(std::string_view output, std::size_t pieceSize)
{
    ProgressRewriter rewriter;
    std::string handedOn;
    for (std::size_t at = 0; at < output.size(); at += pieceSize) {
        for (const std::string &line : rewriter.Feed(output.substr(at, pieceSize)))
            handedOn += line;
    }
    return handedOn + rewriter.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t pieceSize = 1 + data[0] % 32;
    const std::string_view output(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string whole = rewriteInPieces(output, output.size() + 1);
    if (rewriteInPieces(output, pieceSize) != whole)
        FuzzFiles::Fail("the pieces the output arrives in change what is handed on");
    if (output.find("time=") == std::string_view::npos && whole != output)
        FuzzFiles::Fail("output without a progress time is changed");
    return 0;
}
