/*
 * Parses the join command's arguments and turns them into the concat list and ffmpeg arguments
 * that copy video chunks, and an optional audio file, into one output without encoding again.
 * FromArguments reads the options, which must come before any chunk, and checks each chunk's
 * length. It picks the chunks' reader from the muxer or from the output's extension, and it
 * requires every file to lie in one chunk folder beside the output. FileRefusal then checks the
 * folder and each file on disk, including its first bytes against that reader. ConcatList and
 * FfmpegArguments use the folder and file names FromArguments stored, so a command must come from
 * it.
 */
#include "JoinCommand.h"

#include "ArgumentPolicy.h"
#include "EncoderContract.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks that every character is in A-Za-z0-9._-. An empty name passes, so nameInChunkFolder tests
// a file name for emptiness itself.
bool plainName(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

// A path for a one-line message, control characters escaped.
std::string quoted(std::string_view text)
{
    // Each control byte becomes \x and two lowercase hex digits, so a newline becomes \x0a and a
    // refusal stays on one line. Quotes and backslashes in the text are left as they are.
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char hex[] = "0123456789abcdef";
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 15];
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// The file name of path in a chunk folder inside prefix (the output's
// folder, with its "/"), the folder's name in folder; why not in refusal.
std::optional<std::string> nameInChunkFolder(const std::string &path, const std::string &prefix,
                                             std::string &folder, std::string &refusal)
{
    const std::string_view chunkPrefix = EncoderContract::ChunkFolderPrefix;
    const std::size_t slash = path.rfind('/');
    // For prefix "media/" and path "media/" + ChunkFolderPrefix + "abc/part1.mkv", the folder is
    // ChunkFolderPrefix + "abc" and the name is "part1.mkv". When slash < prefix.size(), the last
    // "/" lies inside the prefix, so the file sits straight in the output's folder.
    if (path.compare(0, prefix.size(), prefix) != 0 || slash == std::string::npos ||
        slash < prefix.size() ||
        path.compare(prefix.size(), chunkPrefix.size(), chunkPrefix) != 0) {
        refusal = "is not in a folder named " + std::string(chunkPrefix) +
                  "... right inside the output's folder \"" + prefix + "\"";
        return std::nullopt;
    }
    folder = path.substr(prefix.size(), slash - prefix.size());
    const std::string name = path.substr(slash + 1);
    // A path that goes more than one folder deep puts a "/" into folder, so plainName refuses it.
    if (!plainName(folder)) {
        refusal = "lies in a folder whose name holds more than A-Za-z0-9._- (or a \"/\")";
        return std::nullopt;
    }
    // The leading-'.' test also rules out "." and "..".
    if (name.empty() || name.front() == '.' || !plainName(name)) {
        refusal = "has a name that is empty, begins with '.' or holds more than A-Za-z0-9._-";
        return std::nullopt;
    }
    return name;
}

// The reader (demuxer) ffmpeg uses for a file written by a muxer, or with
// an extension, among those a profile can chunk, and what the file's first
// bytes must be for it; the concat input is held to that reader alone, so
// a chunk whose bytes look like another format (a playlist naming other
// files) is never read as one.
struct Reader
{
    // ffmpeg's reader name, which is also passed to -format_whitelist.
    std::string_view demuxer;
    // Is given up to 16 first bytes from headOf; a file shorter than that yields a shorter head.
    bool (*looksRight)(std::string_view head);
};

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool quickTimeHead(std::string_view head)
{
    // Only the four bytes after the first four are compared, against a set of box names; the first
    // four bytes are ignored.
    const std::string_view box = head.substr(4, 4);
    return box == "ftyp" || box == "moov" || box == "mdat" || box == "free" || box == "wide" ||
           box == "skip";
}

bool matroskaHead(std::string_view head)
{
    return startsWith(head, "\x1a\x45\xdf\xa3");
}

bool aviHead(std::string_view head)
{
    return startsWith(head, "RIFF") && head.substr(8, 4) == "AVI ";
}

bool asfHead(std::string_view head)
{
    return startsWith(head, "\x30\x26\xb2\x75\x8e\x66\xcf\x11");
}

bool mpegProgramHead(std::string_view head)
{
    // The length 4 is given explicitly because the bytes begin with zeros, which would end a plain
    // string literal at once.
    return startsWith(head, std::string_view("\x00\x00\x01\xba", 4));
}

bool mpegTransportHead(std::string_view head)
{
    return startsWith(head, "\x47");
}

bool flvHead(std::string_view head)
{
    // Only these three letters are compared; the bytes after them are not checked.
    return startsWith(head, "FLV");
}

bool oggHead(std::string_view head)
{
    return startsWith(head, "OggS");
}

std::optional<Reader> readerFor(std::string_view format)
{
    // Names are matched exactly and case-sensitively. FromArguments lowercases an extension but
    // takes the value of -f as given. Several formats share one reader: "mp4" and "3gp" both give
    // "mov".
    static const std::pair<std::string_view, Reader> readers[] = {
        {"mp4", {"mov", quickTimeHead}},
        {"m4v", {"mov", quickTimeHead}},
        {"mov", {"mov", quickTimeHead}},
        {"3gp", {"mov", quickTimeHead}},
        {"3g2", {"mov", quickTimeHead}},
        {"ipod", {"mov", quickTimeHead}},
        {"psp", {"mov", quickTimeHead}},
        {"f4v", {"mov", quickTimeHead}},
        {"ismv", {"mov", quickTimeHead}},
        {"mkv", {"matroska", matroskaHead}},
        {"matroska", {"matroska", matroskaHead}},
        {"webm", {"matroska", matroskaHead}},
        {"avi", {"avi", aviHead}},
        {"wmv", {"asf", asfHead}},
        {"asf", {"asf", asfHead}},
        {"mpg", {"mpeg", mpegProgramHead}},
        {"mpeg", {"mpeg", mpegProgramHead}},
        {"vob", {"mpeg", mpegProgramHead}},
        {"dvd", {"mpeg", mpegProgramHead}},
        {"svcd", {"mpeg", mpegProgramHead}},
        {"vcd", {"mpeg", mpegProgramHead}},
        {"ts", {"mpegts", mpegTransportHead}},
        {"mts", {"mpegts", mpegTransportHead}},
        {"m2ts", {"mpegts", mpegTransportHead}},
        {"mpegts", {"mpegts", mpegTransportHead}},
        {"flv", {"flv", flvHead}},
        {"ogv", {"ogg", oggHead}},
        {"ogg", {"ogg", oggHead}},
    };
    for (const auto &[name, reader] : readers) {
        if (name == format)
            return reader;
    }
    // Any other format gets no reader, including the empty one from an output with no extension.
    return std::nullopt;
}

// The first bytes of a file, as many as there are up to size.
std::string headOf(const std::string &path, std::size_t size)
{
    std::string head(size, '\0');
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from holding the
    // open. On failure an empty head is returned.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::size_t got = 0;
    // Reads until size bytes are in or the file ends. An interrupted read is retried; any other
    // error keeps what was read so far.
    while (got < size) {
        const ssize_t read = ::read(fd, head.data() + got, size - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += std::size_t(read);
    }
    close(fd);
    head.resize(got);
    return head;
}

} // namespace

std::optional<JoinCommand> JoinCommand::FromArguments(const std::vector<std::string> &arguments,
                                                      std::string &refusal)
{
    JoinCommand command;
    if (arguments.empty()) {
        refusal = "--join names no output";
        return std::nullopt;
    }
    // The last argument is always the output, so options are read only from the arguments before
    // it.
    command.outputPath = arguments.back();
    const std::size_t last = arguments.size() - 1;
    bool lastChunkSeen = false;
    // needs(at, n) is true when n values follow at and still end before the output. For example,
    // with "-f mp4 out.mp4", last is 2 and 0 + 1 < 2 holds. Otherwise it sets refusal and returns
    // false.
    const auto needs = [&](std::size_t at, std::size_t values) {
        if (at + values < last)
            return true;
        refusal = arguments[at] + " needs " + (values == 1 ? "a value" : "a file and its length") +
                  " before the output";
        return false;
    };
    for (std::size_t at = 0; at < last;) {
        const std::string &word = arguments[at];
        // Each option is taken once and only before the first --chunk. A repeat, or an option
        // after a chunk, reaches the final else and is refused.
        if (word == "--dry-run" && !command.dryRun && command.chunks.empty()) {
            command.dryRun = true;
            ++at;
        } else if (word == "-y" && !command.replace && command.chunks.empty()) {
            command.replace = true;
            ++at;
        } else if (word == "-f" && command.muxer.empty() && command.chunks.empty()) {
            if (!needs(at, 1))
                return std::nullopt;
            command.muxer = arguments[at + 1];
            if (!ArgumentPolicy::IsFileMuxer(command.muxer)) {
                refusal = "-f " + quoted(command.muxer) +
                          ": the output format is not one that writes one ordinary file";
                return std::nullopt;
            }
            at += 2;
        } else if (word == "--audio" && command.audioPath.empty() && command.chunks.empty()) {
            if (!needs(at, 1))
                return std::nullopt;
            command.audioPath = arguments[at + 1];
            if (command.audioPath.empty()) {
                refusal = "--audio names no file";
                return std::nullopt;
            }
            at += 2;
        } else if (word == "--chunk") {
            if (!needs(at, 2))
                return std::nullopt;
            const std::string &path = arguments[at + 1];
            const std::string &duration = arguments[at + 2];
            const std::string shown = "--chunk " + quoted(path) + " " + quoted(duration);
            if (lastChunkSeen) {
                refusal = shown + ": only the last chunk may take \"-\" for its length";
                return std::nullopt;
            }
            // lastChunkSeen makes any later --chunk a refusal, so "-" can mark only the final
            // chunk.
            if (duration == "-") {
                lastChunkSeen = true;
                command.chunks.push_back({path, std::string()});
            } else if (const auto why = ArgumentPolicy::SecondsRefusal(duration, true)) {
                refusal = shown + ": the length " + *why;
                return std::nullopt;
            } else {
                // The length is kept as the text given, so it reaches the concat list exactly as
                // the caller wrote it.
                command.chunks.push_back({path, duration});
            }
            at += 3;
        } else {
            refusal = "--join does not take " + quoted(word) +
                      (command.chunks.empty() ? std::string() : " among or after its chunks") +
                      " here";
            return std::nullopt;
        }
    }
    if (command.chunks.size() < 2) {
        refusal = "--join needs at least two --chunk FILE SECONDS, the last with \"-\"";
        return std::nullopt;
    }
    if (!lastChunkSeen) {
        const Chunk &chunk = command.chunks.back();
        refusal = "--chunk " + quoted(chunk.path) + " " + quoted(chunk.duration) +
                  ": the last chunk takes \"-\" for its length";
        return std::nullopt;
    }
    // A trailing '/' would leave the output with no file name, and the prefix below would then
    // hold the whole path.
    if (command.outputPath.empty() || command.outputPath.back() == '/') {
        refusal = "--join's output " + quoted(command.outputPath) + " names no file";
        return std::nullopt;
    }

    // The chunks were written as the output is: by its muxer, or the one
    // its extension names.
    std::string format = command.muxer;
    if (format.empty()) {
        // The extension is taken only when no '/' follows the last '.'. So "dir.v2/out" yields
        // none, and "dir/out.MKV" yields "mkv".
        const std::size_t dot = command.outputPath.rfind('.');
        if (dot != std::string::npos && command.outputPath.find('/', dot) == std::string::npos)
            format = command.outputPath.substr(dot + 1);
        std::transform(format.begin(), format.end(), format.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    }
    const std::optional<Reader> reader = readerFor(format);
    if (!reader) {
        refusal = "--join's output " + quoted(command.outputPath) + ": chunks of the format " +
                  quoted(format) + " are not joined";
        return std::nullopt;
    }
    command.demuxer = reader->demuxer;

    const std::size_t slash = command.outputPath.rfind('/');
    // The prefix keeps its '/': "media/film.mkv" gives "media/". A bare "film.mkv" gives an empty
    // prefix, so the chunk folder must then be named straight from the current folder.
    const std::string prefix =
        slash == std::string::npos ? std::string() : command.outputPath.substr(0, slash + 1);
    // The first file placed sets folderName. Every later chunk, and the audio, must name that same
    // folder, and a refusal names the first chunk's folder.
    const auto place = [&](const std::string &option, const std::string &path, std::string &name) {
        std::string folder;
        std::string why;
        const std::optional<std::string> found = nameInChunkFolder(path, prefix, folder, why);
        if (found && !command.folderName.empty() && folder != command.folderName)
            why = "is not in the same folder as the first chunk, \"" + prefix + command.folderName +
                  "\"";
        if (!found || !why.empty()) {
            refusal = option + " " + quoted(path) + ": " + why;
            return false;
        }
        command.folderName = folder;
        name = *found;
        return true;
    };
    for (const Chunk &chunk : command.chunks) {
        std::string name;
        if (!place("--chunk", chunk.path, name))
            return std::nullopt;
        // chunkNames stays in step with chunks, index by index, which ConcatList relies on.
        command.chunkNames.push_back(name);
    }
    if (!command.audioPath.empty() && !place("--audio", command.audioPath, command.audioName))
        return std::nullopt;
    return command;
}

std::optional<std::string> JoinCommand::FileRefusal() const
{
    // FromArguments guarantees at least two chunks, each with a '/' in its path. So the folder
    // here is the prefix plus folderName, without its final '/'.
    const std::size_t slash = chunks.front().path.rfind('/');
    const std::string folder = chunks.front().path.substr(0, slash);
    struct stat entry;
    // lstat does not follow a link, so a link to a folder fails the folder test below.
    if (lstat(folder.c_str(), &entry) != 0)
        return "the chunk folder " + quoted(folder) + " cannot be read: " + std::strerror(errno);
    if (!S_ISDIR(entry.st_mode))
        return "the chunk folder " + quoted(folder) + " is not a folder (a link is not taken)";
    // In a folder others may write in, another user could have made the
    // chunk folder, or put chunks in it, for this run to join.
    if (entry.st_uid != geteuid())
        return "the chunk folder " + quoted(folder) + " belongs to another user";
    if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the chunk folder " + quoted(folder) + " may be written by other users";
    // Every reader's name is also one of the formats it reads.
    const std::optional<Reader> reader = readerFor(demuxer);
    std::vector<std::pair<std::string, std::string>> files;
    for (const Chunk &chunk : chunks)
        files.emplace_back("--chunk", chunk.path);
    if (!audioPath.empty())
        files.emplace_back("--audio", audioPath);
    // Chunks are checked in the order given, then the audio. Only the first file that fails is
    // reported.
    for (const auto &[option, path] : files) {
        if (lstat(path.c_str(), &entry) != 0)
            return option + " " + quoted(path) + ": cannot be read: " + std::strerror(errno);
        if (!S_ISREG(entry.st_mode))
            return option + " " + quoted(path) + ": " +
                   (S_ISLNK(entry.st_mode) ? "is a symbolic link" : "is not a regular file");
        if (entry.st_uid != geteuid())
            return option + " " + quoted(path) + ": belongs to another user";
        if (reader && !reader->looksRight(headOf(path, 16)))
            return option + " " + quoted(path) + ": is not a file of the format " +
                   std::string(reader->demuxer) + " (its first bytes say otherwise)";
    }
    return std::nullopt;
}

std::string JoinCommand::ConcatList() const
{
    // Each name is relative to ffmpeg's working folder, which sits beside the chunk folder, and
    // plainName keeps the names free of quotes. Chunks "a.mkv" of length 4.004 and "b.mkv" with
    // "-" in folder F give the lines file '../F/a.mkv', then duration 4.004, then file
    // '../F/b.mkv'. The last chunk gets no duration line.
    std::string list = "ffconcat version 1.0\n";
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        list += "file '../" + folderName + "/" + chunkNames[i] + "'\n";
        if (!chunks[i].duration.empty())
            list += "duration " + chunks[i].duration + "\n";
    }
    return list;
}

std::vector<std::string> JoinCommand::FfmpegArguments(const std::string &listName,
                                                      const std::string &output) const
{
    // The list names files in another folder, so the concat demuxer's safe
    // mode is off; the chunks may then only be plain files.
    // The readers are held to the one the chunks were written for, which
    // the concat reader passes on to every chunk it opens: ffmpeg would
    // otherwise pick a reader by each chunk's contents.
    // -xerror: a chunk that cannot be read ends the join as a failure;
    // otherwise ffmpeg ends the output there and reports success.
    std::vector<std::string> arguments{"-xerror",
                                       "-f",
                                       "concat",
                                       "-safe",
                                       "0",
                                       "-protocol_whitelist",
                                       "file",
                                       "-format_whitelist",
                                       "concat," + demuxer,
                                       "-i",
                                       listName};
    // The audio, when present, is a second input held to the same single reader. Its input index 1
    // is what "1:a:0" below refers to.
    if (!audioName.empty())
        arguments.insert(arguments.end(), {"-format_whitelist", demuxer, "-i",
                                           "../" + folderName + "/" + audioName});
    // Only the first video stream of the joined chunks is mapped, and with audio only the first
    // audio stream of the second input. Without audio the output carries none.
    arguments.insert(arguments.end(), {"-map", "0:v:0"});
    if (!audioName.empty())
        arguments.insert(arguments.end(), {"-map", "1:a:0"});
    arguments.insert(arguments.end(), {"-c", "copy"});
    // With an empty muxer, ffmpeg chooses the output format from the output's name.
    if (!muxer.empty())
        arguments.insert(arguments.end(), {"-f", muxer});
    arguments.push_back(output);
    return arguments;
}
