#include "JoinCommand.h"

#include "ArgumentPolicy.h"
#include "EncoderContract.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace {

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
    if (path.compare(0, prefix.size(), prefix) != 0 || slash == std::string::npos ||
        slash < prefix.size() ||
        path.compare(prefix.size(), chunkPrefix.size(), chunkPrefix) != 0) {
        refusal = "is not in a folder named " + std::string(chunkPrefix) +
                  "... right inside the output's folder \"" + prefix + "\"";
        return std::nullopt;
    }
    folder = path.substr(prefix.size(), slash - prefix.size());
    const std::string name = path.substr(slash + 1);
    if (!plainName(folder)) {
        refusal = "lies in a folder whose name holds more than A-Za-z0-9._- (or a \"/\")";
        return std::nullopt;
    }
    if (name.empty() || name.front() == '.' || !plainName(name)) {
        refusal = "has a name that is empty, begins with '.' or holds more than A-Za-z0-9._-";
        return std::nullopt;
    }
    return name;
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
    command.outputPath = arguments.back();
    const std::size_t last = arguments.size() - 1;
    bool lastChunkSeen = false;
    const auto needs = [&](std::size_t at, std::size_t values) {
        if (at + values < last)
            return true;
        refusal = arguments[at] + " needs " + (values == 1 ? "a value" : "a file and its length") +
                  " before the output";
        return false;
    };
    for (std::size_t at = 0; at < last;) {
        const std::string &word = arguments[at];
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
            if (duration == "-") {
                lastChunkSeen = true;
                command.chunks.push_back({path, std::string()});
            } else if (const auto why = ArgumentPolicy::SecondsRefusal(duration, true)) {
                refusal = shown + ": the length " + *why;
                return std::nullopt;
            } else {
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
    if (command.outputPath.empty() || command.outputPath.back() == '/') {
        refusal = "--join's output " + quoted(command.outputPath) + " names no file";
        return std::nullopt;
    }

    const std::size_t slash = command.outputPath.rfind('/');
    const std::string prefix =
        slash == std::string::npos ? std::string() : command.outputPath.substr(0, slash + 1);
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
        command.chunkNames.push_back(name);
    }
    if (!command.audioPath.empty() && !place("--audio", command.audioPath, command.audioName))
        return std::nullopt;
    return command;
}

std::optional<std::string> JoinCommand::FileRefusal() const
{
    const std::size_t slash = chunks.front().path.rfind('/');
    const std::string folder = chunks.front().path.substr(0, slash);
    struct stat entry;
    if (lstat(folder.c_str(), &entry) != 0)
        return "the chunk folder " + quoted(folder) + " cannot be read: " + std::strerror(errno);
    if (!S_ISDIR(entry.st_mode))
        return "the chunk folder " + quoted(folder) + " is not a folder (a link is not taken)";
    std::vector<std::pair<std::string, std::string>> files;
    for (const Chunk &chunk : chunks)
        files.emplace_back("--chunk", chunk.path);
    if (!audioPath.empty())
        files.emplace_back("--audio", audioPath);
    for (const auto &[option, path] : files) {
        if (lstat(path.c_str(), &entry) != 0)
            return option + " " + quoted(path) + ": cannot be read: " + std::strerror(errno);
        if (!S_ISREG(entry.st_mode))
            return option + " " + quoted(path) + ": " +
                   (S_ISLNK(entry.st_mode) ? "is a symbolic link" : "is not a regular file");
    }
    return std::nullopt;
}

std::string JoinCommand::ConcatList() const
{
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
    std::vector<std::string> arguments{"-f",   "concat", "-safe", "0", "-protocol_whitelist",
                                       "file", "-i",     listName};
    if (!audioName.empty())
        arguments.insert(arguments.end(), {"-i", "../" + folderName + "/" + audioName});
    arguments.insert(arguments.end(), {"-map", "0:v:0"});
    if (!audioName.empty())
        arguments.insert(arguments.end(), {"-map", "1:a:0"});
    arguments.insert(arguments.end(), {"-c", "copy"});
    if (!muxer.empty())
        arguments.insert(arguments.end(), {"-f", muxer});
    arguments.push_back(output);
    return arguments;
}
