// A conversion's arguments as the encoder program checks them before ffmpeg
// runs: the input is split at NUL bytes into the arguments between the input
// and the output. Whatever they hold, a refusal is one line, and the filters
// read from a graph are pieces of that graph, in order.

#include "ArgumentPolicy.h"
#include "FuzzFiles.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> arguments{"-y", "-i", "in.avi"};
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        arguments.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }
    arguments.emplace_back("out.mp4");

    if (const std::optional<std::string> refusal = ArgumentPolicy::Refusal(arguments)) {
        if (std::any_of(refusal->begin(), refusal->end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            FuzzFiles::Fail("a refusal is more than one line");
    }

    for (std::size_t i = 3; i + 1 < arguments.size(); ++i) {
        const std::string &graph = arguments[i];
        const auto filters = ArgumentPolicy::ReadFilterGraph(graph);
        if (!filters)
            continue;
        std::size_t from = 0;
        for (const ArgumentPolicy::Filter &filter : *filters) {
            const std::size_t found = graph.find(filter.written, from);
            if (found == std::string::npos)
                FuzzFiles::Fail("a filter read is not a piece of its graph");
            from = found + filter.written.size();
        }
    }
    return 0;
}
