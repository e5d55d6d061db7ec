#include "ArgumentPolicy.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// What follows an option on ffmpeg's command line.
enum class Takes {
    Nothing,
    Value,             // one value, used as it is
    FilterGraph,       // one value, a filter graph
    Muxer,             // one value, the name of a muxer
    Codec,             // one value, the name of an encoder
    Flags,             // one value, codec flags ("+bitexact")
    Bitstream,         // one value, a list of bitstream filters
    EncoderParameters, // one value, an encoder library's "key=value:..." list
    Metadata,          // one value, "key=value"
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
    {"acodec", Takes::Codec},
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
    {"bsf", Takes::Bitstream},
    {"bt", Takes::Value},
    {"bufsize", Takes::Value},
    {"c", Takes::Codec},
    {"ch_layout", Takes::Value},
    {"channel_layout", Takes::Value},
    {"cluster_size_limit", Takes::Value},
    {"cluster_time_limit", Takes::Value},
    {"cmp", Takes::Value},
    {"codec", Takes::Codec},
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
    {"flags", Takes::Flags},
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
    {"max_interleave_delta", Takes::Value},
    {"mbd", Takes::Value},
    {"mbtree", Takes::Value},
    {"me_method", Takes::Value},
    {"me_range", Takes::Value},
    {"metadata", Takes::Metadata},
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
    {"scodec", Takes::Codec},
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
    {"vcodec", Takes::Codec},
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
    {"x264-params", Takes::EncoderParameters},
    {"x265-params", Takes::EncoderParameters},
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
    "blackdetect",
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
    "drawbox",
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
    "gradfun",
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
    "tblend",
    "telecine",
    "thumbnail",
    "tonemap",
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
    "amerge",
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
    "channelsplit",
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

// Bitstream filters rewrite the packets they are given and open nothing.
constexpr std::array BitstreamFilters = std::to_array<std::string_view>({
    "aac_adtstoasc",
    "av1_frame_merge",
    "av1_frame_split",
    "av1_metadata",
    "chomp",
    "dca_core",
    "dump_extra",
    "dv_error_marker",
    "eac3_core",
    "extract_extradata",
    "filter_units",
    "h264_metadata",
    "h264_mp4toannexb",
    "h264_redundant_pps",
    "hapqa_extract",
    "hevc_metadata",
    "hevc_mp4toannexb",
    "imxdump",
    "mjpeg2jpeg",
    "mjpegadump",
    "mp3decomp",
    "mpeg2_metadata",
    "mpeg4_unpack_bframes",
    "noise",
    "null",
    "opus_metadata",
    "pcm_rechunk",
    "pgs_frame_merge",
    "prores_metadata",
    "remove_extra",
    "setts",
    "trace_headers",
    "truehd_core",
    "vp9_metadata",
    "vp9_raw_reorder",
    "vp9_superframe",
    "vp9_superframe_split",
});

// Keys of x264's and x265's parameter lists that set how they encode and
// open nothing. Left out are those that name a file (stats, qpfile, cqmfile,
// tcfile-in/-out, dump-yuv, csv, analysis-save/-load, zonefile, lambda-file,
// scaling-list, recon, dhdr10-info, dolby-vision-rpu, opencl-clbin, ...)
// and zones, which x265 can also take from a file.
constexpr std::array EncoderParameterKeys = std::to_array<std::string_view>({
    "8x8dct",
    "amp",
    "aq-mode",
    "aq-strength",
    "aud",
    "b-adapt",
    "b-bias",
    "b-intra",
    "b-pyramid",
    "bframes",
    "bitrate",
    "bluray-compat",
    "cabac",
    "cbqpoffs",
    "chromaloc",
    "colormatrix",
    "colorprim",
    "constrained-intra",
    "cplxblur",
    "crf",
    "crf-max",
    "crqpoffs",
    "ctu",
    "cutree",
    "deadzone-inter",
    "deadzone-intra",
    "deblock",
    "direct",
    "early-skip",
    "fast-pskip",
    "fast-intra",
    "force-cfr",
    "frame-threads",
    "fullrange",
    "hdr10",
    "hdr10-opt",
    "high-tier",
    "hrd",
    "info",
    "ipratio",
    "keyint",
    "level",
    "level-idc",
    "limit-modes",
    "limit-refs",
    "log-level",
    "lookahead-slices",
    "lookahead-threads",
    "lossless",
    "master-display",
    "max-cll",
    "max-merge",
    "max-tu-size",
    "mbtree",
    "me",
    "merange",
    "min-cu-size",
    "min-keyint",
    "mixed-refs",
    "nal-hrd",
    "no-deblock",
    "nr",
    "open-gop",
    "overscan",
    "partitions",
    "pbratio",
    "pme",
    "pmode",
    "pools",
    "psnr",
    "psy",
    "psy-rd",
    "psy-rdoq",
    "qcomp",
    "qg-size",
    "qp",
    "qpmax",
    "qpmin",
    "qpstep",
    "range",
    "rc-lookahead",
    "rd",
    "rdoq-level",
    "rect",
    "ref",
    "repeat-headers",
    "rskip",
    "sao",
    "sar",
    "scenecut",
    "slice-max-mbs",
    "slice-max-size",
    "slices",
    "sliced-threads",
    "ssim",
    "strong-intra-smoothing",
    "subme",
    "sync-lookahead",
    "threads",
    "transfer",
    "trellis",
    "tu-inter-depth",
    "tu-intra-depth",
    "vbv-bufsize",
    "vbv-init",
    "vbv-maxrate",
    "videoformat",
    "weightb",
    "weightp",
    "wpp",
});

// Parts of encoder names that mark an encoder driving a device (a GPU, a
// hardware codec under /dev), which ffmpeg then opens.
constexpr std::array DeviceEncoderMarks = std::to_array<std::string_view>({
    "_amf",
    "_mediacodec",
    "_mf",
    "_omx",
    "_qsv",
    "_rkmpp",
    "_v4l2m2m",
    "_vaapi",
    "_videotoolbox",
    "_vulkan",
    "nvenc",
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

// The characters that give ffmpeg's graph syntax a second reading: labels,
// quotes, escapes, a second chain, and control characters (which ffmpeg
// skips as blanks in some places and keeps in others). A graph without them
// is a plain chain, which every reader splits the same way: at each comma
// into filters, at a filter's first '=' into its name and options.
bool hasGraphSyntax(std::string_view graph)
{
    return std::any_of(graph.begin(), graph.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '[' || c == ']' || c == '\'' || c == '\\' ||
               c == ';';
    });
}

// A token of a plain chain as ffmpeg's av_get_token gives it: the blanks
// around it dropped.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Newer ffmpeg loads an option's value from a file when its name begins
// with "/". Every piece between colons is looked at.
bool loadsOptionFromFile(std::string_view options)
{
    std::size_t start = 0;
    while (start <= options.size()) {
        const std::string_view piece = trimBlanks(options.substr(start));
        if (!piece.empty() && piece.front() == '/')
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
    if (hasGraphSyntax(graph))
        return std::nullopt;
    std::vector<Filter> read;
    for (std::size_t at = 0; at <= graph.size();) {
        const std::size_t comma = std::min(graph.find(',', at), graph.size());
        const std::string_view written = graph.substr(at, comma - at);
        const std::size_t equals = written.find('=');
        Filter filter;
        filter.name = trimBlanks(written.substr(0, equals));
        if (equals != std::string_view::npos)
            filter.options = trimBlanks(written.substr(equals + 1));
        filter.name = filter.name.substr(0, filter.name.find('@'));
        filter.written = written;
        read.push_back(std::move(filter));
        at = comma + 1;
    }
    return read;
}

std::optional<std::string> ArgumentPolicy::FilterGraphRefusal(std::string_view option,
                                                              std::string_view graph)
{
    const std::optional<std::vector<Filter>> read = ReadFilterGraph(graph);
    const auto unnamed = [](const Filter &filter) {
        return filter.name.empty();
    };
    if (!read)
        return "the profile's arguments may hold only a plain chain of filters (no labels, quotes, "
               "escapes or ';'): " +
               shown(option) + " " + shown(graph);
    if (std::any_of(read->begin(), read->end(), unnamed))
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

namespace {

// Why a list of bitstream filters ("name[=options],...") may not run. Its
// options are read with ffmpeg's quotes and escapes, so those are refused
// as in a filter graph.
std::optional<std::string> bitstreamRefusal(const std::string &word, const std::string &value)
{
    if (hasGraphSyntax(value))
        return "the profile's arguments may hold only a plain list of bitstream filters (no "
               "labels, quotes, escapes or ';'): " +
               shown(word) + " " + shown(value);
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string_view written = std::string_view(value).substr(at, comma - at);
        const std::string_view name = written.substr(0, written.find('='));
        if (!contains(BitstreamFilters, name))
            return "the profile's arguments may not use the bitstream filter \"" + shown(name) +
                   "\": " + shown(word) + " " + shown(value);
        at = comma + 1;
    }
    return std::nullopt;
}

// Why an encoder library's "key=value:key=value" list may not run: each key
// must be one that opens nothing ("no-" before it turns it off).
std::optional<std::string> encoderParametersRefusal(const std::string &word,
                                                    const std::string &value)
{
    if (hasGraphSyntax(value))
        return "the profile's arguments may hold only plain key=value pairs (no quotes, escapes, "
               "brackets or ';'): " +
               shown(word) + " " + shown(value);
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t colon = std::min(value.find(':', at), value.size());
        const std::string_view pair = std::string_view(value).substr(at, colon - at);
        std::string_view key = trimBlanks(pair.substr(0, pair.find('=')));
        if (key.substr(0, 3) == "no-")
            key.remove_prefix(3);
        if (!contains(EncoderParameterKeys, key))
            return "the profile's arguments may not set the encoder parameter \"" +
                   shown(trimBlanks(pair.substr(0, pair.find('=')))) + "\": " + shown(word) + " " +
                   shown(value);
        at = colon + 1;
    }
    return std::nullopt;
}

// Why an option's value may not run; nothing when it may.
std::optional<std::string> valueRefusal(const std::string &word, Takes takes,
                                        const std::string &value)
{
    switch (takes) {
    case Takes::Nothing:
    case Takes::Value:
        return std::nullopt;
    case Takes::Muxer:
        if (contains(FileMuxers, value))
            return std::nullopt;
        return "the profile's arguments may not use the output format \"" + shown(value) +
               "\": " + shown(word) + " " + shown(value);
    case Takes::FilterGraph:
        return ArgumentPolicy::FilterGraphRefusal(word, value);
    case Takes::Codec:
        for (const std::string_view mark : DeviceEncoderMarks) {
            if (value.find(mark) != std::string::npos)
                return "the profile's arguments may not use an encoder that drives a device: " +
                       shown(word) + " " + shown(value);
        }
        return std::nullopt;
    case Takes::Flags:
        // A pass of a two-pass encode keeps its statistics in a file of the
        // encoder's choosing (libxvid: always under /tmp).
        if (value.find("pass1") != std::string::npos || value.find("pass2") != std::string::npos)
            return "the profile's arguments may not ask for a pass of a two-pass encode: " +
                   shown(word) + " " + shown(value);
        return std::nullopt;
    case Takes::Bitstream:
        return bitstreamRefusal(word, value);
    case Takes::EncoderParameters:
        return encoderParametersRefusal(word, value);
    case Takes::Metadata:
        // ffmpeg stops at a value without '=' too; said here, the refusal
        // names the word.
        if (value.find('=') != std::string::npos)
            return std::nullopt;
        return "the option " + shown(word) + " takes key=value, not " + shown(value);
    }
    return std::nullopt;
}

// Reads a conversion's command line as ffmpeg will: why it may not run,
// nothing when it may. positions, when given, gets the place of each option
// after the input, up to where the reading stopped.
std::optional<std::string> readConversion(const std::vector<std::string> &arguments,
                                          std::vector<std::size_t> *positions)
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
        if (const std::optional<std::string> why =
                ArgumentPolicy::SecondsRefusal(*(input + 1), !seek))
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
        if (positions)
            positions->push_back(at);
        if (option->takes == Takes::Nothing) {
            ++at;
            continue;
        }
        if (at + 1 >= output)
            return "the option " + shown(word) +
                   " needs a value before the output file, and has none";
        if (std::optional<std::string> refusal =
                valueRefusal(word, option->takes, arguments[at + 1]))
            return refusal;
        at += 2;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ArgumentPolicy::Refusal(const std::vector<std::string> &arguments)
{
    return readConversion(arguments, nullptr);
}

std::vector<std::size_t> ArgumentPolicy::OptionPositions(const std::vector<std::string> &arguments)
{
    std::vector<std::size_t> positions;
    readConversion(arguments, &positions);
    return positions;
}
