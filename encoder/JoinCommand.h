#pragma once

#include <optional>
#include <string>
#include <vector>

// "wmaspi.dll --join": one output from video chunks encoded apart and one
// audio file, copied without encoding again:
//
//   --join [--dry-run] [-y] [-f MUXER] [--audio FILE]
//          --chunk FILE SECONDS ... --chunk FILE - OUTPUT
//
// Each chunk comes with its exact length, which ffmpeg's concat list needs
// to place the next chunk's first frame where the unchunked encode has it;
// the last chunk, and only it, takes "-". At least two chunks.
//
// The encoder program reads nothing a caller could point elsewhere: every
// chunk and the audio lie in one folder, named ChunkFolderPrefix and then
// only A-Za-z0-9._-, right inside the output's folder as the output's path
// names it; file names use the same letters and do not begin with '.';
// neither the folder nor a file may be a link. ffmpeg, working inside the
// output's temporary folder, then finds them as "../FOLDER/FILE", and the
// concat list holds no name that needs quoting.
class JoinCommand
{
public:
    struct Chunk
    {
        std::string path;     // as the caller wrote it
        std::string duration; // seconds; empty for the last chunk
    };

    bool dryRun = false;
    bool replace = false;
    std::string muxer;     // empty: from the output's extension
    std::string audioPath; // empty: none
    std::vector<Chunk> chunks;
    std::string outputPath;
    // The chunk folder's name, and the chunk and audio files' names in it.
    std::string folderName;
    std::vector<std::string> chunkNames;
    std::string audioName;
    // The reader (ffmpeg's demuxer) for the chunks and the audio, which were
    // written in the output's format.
    std::string demuxer;

    // The command line after "--join"; either the command or, in refusal,
    // one line that names the argument and why.
    static std::optional<JoinCommand> FromArguments(const std::vector<std::string> &arguments,
                                                    std::string &refusal);

    // Why the files themselves may not be read (a link, not a regular
    // file, missing, another user's, a chunk folder others may write in, a
    // file whose first bytes are not of the chunks' format); nothing when
    // they may.
    std::optional<std::string> FileRefusal() const;

    // The concat list for ffmpeg working in a folder beside the chunk
    // folder.
    std::string ConcatList() const;

    // ffmpeg's arguments after its common ones: the list (by its name in
    // ffmpeg's working folder), the audio, and the output file last.
    std::vector<std::string> FfmpegArguments(const std::string &listName,
                                             const std::string &output) const;
};
