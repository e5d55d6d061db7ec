#include "ArgumentPolicy.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// What follows an option on ffmpeg's command line.
enum class Takes {
    Nothing,
    Value,       // one value, used as it is
    FilterGraph, // one value, a filter graph
    Muxer,       // one value, the name of a muxer
};

struct Option
{
    std::string_view name;
    Takes takes;
};

// ffmpeg's own options and the codec and muxer options that ordinary
// profiles use, sorted by name. ffmpeg takes no value only after its own
// boolean options: every codec or muxer option takes one, a switch too
// ("-row-mt 1"). A name ffmpeg does not know at all makes it stop before it
// opens anything.
constexpr std::array Options = std::to_array<Option>({
    {"8x8dct", Takes::Value},
    {"a53cc", Takes::Value},
    {"aac_coder", Takes::Value},
    {"ab", Takes::Value},
    {"abr", Takes::Value},
    {"ac", Takes::Value},
    {"acodec", Takes::Value},
    {"af", Takes::FilterGraph},
    {"aframes", Takes::Value},
    {"alternate_scan", Takes::Value},
    {"an", Takes::Nothing},
    {"application", Takes::Value},
    {"aq", Takes::Value},
    {"aq-mode", Takes::Value},
    {"aq-strength", Takes::Value},
    {"ar", Takes::Value},
    {"arnr-maxframes", Takes::Value},
    {"arnr-strength", Takes::Value},
    {"aspect", Takes::Value},
    {"atag", Takes::Value},
    {"auto-alt-ref", Takes::Value},
    {"avoid_negative_ts", Takes::Value},
    {"b", Takes::Value},
    {"b-pyramid", Takes::Value},
    {"b_strategy", Takes::Value},
    {"bf", Takes::Value},
    {"bitexact", Takes::Nothing},
    {"bits_per_mb", Takes::Value},
    {"brand", Takes::Value},
    {"bt", Takes::Value},
    {"bufsize", Takes::Value},
    {"c", Takes::Value},
    {"ch_layout", Takes::Value},
    {"channel_layout", Takes::Value},
    {"cluster_size_limit", Takes::Value},
    {"cluster_time_limit", Takes::Value},
    {"cmp", Takes::Value},
    {"codec", Takes::Value},
    {"coder", Takes::Value},
    {"color_primaries", Takes::Value},
    {"color_range", Takes::Value},
    {"color_trc", Takes::Value},
    {"colorspace", Takes::Value},
    {"compression_level", Takes::Value},
    {"copyts", Takes::Nothing},
    {"cpu-used", Takes::Value},
    {"crf", Takes::Value},
    {"cutoff", Takes::Value},
    {"dc", Takes::Value},
    {"deadline", Takes::Value},
    {"disposition", Takes::Value},
    {"dn", Takes::Nothing},
    {"enc_time_base", Takes::Value},
    {"error-resilient", Takes::Value},
    {"f", Takes::Muxer},
    {"fast-pskip", Takes::Value},
    {"fflags", Takes::Value},
    {"field_order", Takes::Value},
    {"filter", Takes::FilterGraph},
    {"filter_threads", Takes::Value},
    {"flags", Takes::Value},
    {"force_key_frames", Takes::Value},
    {"forced-idr", Takes::Value},
    {"fps_mode", Takes::Value},
    {"fpsmax", Takes::Value},
    {"frag_duration", Takes::Value},
    {"frag_size", Takes::Value},
    {"frame-parallel", Takes::Value},
    {"frame_duration", Takes::Value},
    {"frames", Takes::Value},
    {"fs", Takes::Value},
    {"g", Takes::Value},
    {"global_quality", Takes::Value},
    {"hide_banner", Takes::Nothing},
    {"intra_vlc", Takes::Value},
    {"joint_stereo", Takes::Value},
    {"keyint_min", Takes::Value},
    {"lag-in-frames", Takes::Value},
    {"level", Takes::Value},
    {"loglevel", Takes::Value},
    {"lossless", Takes::Value},
    {"map", Takes::Value},
    {"map_chapters", Takes::Value},
    {"map_metadata", Takes::Value},
    {"max_muxing_queue_size", Takes::Value},
    {"maxrate", Takes::Value},
    {"mbd", Takes::Value},
    {"mbtree", Takes::Value},
    {"me_method", Takes::Value},
    {"me_range", Takes::Value},
    {"metadata", Takes::Value},
    {"min_frag_duration", Takes::Value},
    {"minrate", Takes::Value},
    {"movflags", Takes::Value},
    {"mpv_flags", Takes::Value},
    {"muxdelay", Takes::Value},
    {"muxpreload", Takes::Value},
    {"muxrate", Takes::Value},
    {"nal-hrd", Takes::Value},
    {"non_linear_quant", Takes::Value},
    {"nostats", Takes::Nothing},
    {"nostdin", Takes::Nothing},
    {"overshoot-pct", Takes::Value},
    {"packet_loss", Takes::Value},
    {"packetsize", Takes::Value},
    {"partitions", Takes::Value},
    {"pix_fmt", Takes::Value},
    {"preset", Takes::Value},
    {"profile", Takes::Value},
    {"psy", Takes::Value},
    {"psy-rd", Takes::Value},
    {"q", Takes::Value},
    {"qcomp", Takes::Value},
    {"qdiff", Takes::Value},
    {"qmax", Takes::Value},
    {"qmin", Takes::Value},
    {"qscale", Takes::Value},
    {"quality", Takes::Value},
    {"quant_mat", Takes::Value},
    {"r", Takes::Value},
    {"rc-lookahead", Takes::Value},
    {"rc_init_occupancy", Takes::Value},
    {"refs", Takes::Value},
    {"reserve_index_space", Takes::Value},
    {"row-mt", Takes::Value},
    {"s", Takes::Value},
    {"sample_fmt", Takes::Value},
    {"sc_threshold", Takes::Value},
    {"shortest", Takes::Nothing},
    {"slices", Takes::Value},
    {"sn", Takes::Nothing},
    {"speed", Takes::Value},
    {"ss", Takes::Value},
    {"start_at_zero", Takes::Nothing},
    {"static-thresh", Takes::Value},
    {"stats", Takes::Nothing},
    {"stats_period", Takes::Value},
    {"strict", Takes::Value},
    {"sws_flags", Takes::Value},
    {"t", Takes::Value},
    {"tag", Takes::Value},
    {"threads", Takes::Value},
    {"tile-columns", Takes::Value},
    {"tile-rows", Takes::Value},
    {"time_base", Takes::Value},
    {"timecode", Takes::Value},
    {"to", Takes::Value},
    {"top", Takes::Value},
    {"trellis", Takes::Value},
    {"tune", Takes::Value},
    {"undershoot-pct", Takes::Value},
    {"use_editlist", Takes::Value},
    {"v", Takes::Value},
    {"vb", Takes::Value},
    {"vbr", Takes::Value},
    {"vcodec", Takes::Value},
    {"vendor", Takes::Value},
    {"vf", Takes::FilterGraph},
    {"vframes", Takes::Value},
    {"vn", Takes::Nothing},
    {"vsync", Takes::Value},
    {"vtag", Takes::Value},
    {"weightb", Takes::Value},
    {"weightp", Takes::Value},
    {"write_crc32", Takes::Value},
    {"write_tmcd", Takes::Value},
    {"y", Takes::Nothing},
});

// Options whose value is a file ffmpeg reads or writes (or a preset file it
// looks for): named as such in the refusal.
constexpr std::array FileOptions = std::to_array<std::string_view>({
    "apre",
    "attach",
    "dump_attachment",
    "filter_complex_script",
    "filter_script",
    "fpre",
    "i",
    "passlogfile",
    "pre",
    "progress",
    "sdp_file",
    "spre",
    "vpre",
    "vstats_file",
});

// Muxers that write one ordinary file, the output, and nothing else: no
// device, no network protocol, no second file (segment, hls, dash, image2,
// tee), no file ffmpeg would not write itself (fifo, null).
constexpr std::array FileMuxers = std::to_array<std::string_view>({
    "3g2",        "3gp",    "ac3",      "adts",    "aiff", "amr",    "apng",         "asf",
    "au",         "avi",    "avif",     "caf",     "dv",   "dvd",    "eac3",         "f4v",
    "flac",       "flv",    "gif",      "h264",    "hevc", "ipod",   "ismv",         "m4v",
    "matroska",   "mjpeg",  "mov",      "mp2",     "mp3",  "mp4",    "mpeg",         "mpeg1video",
    "mpeg2video", "mpegts", "mxf",      "mxf_d10", "nut",  "oga",    "ogg",          "ogv",
    "opus",       "psp",    "rawvideo", "spx",     "svcd", "truehd", "vcd",          "vob",
    "w64",        "wav",    "webm",     "webp",    "wtv",  "wv",     "yuv4mpegpipe",
});

// Filters that open no file, device or socket whatever their options: they
// work on the frames they are given. Filters that read a file (movie,
// subtitles, drawtext's fontfile and textfile, lut3d, curves' psfile, the
// neural network filters' models, ...), write one (vidstabdetect, psnr's
// stats_file, ...), take commands from outside (sendcmd, zmq) or load a
// plugin (frei0r, ladspa, lv2) are not among them.
constexpr std::array Filters = std::to_array<std::string_view>({
    // video
    "atadenoise",
    "boxblur",
    "bwdif",
    "cas",
    "chromashift",
    "colorbalance",
    "colorchannelmixer",
    "colorlevels",
    "colormatrix",
    "colorspace",
    "copy",
    "crop",
    "cropdetect",
    "deband",
    "deblock",
    "decimate",
    "dejudder",
    "delogo",
    "doubleweave",
    "edgedetect",
    "eq",
    "fade",
    "fieldmatch",
    "fieldorder",
    "fillborders",
    "format",
    "fps",
    "framerate",
    "framestep",
    "gblur",
    "hflip",
    "histeq",
    "hqdn3d",
    "hue",
    "idet",
    "il",
    "interlace",
    "kerndeint",
    "lenscorrection",
    "lut",
    "lutrgb",
    "lutyuv",
    "minterpolate",
    "mpdecimate",
    "negate",
    "nlmeans",
    "noformat",
    "noise",
    "null",
    "owdenoise",
    "pad",
    "pp",
    "pp7",
    "pullup",
    "realtime",
    "removegrain",
    "rotate",
    "scale",
    "select",
    "separatefields",
    "setdar",
    "setfield",
    "setparams",
    "setpts",
    "setrange",
    "setsar",
    "showinfo",
    "smartblur",
    "split",
    "spp",
    "fspp",
    "swapuv",
    "telecine",
    "thumbnail",
    "tinterlace",
    "tmix",
    "tpad",
    "transpose",
    "trim",
    "unsharp",
    "vaguedenoiser",
    "vflip",
    "vibrance",
    "vignette",
    "w3fdif",
    "weave",
    "yadif",
    "zscale",
    // audio
    "acompressor",
    "acopy",
    "adeclick",
    "adeclip",
    "adelay",
    "aecho",
    "aemphasis",
    "afade",
    "afftdn",
    "aformat",
    "agate",
    "alimiter",
    "anlmdn",
    "anull",
    "apad",
    "arealtime",
    "aresample",
    "areverse",
    "aselect",
    "asetnsamples",
    "asetpts",
    "asetrate",
    "ashowinfo",
    "asoftclip",
    "asplit",
    "astats",
    "atempo",
    "atrim",
    "bandpass",
    "bandreject",
    "bass",
    "channelmap",
    "compand",
    "crystalizer",
    "dcshift",
    "dynaudnorm",
    "earwax",
    "equalizer",
    "extrastereo",
    "highpass",
    "loudnorm",
    "lowpass",
    "pan",
    "silencedetect",
    "silenceremove",
    "speechnorm",
    "stereotools",
    "superequalizer",
    "treble",
    "volume",
    "volumedetect",
});

template <typename List> bool contains(const List &list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

const Option *findOption(std::string_view name)
{
    const auto found = std::find_if(Options.begin(), Options.end(),
                                    [name](const Option &option) { return option.name == name; });
    return found == Options.end() ? nullptr : &*found;
}

// Text for a one-line message: control characters are written as escapes,
// so that a value holding a line break cannot make a second line.
std::string shown(std::string_view text)
{
    if (text.empty())
        return "\"\"";
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            result += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            result += escape;
        }
    }
    return result;
}

std::string refusedOption(std::string_view option)
{
    return "the profile's arguments may not use the option " + shown(option);
}

// ffmpeg's blanks around the tokens of a filter graph.
bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

void skipBlanks(std::string_view text, std::size_t &at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
}

// A token as ffmpeg's av_get_token reads it: leading blanks skipped, a
// backslash takes the next character as it is, single quotes take
// everything up to the next one as it is, and the token ends before any of
// the terminators outside quotes; trailing blanks that were neither quoted
// nor escaped are dropped.
std::string readToken(std::string_view text, std::size_t &at, std::string_view terminators)
{
    skipBlanks(text, at);
    std::string token;
    std::size_t kept = 0; // the length no trailing blank may cut into
    while (at < text.size() && terminators.find(text[at]) == std::string_view::npos) {
        const char c = text[at++];
        if (c == '\\' && at < text.size()) {
            token += text[at++];
            kept = token.size();
        } else if (c == '\'') {
            while (at < text.size() && text[at] != '\'')
                token += text[at++];
            if (at < text.size()) {
                ++at;
                kept = token.size();
            }
        } else {
            token += c;
        }
    }
    while (token.size() > kept && isBlank(token.back()))
        token.pop_back();
    return token;
}

// Labels ("[in]") before or after a filter; false for an unclosed one.
bool skipLabels(std::string_view text, std::size_t &at)
{
    skipBlanks(text, at);
    while (at < text.size() && text[at] == '[') {
        const std::size_t close = text.find(']', at);
        if (close == std::string_view::npos)
            return false;
        at = close + 1;
        skipBlanks(text, at);
    }
    return true;
}

// Newer ffmpeg loads an option's value from a file when its name begins
// with "/". Every piece between colons is looked at, escaped colons too: a
// refusal more than ffmpeg would need, never one less.
bool loadsOptionFromFile(std::string_view options)
{
    std::size_t start = 0;
    while (start <= options.size()) {
        std::size_t at = start;
        skipBlanks(options, at);
        if (at < options.size() && options[at] == '/')
            return true;
        const std::size_t colon = options.find(':', start);
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    return false;
}

} // namespace

std::optional<std::vector<ArgumentPolicy::Filter>>
ArgumentPolicy::ReadFilterGraph(std::string_view graph)
{
    std::vector<Filter> read;
    std::size_t at = 0;
    for (;;) {
        if (!skipLabels(graph, at))
            return std::nullopt;
        const std::size_t begin = at;
        Filter filter;
        filter.name = readToken(graph, at, "=,;[");
        if (at < graph.size() && graph[at] == '=') {
            ++at;
            filter.options = readToken(graph, at, "[],;");
        }
        filter.written = std::string(graph.substr(begin, at - begin));
        filter.name = filter.name.substr(0, filter.name.find('@'));
        read.push_back(std::move(filter));
        if (!skipLabels(graph, at))
            return std::nullopt;
        if (at == graph.size())
            return read;
        if (graph[at] != ',' && graph[at] != ';')
            return std::nullopt;
        ++at;
    }
}

std::optional<std::string> ArgumentPolicy::FilterGraphRefusal(std::string_view option,
                                                              std::string_view graph)
{
    const std::optional<std::vector<Filter>> read = ReadFilterGraph(graph);
    const auto unnamed = [](const Filter &filter) {
        return filter.name.empty();
    };
    if (!read || std::any_of(read->begin(), read->end(), unnamed))
        return "the profile's arguments hold a filter graph that cannot be read: " + shown(option) +
               " " + shown(graph);
    for (const Filter &filter : *read) {
        if (!contains(Filters, filter.name))
            return "the profile's arguments may not use the filter \"" + shown(filter.name) +
                   "\": " + shown(filter.written);
        if (loadsOptionFromFile(filter.options))
            return "the profile's arguments may not load a filter option from a file: " +
                   shown(filter.written);
    }
    return std::nullopt;
}

std::optional<std::string> ArgumentPolicy::SecondsRefusal(std::string_view value, bool positive)
{
    const std::size_t dot = value.find('.');
    const std::string_view whole = value.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : value.substr(dot + 1);
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !digits(whole) || !digits(fraction) ||
        (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 6)))
        return std::string("is not a plain number of seconds (digits, optionally a '.' and up "
                           "to 6 digits after it)");
    if (positive && value.find_first_not_of("0.") == std::string_view::npos)
        return std::string("must be more than 0 seconds");
    return std::nullopt;
}

bool ArgumentPolicy::IsFileMuxer(std::string_view name)
{
    return contains(FileMuxers, name);
}

std::optional<std::string> ArgumentPolicy::Refusal(const std::vector<std::string> &arguments)
{
    if (std::find(arguments.begin(), arguments.end(), "-i") == arguments.end())
        return std::string("the command line names no input file after -i");
    // Before the input an option is the input's: the converter gives none
    // there but -y and a chunk's start and length.
    auto input = arguments.begin();
    bool seekGiven = false;
    bool lengthGiven = false;
    for (; input != arguments.end() && *input != "-i"; ++input) {
        if (*input == "-y")
            continue;
        const bool seek = *input == "-ss";
        if (!seek && *input != "-t")
            return "only -y, -ss and -t may come before the input: " + shown(*input);
        bool &given = seek ? seekGiven : lengthGiven;
        if (given)
            return "the option " + *input + " is given twice before the input";
        given = true;
        // A "-i" found above ends the loop first: a value is always there.
        if (const std::optional<std::string> why = SecondsRefusal(*(input + 1), !seek))
            return "the option " + *input + " " + shown(*(input + 1)) + " " + *why;
        ++input;
    }
    if (input == arguments.end() || input + 1 == arguments.end())
        return std::string("the command line names no input file after -i");
    const std::size_t first = std::size_t(input - arguments.begin()) + 2;
    // The last argument is the output; without one ffmpeg only complains.
    const std::size_t output = arguments.size() - 1;
    for (std::size_t at = first; at < output;) {
        const std::string &word = arguments[at];
        if (word.size() < 2 || word.front() != '-')
            return "the profile's arguments may not name another file: " + shown(word);
        const std::string_view name = std::string_view(word).substr(1, word.find(':') - 1);
        if (contains(FileOptions, name)) {
            std::string refusal =
                "the profile's arguments may not name another file: " + shown(word);
            if (at + 1 < output)
                refusal += " " + shown(arguments[at + 1]);
            return refusal;
        }
        const Option *option = findOption(name);
        if (!option)
            return refusedOption(word);
        if (option->takes == Takes::Nothing) {
            ++at;
            continue;
        }
        if (at + 1 >= output)
            return "the option " + shown(word) +
                   " needs a value before the output file, and has none";
        const std::string &value = arguments[at + 1];
        if (option->takes == Takes::Muxer && !contains(FileMuxers, value))
            return "the profile's arguments may not use the output format \"" + shown(value) +
                   "\": " + shown(word) + " " + shown(value);
        if (option->takes == Takes::FilterGraph) {
            if (std::optional<std::string> refusal = FilterGraphRefusal(word, value))
                return refusal;
        }
        at += 2;
    }
    return std::nullopt;
}
