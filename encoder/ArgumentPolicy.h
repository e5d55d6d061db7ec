#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a conversion's command line may ask of ffmpeg. Profiles are data that
// users share and --set values come from anywhere, while ffmpeg opens
// whatever its arguments name: a second input, an attachment, a log, a
// device muxer, a filter that reads a file or listens on a socket. So the
// encoder program lets through only what it knows to touch nothing but the
// task's input and its own output:
//
// - before the input, "-y", and "-ss" and "-t" each at most once, with a
//   plain number of seconds ("12", "12.5": digits, and optionally a '.' and
//   one to six digits after it; no sign, exponent, "hh:mm:ss" or unit), "-t"
//   more than 0: the batch cuts a long input into chunks with them, where
//   ffmpeg seeks fast, before it opens the input; nothing else, since before
//   the input an option is the input's and could make it a device or a
//   protocol; then exactly one "-i" with the input, and the output as the
//   last argument;
// - between them, only options from a list (matched by their name before any
//   ':' stream specifier), each with the number of values ffmpeg takes for
//   it, so that no value can pass for an option or a file, and no bare word
//   that ffmpeg would take for a second output;
// - "-f" only with a muxer that writes one ordinary file;
// - an encoder (-c, -codec, ...) that drives no device;
// - in -vf, -af and -filter, only a plain chain of filters from a list of
//   those that open no file and listen nowhere, and no option value loaded
//   from a file ("/name="). ffmpeg's graph syntax has labels, quotes and
//   escapes that each of its readers (the graph, a label, a filter's
//   options) reads in its own way; a graph without any of them has only one
//   reading, the one checked here. The same holds for -bsf's list of
//   bitstream filters and for -x264-params and -x265-params, whose keys
//   come from a list of those that open no file (stats, qpfile, csv,
//   analysis files, ... do);
// - no pass of a two-pass encode (-flags +pass1), whose statistics go to a
//   file of the encoder's choosing.
//
// The check reads the command line ffmpeg gets: every change the encoder
// program makes to it (see EncoderLimits) comes before.
class ArgumentPolicy
{
public:
    // One filter of a graph: its name without an "@instance" suffix, the
    // option text ffmpeg hands it (unescaped once, as ffmpeg does), and the
    // filter as the graph wrote it, for messages.
    struct Filter
    {
        std::string name;
        std::string options;
        std::string written;
    };

    // Why the encoder program's conversion command line (the caller's
    // arguments: "-y -i input ... output") may not run, in one line that
    // names the argument; nothing when it may.
    static std::optional<std::string> Refusal(const std::vector<std::string> &arguments);

    // Where the options after the input stand in a conversion's command
    // line, read as Refusal reads it (a value is never taken for an option),
    // up to the first word Refusal would refuse.
    static std::vector<std::size_t> OptionPositions(const std::vector<std::string> &arguments);

    // Why value may not stand for a number of seconds (see above), as the
    // end of a message about it ("is not a plain number of seconds ...");
    // nothing when it may. positive: 0 is refused as well.
    static std::optional<std::string> SecondsRefusal(std::string_view value, bool positive);

    // Whether "-f name" writes one ordinary file and nothing else.
    static bool IsFileMuxer(std::string_view name);

    // Why a filter graph may not run; nothing when it may. option: the
    // option that carries it ("-vf"), for the message.
    static std::optional<std::string> FilterGraphRefusal(std::string_view option,
                                                         std::string_view graph);

    // The filters of a plain chain, split as ffmpeg splits it; nothing for
    // a graph that is not a plain chain (labels, quotes, escapes, ';' or
    // control characters).
    static std::optional<std::vector<Filter>> ReadFilterGraph(std::string_view graph);
};
