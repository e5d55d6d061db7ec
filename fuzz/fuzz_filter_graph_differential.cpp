// A filter graph the encoder program lets through must be the graph ffmpeg
// runs: the input is one -vf or -af value. When the policy accepts it,
// libavfilter's own parser reads it into a fresh graph, and the filters it
// made, in order, must be the ones the policy read and checked. A graph
// libavfilter refuses is fine: ffmpeg stops there before it opens anything.
//
// avfilter_graph_parse2 initialises every filter with its options, so what
// the policy allows is created for real here; the allow-list holds only
// filters that open nothing. A finding is a graph where libavfilter made
// some other filter, which was created for real as well before the abort
// (the seeds hide only filters that open nothing, or a file that is not
// there). libav's messages are counted, never printed.

#include "ArgumentPolicy.h"
#include "FuzzFiles.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

// libavfilter is not instrumented: a graph it reads another way than the
// policy shows the fuzzer nothing new in the policy's code. What it made
// (each filter's name, with its place and the name before it) is counted
// here, where libFuzzer reads counters of its own as coverage.
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t g_madeCounters[1 << 12];

void count(std::size_t feature)
{
    std::uint8_t &counter = g_madeCounters[feature % sizeof g_madeCounters];
    if (counter < 255)
        ++counter;
}

void countMade(const std::vector<std::string> &names)
{
    std::size_t previous = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        count(std::hash<std::string>()(names[i]) ^ (previous * 31) ^ i);
        previous = std::hash<std::string>()(names[i]);
    }
}

// A graph libavfilter refuses still tells what it tried to make: its
// messages name the filter it did not find or could not initialise, and a
// new name there is a step towards a graph it reads apart from the policy.
void countMessage(void *, int level, const char *format, va_list arguments)
{
    if (level > AV_LOG_ERROR)
        return;
    char message[256];
    std::vsnprintf(message, sizeof message, format, arguments);
    count(std::hash<std::string_view>()(message) * 7 + 1);
}

// The names of the filters libavfilter made of graph, in order; nothing
// when it refused the graph.
std::optional<std::vector<std::string>> parsedFilterNames(const std::string &graph)
{
    AVFilterGraph *parsed = avfilter_graph_alloc();
    if (!parsed)
        FuzzFiles::Fail("cannot allocate a filter graph");
    AVFilterInOut *inputs = nullptr;
    AVFilterInOut *outputs = nullptr;
    std::optional<std::vector<std::string>> names;
    if (avfilter_graph_parse2(parsed, graph.c_str(), &inputs, &outputs) >= 0) {
        names.emplace();
        for (unsigned i = 0; i < parsed->nb_filters; ++i)
            names->emplace_back(parsed->filters[i]->filter->name);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&parsed);
    return names;
}

void printNames(const char *who, const std::vector<std::string> &names)
{
    std::fprintf(stderr, "%s:", who);
    for (const std::string &name : names)
        std::fprintf(stderr, " \"%s\"", name.c_str());
    std::fprintf(stderr, "\n");
}

} // namespace

// libavfilter 5.1 leaks what it duplicated when a filter's options fail
// to parse: ffmpeg's to mend, not the policy's, and ffmpeg stops then.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libavutil.so\nleak:libavfilter.so\nleak:libswscale.so\nleak:libswresample.so\n"
           "leak:libpostproc.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    av_log_set_callback(countMessage);
    // A filter asked for an absurd number of pads or buffers ("split=
    // outputs=2000000000") would spend the run allocating: such a graph
    // then fails to parse, as it would in ffmpeg given less memory.
    av_max_alloc(256 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A command line's word ends at its first NUL byte.
    const std::string graph(reinterpret_cast<const char *>(data), size);
    if (graph.find('\0') != std::string::npos)
        return 0;

    const bool videoAccepted = !ArgumentPolicy::FilterGraphRefusal("-vf", graph);
    const bool audioAccepted = !ArgumentPolicy::FilterGraphRefusal("-af", graph);
    if (videoAccepted != audioAccepted)
        FuzzFiles::Fail("a graph is accepted for -vf or -af only");
    if (!videoAccepted)
        return 0;

    const std::optional<std::vector<ArgumentPolicy::Filter>> read =
        ArgumentPolicy::ReadFilterGraph(graph);
    if (!read)
        FuzzFiles::Fail("an accepted graph cannot be read");
    std::vector<std::string> checked;
    for (const ArgumentPolicy::Filter &filter : *read)
        checked.push_back(filter.name);

    const std::optional<std::vector<std::string>> made = parsedFilterNames(graph);
    if (made)
        countMade(*made);
    if (made && *made != checked) {
        std::fprintf(stderr, "graph: %s\n", graph.c_str());
        printNames("the policy checked", checked);
        printNames("libavfilter made", *made);
        FuzzFiles::Fail("libavfilter made other filters than the policy checked");
    }
    return 0;
}
